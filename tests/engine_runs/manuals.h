// The fixture manuals of the run tests, in source form.
#pragma once

#include <string>

namespace orvex::test {

// A small manual with a title page (links and hilites on it), an index of three entries and a Main
// Menu of links; `header` adds header directives.
inline std::string garden_source(const std::string& header = "", const std::string& name = "Garden Tools") {
    return "@name " + name + "\n" + header +
           "@topic title Garden Tools\n"
           "{}\n"
           "                    Garden Tools\n"
           "                    {#CD}{#CD}{#CD}{#CD}{#CD}{#CD}{#CD}{#CD}{#CD}{#CD}{#CD}{#CD}\n"
           "              The {*complete*} handbook, see {the rake|rake}\n"
           "{}\n"
           "Title line 5\n" "Title line 6\n" "Title line 7\n" "Title line 8\n" "Title line 9\n"
           "Title line 10\n" "Title line 11\n" "Title line 12\n" "Title line 13\n" "Title line 14\n"
           "Title line 15\n" "Title line 16\n" "Title line 17\n" "Title line 18\n" "Title line 19\n"
           "Title line 20\n" "Title line 21\n" "Title line 22\n" "Title line 23\n"
           "@topic index Index\n"
           " {RAKE|rake}\n"
           " {SPADE|spade}\n"
           " {HOE|hoe}\n"
           "@topic main Main Menu\n"
           " Choose a tool:\n"
           "{}\n"
           "   {The rake|rake}          {The spade|spade}\n"
           "   {The hoe|hoe}\n"
           "@topic rake The rake\n"
           " A rake gathers leaves. See also {the spade|spade}.\n"
           "@topic spade The spade\n"
           " A spade digs. {Back|back}\n"
           "@topic hoe The hoe\n"
           " A hoe weeds.\n";
}

}  // namespace orvex::test
