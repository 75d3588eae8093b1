// The picture lines of pictures.h, in their stored run-length form. Box characters are code page
// 437: single frames DAh C4h BFh B3h C3h B4h C0h D9h, double frames C9h CDh BBh BAh C8h BCh.
#include "engine/screens/pictures.h"

namespace orvex::screens {

namespace {
// Holds constant box drawings as coded lines, with repeated characters stored as a count and a
// character. Lines left empty inside a frame are filled by the code that draws the box. A hex
// escape swallows all hex digits after it, so text beginning with 0-9 or A-F must open a new
// literal.
constexpr auto& L = viewer::picture_line;  // short, for the tables below
}  // namespace

// Each line expands to 30 cells; the title gives 1 + 9 + 11 + 8 + 1. The interior line serves 11
// rows, and its 28 blanks must agree with kHighlightCells.
const PictureLine option_menu_picture[kOptionMenuLines] = {
    L("\xDA\x01\x1C\xC4\xBF"),
    L("\xB3\x01\x09 " "Option Menu" "\x01\x08 " "\xB3"),
    L("\xC3\x01\x1C\xC4\xB4"),
    L("\xB3\x01\x1C " "\xB3"),
    L("\xC0\x01\x1C\xC4\xD9"),
};

const PictureLine file_error_picture[kFileErrorLines] = {
    L("\x01\x32 "),
    L("\xC9\xCD" " Error " "\x01\x28\xCD" "\xBB"),
    L("\xBA\x01\x0B " "Problem accessing file." "\x01\x0E " "\xBA"),
    L("\xBA" " Hypertext manual files must remain in the same " "\xBA"),
    L("\xBA" "    drive and directory as when you started.    " "\xBA"),
    L("\xBA\x01\x05 " "Press any key, then fix the problem..." "\x01\x05 " "\xBA"),
    L("\xC8\x01\x30\xCD\xBC"),
    L("\x01\x32 "),
};

const PictureLine lookup_failed_picture[kLookupFailedLines] = {
    L("\x01\x20 "),
    L("\xDA\xC4" " Error " "\x01\x16\xC4" "\xBF"),
    L("\xB3\x01\x07 " "Unable to locate" "\x01\x07 " "\xB3"),
    L("\xB3\x01\x1E " "\xB3"),
    L("\xB3" " Press any key to continue... " "\xB3"),
    L("\xC0\x01\x1E\xC4\xD9"),
    L("\x01\x20 "),
};

const PictureLine device_error_picture[kDeviceErrorLines] = {
    L("\x01\x24 "),
    L("\xC9\xCD" " Error " "\x01\x1A\xCD" "\xBB"),
    L("\xBA" " ** Error with disk or printer ** " "\xBA"),
    L("\xBA" " Fix the problem and Retry    [R] " "\xBA"),
    L("\xBA" " OR Cancel the operation" "\x01\x06 " "[C] " "\xBA"),
    L("\xBA" " Retry or Cancel?  (Press R or C) " "\xBA"),
    L("\xC8\x01\x22\xCD\xBC"),
    L("\x01\x24 "),
};

// The 30-character prompt leaves 23 of the 53 inner cells, split 11 and 12.
const PictureLine format_error_picture[kFormatErrorLines] = {
    L("\x01\x37 "),
    L("\xDA\xC4" " Error " "\x01\x2D\xC4" "\xBF"),
    L("\xB3\x01\x35 " "\xB3"),
    L("\xB3\x01\x35 " "\xB3"),
    L("\xB3\x01\x0B " " Press any key to continue... " "\x01\x0C " "\xB3"),
    L("\xC0\x01\x35\xC4\xD9"),
    L("\x01\x37 "),
};

// Expands to 51 + 50 + 50 = 151 bytes before any end mark, against a buffer of 160; each added
// column costs three bytes.
const PictureLine resident_active_notice[kNoticeLines] = {
    L("\r\xC9\x01\x2E\xCD\xBB\r\n"),
    L("\xBA" " The RAM-resident Orvex Engine is now active. " "\xBA\r\n"),
    L("\xC8\x01\x2E\xCD\xBC\r\n"),
};

const PictureLine resident_removed_notice[kNoticeLines] = {
    L("\r\xC9\x01\x27\xCD\xBB\r\n"),
    L("\xBA" " The Orvex Engine is removed from RAM. " "\xBA\r\n"),
    L("\xC8\x01\x27\xCD\xBC\r\n"),
};

}  // namespace orvex::screens
