// Finding a topic by a word: the index page (topic 1) is read like a user reads it, link by link, and
// the first entry whose text begins with the word gives the topic. The word comes from the command
// line or from the screen under the interrupted program's cursor (word_at_cursor).
#pragma once

#include <cstdint>

namespace orvex {
struct Engine;
}

namespace orvex::database {

constexpr uint16_t kMaxLookupWord = 31;  // lookup_word holds at most this many characters and a NUL

// Looks `word` (NUL-terminated, upper-cased in place) up in the index page. Returns the target of the
// first index link whose text starts with the word, case aside: a topic number, or a command code if
// the index links to one. Returns 0 for an empty word, a word that matches nothing, an index without
// links or an index page that cannot be loaded. Afterwards the index page is the loaded page whatever
// the result; on a match one history entry (topic 1, the matching link, the first line that shows it)
// has been pushed.
int16_t lookup_topic(Engine& e, char* word);

// Takes the word under the cursor of the saved screen in force (video.current_save; a cursor just
// after a word, on the delimiter that follows it, still takes that word) into lookup_word, at most 31
// characters, and returns lookup_topic of it. No saved screen, or a cursor row outside the saved
// cells, gives an empty word and 0.
int16_t word_at_cursor(Engine& e);

// True for the characters that end a word on the screen: 00h-20h, 80h-FFh and | + = - * & ^ % $ # @ !
// , / : ; < > { } [ ] ( ) ~ ` \ " '.
bool is_word_delimiter(uint8_t ch);

}  // namespace orvex::database
