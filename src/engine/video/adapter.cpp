// Adapter detection, the row count, the video mode, the cursor, the border and the whole-screen
// clear, all through the BIOS video and equipment services on the register block.
#include "engine/video/adapter.h"

#include "engine/video/pointer.h"
#include "engine/services/dos.h"
#include "engine/video/video_engine.h"
#include "engine/video/bios_video.h"

namespace orvex::video {

namespace {
// Queries and controls the adapter by loading the shared register block, raising a BIOS interrupt
// and reading any answer from the same block. One request therefore overwrites the registers of
// the last, and results have to be taken before the next call. video_detect stores the segment and
// snow flag, and set_border later relies on that segment. clear_screen combines the pointer, row
// count, scroll, border and cursor steps.
constexpr uint8_t kBiosSetMode = 0x00;
constexpr uint8_t kBiosCursorShape = 0x01;
constexpr uint8_t kBiosCursorPosition = 0x02;
constexpr uint8_t kBiosBorder = 0x0B;
constexpr uint8_t kBiosGetMode = 0x0F;
constexpr uint16_t kBiosOverscan = 0x1001;      // AX: palette function 10h, set overscan register
constexpr uint16_t kBiosFontInformation = 0x1130;
constexpr uint8_t kBiosAlternateSelect = 0x12;
constexpr uint8_t kEgaInformation = 0x10;       // BL for function 12h
constexpr uint8_t kEquipmentVideoBits = 0x30;   // both set: initial mode 80 x 25 monochrome
constexpr uint16_t kRowsWithoutEga = 25;

services::Regs& regs(Engine& e) { return e.g.services.regs; }
}  // namespace

bool ega_present(Engine& e) {
    services::Regs& r = regs(e);
    r.set_ah(kBiosAlternateSelect);
    r.set_bl(kEgaInformation);
    services::call_interrupt(e, kIntVideo);
    // A BIOS without this function leaves BL at 10h, and 16 fails the test. An EGA or VGA replaces
    // it with its memory size code.
    return r.bl() <= 4;
}

void bios_scroll(Engine& e, ScrollFunction f, uint8_t lines, uint8_t attr, Rect window) {
    services::Regs& r = regs(e);
    r.set_ah(uint8_t(f));
    r.set_al(lines);
    r.set_bh(attr);
    r.set_ch(window.top);
    r.set_cl(window.left);
    r.set_dh(window.bottom);
    r.set_dl(window.right);
    services::call_interrupt(e, kIntVideo);
}

void video_detect(Engine& e) {
    VideoGlobals& v = e.g.video;
    v.video_segment = kVideoColourSegment;
    v.snow_control = 0;
    services::call_interrupt(e, kIntEquipment);
    // Both bits must be set: 20h alone is an 80-column colour setting and goes on to the mode
    // check.
    if ((regs(e).al() & kEquipmentVideoBits) == kEquipmentVideoBits) {
        v.video_segment = kVideoMonoSegment;
        return;
    }
    const uint8_t mode = get_video_mode(e);
    // Setting a mode also clears the screen, so an adapter already in mode 2 or 3 is left as it
    // is.
    if (mode != kModeMonoText && mode != kModeColourText) set_video_mode(e, kModeColourText);
    if (!ega_present(e)) v.snow_control = 1;
}

void set_snow_control(Engine& e, uint16_t flag) { e.g.video.snow_control = flag; }

uint16_t screen_rows(Engine& e) {
    if (!ega_present(e)) return kRowsWithoutEga;
    services::Regs& r = regs(e);
    r.ax = kBiosFontInformation;
    r.bx = 0;
    services::call_interrupt(e, kIntVideo);
    // DL holds the number of the last row, so 24 becomes 25 rows.
    return uint16_t(r.dl() + 1);
}

void set_video_mode(Engine& e, uint8_t mode) {
    services::Regs& r = regs(e);
    r.set_ah(kBiosSetMode);
    r.set_al(mode);
    services::call_interrupt(e, kIntVideo);
}

uint8_t get_video_mode(Engine& e) {
    services::Regs& r = regs(e);
    r.set_ah(kBiosGetMode);
    services::call_interrupt(e, kIntVideo);
    return r.al();
}

void set_cursor(Engine& e, uint16_t row, uint16_t column) {
    services::Regs& r = regs(e);
    r.set_ah(kBiosCursorPosition);
    r.set_bh(0);
    r.set_dh(uint8_t(row));
    r.set_dl(uint8_t(column));
    services::call_interrupt(e, kIntVideo);
}

void hide_cursor(Engine& e) {
    services::Regs& r = regs(e);
    r.set_ah(kBiosCursorShape);
    r.cx = kCursorHidden;
    services::call_interrupt(e, kIntVideo);
}

void set_border(Engine& e, uint8_t attr) {
    // The test reads the stored segment, so video_detect has to run first for a monochrome adapter
    // to be recognised.
    if (e.g.video.video_segment == kVideoMonoSegment) return;
    // The blink bit of the attribute becomes the border colour's intensity bit.
    const uint8_t colour = uint8_t((attr >> 4) & 0x0F);
    services::Regs& r = regs(e);
    r.set_ah(kBiosBorder);
    r.set_bh(0);
    r.set_bl(colour);
    services::call_interrupt(e, kIntVideo);
    if (ega_present(e)) {
        // ega_present has overwritten AX and BX, so both are loaded afresh, with the colour taken
        // from the local variable.
        r.ax = kBiosOverscan;
        r.set_bh(colour);
        services::call_interrupt(e, kIntVideo);
    }
}

void clear_screen(Engine& e, uint8_t attr) {
    hide_pointer(e);
    const uint16_t rows = screen_rows(e);
    // Zero lines blanks the window, whose edges are inclusive: 25 rows give a bottom edge of 24.
    bios_scroll(e, ScrollFunction::up, 0, attr, Rect{0, 0, 79, uint8_t(rows - 1)});
    set_border(e, attr);
    set_cursor(e, 0, 0);
    show_pointer(e);
}

}  // namespace orvex::video
