// save_screen, restore_screen, restore_rows and restore_cursor: single block copies between video
// memory and a ScreenSave block, with the mouse pointer hidden so that its image is never saved or
// overwritten.
#include "engine/video/screen_save.h"

#include "engine/video/pointer.h"
#include "engine/services/dos.h"
#include "engine/video/video_engine.h"
#include "engine/video/adapter.h"
#include "engine/video/bios_video.h"
#include "engine/video/video_memory.h"

namespace orvex::video {

namespace {
constexpr uint8_t kBiosCursorShape = 0x01;
constexpr uint8_t kBiosCursorPosition = 0x02;
constexpr uint8_t kBiosReadCursor = 0x03;
constexpr uint16_t kSaveSlack = 2;  // owners allocate two bytes more than the record needs

// The mean background of the saved cells rounded up to a whole colour, with a white foreground.
uint16_t border_estimate(const uint8_t* cells, uint16_t bytes) {
    const uint32_t count = bytes / 2u;
    if (count == 0) return kBlackBorder;
    uint32_t sum = 0;
    for (uint32_t i = 0; i < count; ++i) sum += cells[i * 2 + 1] & kBackgroundBits;
    return uint16_t(((sum / count + 0x0F) & kBackgroundBits) + kWhiteForeground);
}
}  // namespace

uint16_t screen_save_size(Engine& e) {
    return uint16_t(screen_rows(e) * kRowBytes + kScreenSaveCells + kSaveSlack);
}

ScreenSaveHeader& screen_save(Engine& e, uint16_t save) { return *reinterpret_cast<ScreenSaveHeader*>(e.at(save)); }

void save_screen(Engine& e, uint16_t save) {
    hide_pointer(e);
    pc::Cpu cursor = services::registers(e, kBiosReadCursor);  // page 0 in BH
    services::service(e, kIntVideo, cursor);
    ScreenSaveHeader& s = screen_save(e, save);
    s.cursor_shape = cursor.cx;
    s.cursor_position = cursor.dx;
    s.byte_count = uint16_t(screen_rows(e) * kRowBytes);
    copy_from_video(e, 0, uint16_t(save + kScreenSaveCells), s.byte_count);
    show_pointer(e);
    s.border_attr = border_estimate(e.at(uint16_t(save + kScreenSaveCells)), s.byte_count);
}

void restore_cursor(Engine& e, uint16_t save) {
    pc::Cpu position = services::registers(e, kBiosCursorPosition);  // page 0 in BH
    position.dx = screen_save(e, save).cursor_position;
    services::service(e, kIntVideo, position);
    pc::Cpu shape = services::registers(e, kBiosCursorShape);
    shape.cx = screen_save(e, save).cursor_shape;
    services::service(e, kIntVideo, shape);
}

namespace {

// Rows past the saved byte count came into view after the save (the screen grew, as it does when the
// terminal it is shown in grows): the program had blanks there, so blanks are what is put back.
void put_back_rows(Engine& e, uint16_t save, uint32_t from, uint32_t end) {
    const uint32_t saved = screen_save(e, save).byte_count;
    const uint32_t copied = end < saved ? end : saved;
    if (from < copied) copy_to_video(e, uint16_t(from), uint16_t(save + kScreenSaveCells + from), uint16_t(copied - from));
    for (uint32_t at = from > saved ? from : saved; at < end; at += 2)
        write_cell(e, uint16_t(at), cell_value(' ', kWhiteForeground));
}

}  // namespace

void restore_screen(Engine& e, uint16_t save) {
    hide_pointer(e);
    const uint32_t shown = uint32_t(screen_rows(e)) * kRowBytes;
    const uint32_t saved = screen_save(e, save).byte_count;
    put_back_rows(e, save, 0, shown > saved ? shown : saved);
    restore_cursor(e, save);
    set_border(e, uint8_t(screen_save(e, save).border_attr));
    show_pointer(e);
}

void restore_rows(Engine& e, uint16_t save, uint16_t first, uint16_t last) {
    const uint16_t rows = screen_rows(e);
    if (last >= rows) last = uint16_t(rows - 1);
    if (last < first) return;
    hide_pointer(e);
    put_back_rows(e, save, uint32_t(first) * kRowBytes, (uint32_t(last) + 1) * kRowBytes);
    show_pointer(e);
}

}  // namespace orvex::video
