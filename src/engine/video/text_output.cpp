// put_string, put_cell, set_attr_run and the two text-window operations.
//
// Snow control: on a CGA the status port 3DAh shows bit 0 while the display is not drawing and bit 3
// during the vertical retrace. A wait first lets a retrace already under way pass, then waits for the
// next one to begin, so that the writes that follow land inside it; interrupts stay off meanwhile so
// that the edge is not missed.
#include "engine/video/text_output.h"

#include "engine/video/pointer.h"
#include "engine/video/video_engine.h"
#include "engine/video/adapter.h"
#include "engine/video/bios_video.h"
#include "engine/video/video_memory.h"

namespace orvex::video {

namespace {
constexpr uint16_t kStatusPort = 0x3DA;
constexpr uint8_t kDisplayInactive = 0x01;
constexpr uint8_t kVerticalRetrace = 0x08;

void wait_for_retrace(Engine& e, uint8_t bit) {
    while (e.m.in8(kStatusPort) & bit) {
    }
    while (!(e.m.in8(kStatusPort) & bit)) {
    }
}

void window_scroll(Engine& e, ScrollFunction f, uint8_t lines) {
    hide_pointer(e);
    bios_scroll(e, f, lines, e.colours.text_attr, e.g.video.text_window);
    show_pointer(e);
}
}  // namespace

void ensure_video(Engine& e) {
    if (e.g.video.video_segment == 0) video_detect(e);
}

void put_string(Engine& e, const char* text, uint16_t row, uint16_t column, uint8_t attr) {
    ensure_video(e);
    hide_pointer(e);
    uint16_t at = cell_offset(row, column);
    if (!e.g.video.snow_control) {
        for (const char* p = text; *p; ++p, at = uint16_t(at + 2)) write_cell(e, at, cell_value(uint8_t(*p), attr));
    } else if (*text) {
        const bool was_enabled = e.m.interrupts_enabled();
        e.m.cli();
        wait_for_retrace(e, kVerticalRetrace);
        for (const char* p = text; *p; ++p, at = uint16_t(at + 2)) write_cell(e, at, cell_value(uint8_t(*p), attr));
        if (was_enabled) e.m.sti();
    }
    show_pointer(e);
}

void put_cell(Engine& e, uint8_t ch, uint16_t row, uint16_t column, uint8_t attr) {
    ensure_video(e);
    hide_pointer(e);
    if (e.g.video.snow_control) {
        const bool was_enabled = e.m.interrupts_enabled();
        e.m.cli();
        wait_for_retrace(e, kDisplayInactive);
        write_cell(e, cell_offset(row, column), cell_value(ch, attr));
        if (was_enabled) e.m.sti();
    } else {
        write_cell(e, cell_offset(row, column), cell_value(ch, attr));
    }
    show_pointer(e);
}

void set_attr_run(Engine& e, uint16_t row, uint16_t column, uint16_t count, uint8_t attr) {
    ensure_video(e);
    hide_pointer(e);
    const bool snow = e.g.video.snow_control != 0;
    const bool was_enabled = e.m.interrupts_enabled();
    if (snow) e.m.cli();
    uint16_t at = cell_offset(row, column);
    for (uint16_t i = 0; i < count; ++i, at = uint16_t(at + 2)) {
        if (snow) wait_for_retrace(e, kDisplayInactive);
        write_attr(e, at, attr);
    }
    if (snow && was_enabled) e.m.sti();
    show_pointer(e);
}

void scroll_text_window(Engine& e, uint16_t direction) {
    window_scroll(e, direction == 1 ? ScrollFunction::down : ScrollFunction::up, 1);
}

void clear_text_window(Engine& e) { window_scroll(e, ScrollFunction::up, 0); }

}  // namespace orvex::video
