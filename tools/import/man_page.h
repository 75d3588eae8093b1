// One formatted man page as a Document: hilites from overstrikes, links from references.
//
// man(1)'s output shows bold as "c BS c" and underline as "_ BS c"; they become hilites 1 and 2. The
// running header and footer lines are left out (the frame shows the title). References such as
// "tar(1)" become links keyed by that text, so that the manual links those it holds. The NAME
// section gives the names the page documents and its one-line description.
#pragma once

#include <string>
#include <vector>

#include "import/draft.h"

namespace oximport {

struct ConvertedPage {
    Document doc;
    std::vector<std::string> names;  // names from the NAME line (without blanks), the page's own first
    std::string description;         // code page 437, what the NAME line says after the dash
    size_t references = 0;           // name(section) references found
    Tally tally;
};

// key: "tar(1)"; name: the page's own name; formatted: man(1)'s output.
ConvertedPage convert_man_page(const std::string& key, const std::string& name, const std::string& formatted);

// Every "name(section)" reference on a line of code page 437 text: column, length and the key.
std::vector<PendingLink> find_man_references(const std::string& text);

}  // namespace oximport
