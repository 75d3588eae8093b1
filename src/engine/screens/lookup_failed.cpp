// lookup_failed_box: lookup_failed_picture, the word written into its empty line, one key, and the
// box's blank first line drawn over each of its rows.
#include "engine/screens/lookup_failed.h"

#include <cstring>

#include "engine/screens/pictures.h"
#include "engine/screens/screens_engine.h"
#include "engine/services/keyboard.h"
#include "engine/services/strings.h"
#include "engine/video/text_output.h"
#include "engine/viewer/draw_line.h"

namespace orvex::screens {

namespace {
// Puts the engine's lookup_word on screen in a box and blocks until a key comes; the picture has
// to be drawn before the word, because its empty line would otherwise blank it.
constexpr uint16_t kTopRow = 9;
constexpr uint16_t kColumn = 22;
constexpr uint16_t kPad = 2;
constexpr uint16_t kWordRow = 12;
constexpr uint16_t kWordColumn = 25;
constexpr uint16_t kWordWidth = 30;
constexpr size_t kShownLetters = 26;
}  // namespace

void lookup_failed_box(Engine& e) {
    const database::ColourSet& c = e.g.database.colours;
    for (int i = 0; i < kLookupFailedLines; ++i)
        viewer::draw_line(e, lookup_failed_picture[i], uint16_t(kTopRow + i), kColumn, c.cursor_attr, kPad);

    char* word = e.lookup_word;
    // This cuts the engine's own buffer, so the word stays shortened after the box closes.
    word[kShownLetters] = 0;
    char text[kWordWidth + 2];
    const size_t n = strnlen(word, kShownLetters);
    text[0] = '\'';
    std::memcpy(text + 1, word, n);
    text[n + 1] = '\'';
    // For "cat" n is 3 and the 00h goes to index 5; 26 letters put it at 28, within the 32 bytes.
    text[n + 2] = 0;
    services::text_fit(text, kWordWidth);
    video::put_string(e, text, kWordRow, kWordColumn, c.cursor_attr);

    services::read_key(e);

    for (int i = 0; i < kLookupFailedLines; ++i)
        viewer::draw_line(e, lookup_failed_picture[0], uint16_t(kTopRow + i), kColumn, c.text_attr, kPad);
}

}  // namespace orvex::screens
