// The pages of a manual as the search sees them: which topics are searched, their titles, the index
// names that lead to them, and for a converted man page its names, section and one-line description.
//
// Searched are the topics from 3 on (the title page, the index and the Main Menu are the manual's own
// furniture). In a manual converted from man pages only the pages themselves are: the section lists
// that lead to them are left out, as is every part but the first of a page cut into parts for the
// names. Text is code page 437 throughout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ox/manual.h"

namespace oxindex {

struct PageEntry {
    uint16_t topic = 0;
    std::string title;               // the page title, blanks at its ends removed
    std::vector<std::string> names;  // index entries that lead to the page; a man page's names first
    bool man = false;                // a converted man page: section and description are set
    std::string section;             // "1", "8", "3pm"
    std::string description;         // the NAME line's text after the dash (further NAME lines' on
                                     // lines of their own)
    int part = 1;                    // k of a title ending in "(k of n)"
};

// True for a manual that oximport made from man pages (its leading text says so).
bool converted_from_man_pages(const ox::Manual& m);

// The searched pages of `m`, in topic order.
std::vector<PageEntry> page_entries(const ox::Manual& m);

// The lines of a page's text joined with line feeds: what the index reads as its body.
std::string page_body(const ox::Page& p);

}  // namespace oxindex
