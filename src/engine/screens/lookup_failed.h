// The "Unable to locate" box: the word that found nothing, between apostrophes, over the screen until
// a key is pressed; then the box is blanked in the text colour.
#pragma once

namespace orvex::screens {
struct Engine;
}

namespace orvex::screens {

// Shows lookup_word (cut to 26 characters) in the box at rows 9-15, columns 22-57, waits for one key
// and erases the box. Used by the look-up run and the look-up trigger of a pop-up.
void lookup_failed_box(Engine& e);

}  // namespace orvex::screens
