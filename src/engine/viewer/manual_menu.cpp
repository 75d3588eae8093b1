// manual_menu, open_manual and open_manual_by_name. The box is manual_menu_picture (viewer/viewer_pictures.h)
// from row 3, column 18; manual k stands on row 5 + k, the bar covers 40 cells from column 20 of its
// row. The menu's hot-zone table is built for the rows on show, one tracked zone per manual row.
//
// Up to 16 manuals the box is the one the menu always had. With more, it shows 16 at a time: the list
// is cut into pages of 16, the bottom border says which page is on show ("page 1 of 3"), and the bar
// moving past a page's first or last row, PgUp and PgDn turn the page. The original menu stopped at
// 16 manuals because of its memory; every manual found is listed here.
#include "engine/viewer/manual_menu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/database/loader.h"
#include "engine/mouse/menu_input.h"
#include "engine/viewer/viewer_engine.h"
#include "engine/services/files.h"
#include "engine/services/keyboard.h"
#include "engine/services/strings.h"
#include "engine/video/text_output.h"
#include "engine/viewer/history.h"
#include "engine/viewer/viewer_globals.h"
#include "engine/viewer/viewer_pictures.h"
#include "engine/viewer/window.h"

namespace orvex::viewer {

namespace {

using services::KeyCode;

constexpr uint16_t kBoxTop = 3;
constexpr uint16_t kBoxColumn = 18;
constexpr uint16_t kBoxLastColumn = 62;
constexpr uint16_t kPad = 1;
constexpr uint16_t kMinItemRows = 7;
constexpr uint16_t kNameColumn = 21;
constexpr uint16_t kNameWidth = 39;
constexpr uint16_t kBarColumn = 20;
constexpr uint16_t kBarWidth = 40;
constexpr uint16_t kNoticeTop = 8;
constexpr uint16_t kNoticeColumn = 24;
constexpr uint16_t kPageRows = 16;          // manuals on show at a time
constexpr uint16_t kPageMarkEnd = 59;       // the page mark ends in the bottom border's last blank cell

enum PictureLine { kTop, kTitle, kSeparator, kInterior, kBottom };

constexpr KeyCode kKeyF9 = services::kKeyF9, kKeyF10 = services::kKeyF10;

// The row of manual k (from 1).
constexpr uint16_t item_row(uint16_t k) { return uint16_t(kBoxTop + 2 + k); }

// The item rows of the box: the manuals, at least 7, and never more than a page.
uint16_t box_rows(uint16_t count) { return std::clamp(count, kMinItemRows, kPageRows); }

// The first manual (from 0) of the page that holds manual s (from 1).
uint16_t page_start(uint16_t s) { return uint16_t((s - 1) / kPageRows * kPageRows); }

// The manuals on show from `first` (from 0).
uint16_t shown_on_page(uint16_t count, uint16_t first) { return std::min<uint16_t>(uint16_t(count - first), kPageRows); }

void draw_box(Engine& e, uint16_t count, uint16_t first) {
    const database::DatabaseGlobals& d = e.g.database;
    const uint8_t attr = d.colours.inverse_attr;
    auto line = [&](int l, uint16_t row) { draw_line(e, manual_menu_picture[l], row, kBoxColumn, attr, kPad); };
    line(kTop, kBoxTop);
    line(kTitle, kBoxTop + 1);
    line(kSeparator, kBoxTop + 2);
    const uint16_t rows = box_rows(count);
    const uint16_t shown = shown_on_page(count, first);
    for (uint16_t k = 1; k <= rows; ++k) {
        line(kInterior, item_row(k));
        if (k > shown) continue;
        // A name too long for the box is cut and ends in "...".
        char name[database::kManualNameSize];
        std::strncpy(name, e.text(d.manual_list[first + k - 1].name), sizeof name - 1);
        name[sizeof name - 1] = 0;
        if (std::strlen(name) > kNameWidth) services::text_fit(name, kNameWidth);
        video::put_string(e, name, item_row(k), kNameColumn, attr);
    }
    line(kBottom, item_row(uint16_t(rows + 1)));
    if (count > kPageRows) {
        char mark[24];
        std::snprintf(mark, sizeof mark, " page %u of %u ", unsigned(first / kPageRows + 1),
                      unsigned((count + kPageRows - 1) / kPageRows));
        video::put_string(e, mark, item_row(uint16_t(rows + 1)), uint16_t(kPageMarkEnd + 1 - std::strlen(mark)), attr);
    }
}

// The bar on the row of manual s (from 1) of the page on show.
void paint_bar(Engine& e, uint16_t s, uint8_t attr) {
    video::set_attr_run(e, item_row(uint16_t(s - page_start(s))), kBarColumn, kBarWidth, attr);
}

// Opens `manual` again after a failed attempt and closes `old_handle`, the handle it had before.
void reopen(Engine& e, uint16_t manual, int16_t old_handle) {
    database::open_database(e, manual);
    if (old_handle > 0 && old_handle != e.g.database.db.database_handle) services::file_close(e, uint16_t(old_handle));
}

}  // namespace

uint16_t manual_menu(Engine& e) {
    const uint16_t count = e.g.database.manual_count;
    const database::ColourSet& c = e.g.database.colours;
    draw_box(e, count, 0);

    if (count <= 1) {
        auto notice = [&] {
            for (int i = 0; i < kSingleManualLines; ++i)
                draw_line(e, single_manual_picture[i], uint16_t(kNoticeTop + i), kNoticeColumn,
                                   c.text_attr, kPad);
        };
        notice();
        WindowLayout layout(e, [&] {
            draw_box(e, count, 0);
            notice();
        });
        mouse::wait_any_input(e, &layout);
        draw_frame(e);
        return 0;
    }

    uint16_t s = e.g.viewer.menu_selection;
    if (s < 1 || s > count) s = 1;
    uint16_t first = page_start(s);
    if (first) draw_box(e, count, first);

    // The menu's area is the whole box, so that a click on one of its empty rows is inside it.
    const uint16_t last_row = item_row(uint16_t(box_rows(count) + 1));
    mouse::HotZone zones[kPageRows + 1];
    auto set_zones = [&] {
        const uint16_t shown = shown_on_page(count, first);
        zones[0] = {uint8_t(kBoxColumn), uint8_t(kBoxTop), uint8_t(kBoxLastColumn), uint8_t(last_row), shown, 0, 0};
        for (uint16_t k = 1; k <= shown; ++k)
            zones[k] = {uint8_t(kBarColumn), uint8_t(item_row(k)), uint8_t(kBarColumn + kBarWidth - 1), uint8_t(item_row(k)),
                        mouse::kZoneTrack, services::kKeyEnter, services::kKeyEsc};
    };
    set_zones();

    WindowLayout layout(e, [&] {
        draw_box(e, count, first);
        paint_bar(e, s, c.link_attr);
    });
    for (;;) {
        if (page_start(s) != first) {
            first = page_start(s);
            draw_box(e, count, first);
            set_zones();
        }
        paint_bar(e, s, c.link_attr);
        uint16_t row = uint16_t(s - first);
        const KeyCode key = mouse::menu_input(e, zones, row, c.link_attr, c.inverse_attr, &layout);
        s = uint16_t(first + row);
        paint_bar(e, s, c.inverse_attr);
        switch (key) {
        case services::kKeyDown:
        case services::kKeySpace:
        case '2':
            s = s >= count ? 1 : uint16_t(s + 1);
            break;
        case services::kKeyUp:
        case '8':
            s = s <= 1 ? count : uint16_t(s - 1);
            break;
        case services::kKeyHome:
        case '7':
            s = 1;
            break;
        case services::kKeyEnd:
        case '1':
            s = count;
            break;
        case services::kKeyPgDn:
        case '3':
            if (count <= kPageRows) {
                services::beep(e);
                break;
            }
            s = uint16_t(std::min<unsigned>(s + kPageRows, count));
            break;
        case services::kKeyPgUp:
        case '9':
            if (count <= kPageRows) {
                services::beep(e);
                break;
            }
            s = s > kPageRows ? uint16_t(s - kPageRows) : 1;
            break;
        case services::kKeyEnter:
            e.g.viewer.menu_selection = s;
            return open_manual(e, uint16_t(s - 1));
        case services::kKeyEsc:
        case kKeyF9:
        case kKeyF10:
        case mouse::kClickOutside:
            draw_frame(e);
            return 0;
        default:
            services::beep(e);
            break;
        }
    }
}

uint16_t switch_manual(Engine& e, uint16_t i) {
    database::DatabaseState& db = e.g.database.db;
    const uint16_t old_manual = db.current_manual;
    const int16_t old_handle = db.database_handle;

    if (database::open_database(e, i) < 0) {
        services::beep(e);
        reopen(e, old_manual, old_handle);
        return 0;
    }
    if (!database::load_page(e, kMainMenuTopic)) {
        services::beep(e);
        services::file_close(e, uint16_t(db.database_handle));
        reopen(e, old_manual, old_handle);
        database::load_page(e, kMainMenuTopic);
        return 0;
    }
    db.current_manual = i;
    if (old_handle > 0 && old_handle != db.database_handle) services::file_close(e, uint16_t(old_handle));
    draw_frame(e);
    return 1;
}

uint16_t open_manual(Engine& e, uint16_t i) {
    if (!switch_manual(e, i)) return 0;
    const PageState& p = e.g.viewer.page;
    const uint16_t first_link = p.link_count ? p.link_table : 0;
    e.g.viewer.history_depth = 0;
    history_push(e, kCommandExit, first_link, 0, Transition::none());
    history_push(e, kMainMenuTopic, first_link, 0, Transition::none());
    return 1;
}

namespace {

constexpr size_t kNameBuffer = 80;

// `from`, at most size - 1 characters of it, upper-cased into `to` (size bytes): names compared case aside.
void upper_copy(char* to, const char* from, size_t size) {
    services::text_copy(to, from, size - 1);
    services::text_upper(to);
}

}  // namespace

int find_manual(Engine& e, const char* name) {
    char wanted[kNameBuffer];
    upper_copy(wanted, name, sizeof wanted);
    const database::DatabaseGlobals& d = e.g.database;
    for (uint16_t i = 0; i < d.manual_count; ++i) {
        char candidate[database::kManualNameSize];
        upper_copy(candidate, e.text(d.manual_list[i].name), sizeof candidate);
        if (std::strcmp(wanted, candidate) == 0) return i;
    }
    return -1;
}

namespace {

// The file name of a DOS path: what follows its last backslash, slash or drive colon.
const char* file_part(const char* path) {
    const char* part = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') part = p + 1;
    return part;
}

}  // namespace

int find_manual_file(Engine& e, const char* name) {
    char wanted[kNameBuffer];
    upper_copy(wanted, name, sizeof wanted);
    const database::DatabaseGlobals& d = e.g.database;
    for (uint16_t i = 0; i < d.manual_count; ++i) {
        char file[kNameBuffer];
        upper_copy(file, file_part(e.text(d.manual_list[i].path)), sizeof file);
        if (std::strcmp(wanted, file) == 0) return i;
        if (char* dot = std::strrchr(file, '.')) {
            *dot = 0;
            if (std::strcmp(wanted, file) == 0) return i;
        }
    }
    return -1;
}

int find_manual_named(Engine& e, const char* name) {
    const int i = find_manual(e, name);
    return i >= 0 ? i : find_manual_file(e, name);
}

uint16_t open_manual_by_name(Engine& e, const char* name) {
    const int i = find_manual_named(e, name);
    if (i < 0) return 0;
    e.g.viewer.menu_selection = uint16_t(i + 1);
    return open_manual(e, uint16_t(i));
}

}  // namespace orvex::viewer
