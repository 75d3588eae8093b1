// Finding a topic by a word: the index page (topic 1) is read like a user reads it, link by link, and
// the first entry whose text begins with the word gives the topic. The word comes from the command
// line or from the screen under the interrupted program's cursor (take_word_at_cursor). The viewer's
// lookup_topic and word_at_cursor (viewer/lookup_manuals.h) build on these and push the history.
#pragma once

#include <cstdint>

namespace orvex {
struct Engine;
}

namespace orvex::database {

constexpr uint16_t kMaxLookupWord = 31;  // lookup_word holds at most this many characters and a NUL

// The index entry a look-up found: the link's target (a topic number, or a command code if the index
// links to one; 0 for no match), the link record and the text line it stands on.
struct IndexEntry {
    int16_t target = 0;
    uint16_t link = 0;
    uint16_t line = 0;
};

// Looks `word` (NUL-terminated, upper-cased in place) up in the index page: the first index link whose
// text starts with the word, case aside. Gives target 0 for an empty word, a word that matches
// nothing, an index without links or an index page that cannot be loaded. Afterwards the index page is
// the loaded page whatever the result. Nothing is pushed on the history.
IndexEntry find_index_entry(Engine& e, char* word);

// Takes the word under the cursor of the saved screen in force (video.current_save; a cursor just
// after a word, on the delimiter that follows it, still takes that word) into lookup_word, at most 31
// characters. No saved screen, or a cursor row outside the saved cells, gives an empty word.
void take_word_at_cursor(Engine& e);

// True for the characters that end a word on the screen: 00h-20h, 80h-FFh and | + = - * & ^ % $ # @ !
// , / : ; < > { } [ ] ( ) ~ ` \ " '.
bool is_word_delimiter(uint8_t ch);

}  // namespace orvex::database
