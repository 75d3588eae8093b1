// orvex --apropos (-k) over converted man pages and other manuals, run as a user runs it.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "index_fixture.h"

namespace oxindex {
namespace {

using orvex::test::ScratchDir;
using test::manual_source;
using test::write_manual;

const std::string kManPages = manual_source(
    "Manual pages 1",
    "@topic tar tar(1) - an archiving utility\n"
    "NAME\n"
    "       tar - an archiving utility\n\n"
    "DESCRIPTION\n"
    "       Saves many files together.\n"
    "@topic gzip gzip(1) - compress or expand files\n"
    "NAME\n"
    "       gzip,  gunzip,  zcat  -  compress or expand\n"
    "       files\n"
    "@topic gzip2 gzip(1) - compress or expand files (2 of 2)\n"
    " the rest of gzip: archiving\n"
    "@topic netgen systemd-network-generator.service(8) - Generate network configuration from...\n"
    "NAME\n"
    "       systemd-network-generator.service, systemd-network-generator -\n"
    "       Generate network configuration from the kernel com-\n"
    "       mand line\n"
    "@topic section Section 1: User commands\n {tar(1)|tar} {gzip(1)|gzip}\n",
    " {GUNZIP|gzip}\n {TAR|tar}\n", "@leading\nConverted by oximport from manual pages.\n@end\n");

const std::string kGuide = manual_source("Guide", "@topic arch Archiving your work\n Use tar.\n@topic print Printing\n F4.\n",
                                         " {BACKUPS|arch}\n");

struct Output {
    int status = 0;
    std::string out;
};

Output apropos(const ScratchDir& dir, const std::string& args) {
    const std::string command = "cd " + dir.path().string() + " && HELPPATH= " + ORVEX_PATH + " " + args + " 2>&1";
    Output r;
    FILE* p = popen(command.c_str(), "r");
    std::array<char, 4096> buffer;
    while (size_t n = fread(buffer.data(), 1, buffer.size(), p)) r.out.append(buffer.data(), n);
    r.status = WEXITSTATUS(pclose(p));
    return r;
}

TEST(Apropos, ListsMatchingPagesAsManKDoes) {
    ScratchDir dir;
    const std::string man = write_manual(dir, "MAN01.OX", kManPages);
    write_manual(dir, "GUIDE.OX", kGuide);
    test::index({man});  // the guide has no index: it is read
    struct Case {
        const char* args;
        int status;
        const char* out;
    };
    const Case cases[] = {
        // Names and descriptions, any part, case aside; one line per page, its later parts left out.
        {"-k compress", 0, "gzip, gunzip, zcat(1) - compress or expand files\n"},
        {"--apropos ZCAT", 0, "gzip, gunzip, zcat(1) - compress or expand files\n"},
        {"-k '^tar$'", 0, "tar(1) - an archiving utility\n"},
        // Any pattern matching lists the page; other manuals' pages by title or index name.
        {"-k archiv BACKUP", 0, "Archiving your work (Guide)\ntar(1) - an archiving utility\n"},
        // A NAME line broken after its dash and inside a word.
        {"-k 'kernel command'", 0,
         "systemd-network-generator.service, systemd-network-generator(8) - Generate network configuration from the "
         "kernel command line\n"},
        {"-k 'print|zebra'", 0, "Printing (Guide)\n"},
        {"-k zebra", 1, "zebra: nothing appropriate.\n"},
        // Text is not searched by apropos, nor are the section lists and the manuals' own pages.
        {"-k together", 1, "together: nothing appropriate.\n"},
        {"-k 'User commands' Menu", 1, "User commands Menu: nothing appropriate.\n"},
        {"-k '('", 2, ""},
        {"-k", 2, "orvex: -k needs a word to look for\n"},
    };
    for (const Case& c : cases) {
        const Output r = apropos(dir, c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
        if (c.status != 2 || *c.out) {
            EXPECT_EQ(r.out, c.out) << c.args;
        }
    }
}

}  // namespace
}  // namespace oxindex
