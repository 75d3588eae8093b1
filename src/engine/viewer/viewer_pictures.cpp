// The picture lines of viewer_pictures.h, in their stored run-length form. Box characters are code
// page 437: single frames DAh C4h BFh B3h C3h B4h C0h D9h, the viewer's frame D5h B8h C6h B5h D4h BEh.
#include "engine/viewer/viewer_pictures.h"

namespace orvex::viewer {

namespace {
constexpr auto& L = picture_line;  // short, for the tables below
}  // namespace

const PictureLine manual_menu_picture[kManualMenuLines] = {
    L("\xDA\x01\x28\xC4\xBF"),
    L("\xB3\x01\x0A " "Manual Selection Menu" "\x01\x09 " "\xB3"),
    L("\xC3\x01\x28\xC4\xB4"),
    L("\xB3\x01\x28 " "\xB3"),
    L("\xC0\x01\x28\xC4\xD9"),
};

const PictureLine single_manual_picture[kSingleManualLines] = {
    L("\xDA\x01\x1D\xC4\xBF"),
    L("\xB3" " Only one hypertext database " "\xB3"),
    L("\xB3\x01\x0A " "was found." "\x01\x09 " "\xB3"),
    L("\xB3" "  Press any key to continue. " "\xB3"),
    L("\xC0\x01\x1D\xC4\xD9"),
};

const PictureLine frame_picture[kFrameLines] = {
    L("\xD5\x01\x4E\xCD\xB8"),
    L("\xB3\x01\x4E " "\xB3"),
    L("\xC6\x01\x4E\xCD\xB5"),
    L("\xD4\x01\x4E\xCD\xBE"),
};

}  // namespace orvex::viewer
