// Finding a topic by a word: the index page (topic 1) is read like a user reads it, link by link, and
// the first entry whose text begins with the word gives the topic. The word comes from the command
// line or from the screen under the interrupted program's cursor (take_word_at_cursor). The viewer's
// lookup_topic and word_at_cursor (viewer/lookup_manuals.h) build on these and push the history.
#pragma once

#include <cstdint>

namespace orvex::database {
struct Engine;
}

namespace orvex::database {

constexpr uint16_t kMaxLookupWord = 31;  // lookup_word holds at most this many characters and a NUL

// The index entry a look-up found: the link's target (a topic number, or a command code if the index
// links to one; 0 for no match), the link record and the text line it stands on, and whether the
// entry is the whole word rather than a longer entry the word begins.
struct IndexEntry {
    int16_t target = 0;
    uint16_t link = 0;
    uint16_t line = 0;
    bool exact = false;
};

// Looks `word` (NUL-terminated, upper-cased in place) up in the index page, case aside: the first
// index link whose text is the whole word, else the first whose text (and what follows it on its line)
// starts with the word. A whole entry is the link's text equal to the word, or equal to it but for a
// section in parentheses at its end ("TAR" finds the entry "tar(1)"), or, for a word with a section,
// an entry of that name whose section begins with it ("OPENSSL(1)" finds "openssl(1ssl)"), as man(1)
// finds pages. Gives target 0 for an empty word, a word that matches nothing, an index without links
// or an index page that cannot be loaded. Afterwards the index page is the loaded page whatever the
// result. Nothing is pushed on the history. One pass over the page, each line decoded once.
//
// The original look-up took the first prefix match only; with the index of a converted manual that
// made "ex" open expand(1) before ex(1).
IndexEntry find_index_entry(Engine& e, char* word);

// Whether the index entry `entry` (upper-cased, NUL-terminated) is the whole of `word` (upper-cased)
// by the rules above.
bool whole_entry(const char* entry, const char* word);

// Takes the word under the cursor of the saved screen in force (video.current_save; a cursor just
// after a word, on the delimiter that follows it, still takes that word) into lookup_word, at most 31
// characters. No saved screen, or a cursor row outside the saved cells, gives an empty word. A
// section in parentheses right after the word ("printf(3)") is taken with it, and a cursor on such a
// section takes the word before it, so that the look-up finds the page of that section.
void take_word_at_cursor(Engine& e);

// True for the characters that end a word on the screen: 00h-20h, 80h-FFh and | + = - * & ^ % $ # @ !
// , / : ; < > { } [ ] ( ) ~ ` \ " '.
bool is_word_delimiter(uint8_t ch);

}  // namespace orvex::database
