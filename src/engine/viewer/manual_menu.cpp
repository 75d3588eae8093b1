// manual_menu, open_manual and open_manual_by_name. The box is manual_menu_picture (viewer/viewer_pictures.h)
// from row 3, column 18; manual k stands on row 5 + k, the bar covers 40 cells from column 20 of its
// row. The menu's hot-zone table is built on each call, one tracked zone per manual row.
#include "engine/viewer/manual_menu.h"

#include <algorithm>
#include <cstring>

#include "engine/database/loader.h"
#include "engine/mouse/menu_input.h"
#include "engine/services/engine.h"
#include "engine/services/files.h"
#include "engine/services/keyboard.h"
#include "engine/services/strings.h"
#include "engine/video/text_output.h"
#include "engine/viewer/history.h"
#include "engine/viewer/view_loop.h"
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

enum PictureLine { kTop, kTitle, kSeparator, kInterior, kBottom };

constexpr KeyCode kKeyF9 = services::kKeyF9, kKeyF10 = services::kKeyF10;

// The row of manual k (from 1).
constexpr uint16_t item_row(uint16_t k) { return uint16_t(kBoxTop + 2 + k); }

void draw_box(Engine& e, uint16_t count) {
    const database::DatabaseGlobals& d = e.g.database;
    const uint8_t attr = d.colours.inverse_attr;
    auto line = [&](int l, uint16_t row) { draw_line(e, manual_menu_picture[l], row, kBoxColumn, attr, kPad); };
    line(kTop, kBoxTop);
    line(kTitle, kBoxTop + 1);
    line(kSeparator, kBoxTop + 2);
    const uint16_t rows = std::max(count, kMinItemRows);
    for (uint16_t k = 1; k <= rows; ++k) {
        line(kInterior, item_row(k));
        if (k > count) continue;
        // A name too long for the box is cut and ends in "...".
        char name[database::kManualNameSize];
        std::strncpy(name, e.text(d.manual_list[k - 1].name), sizeof name - 1);
        name[sizeof name - 1] = 0;
        if (std::strlen(name) > kNameWidth) services::text_fit(name, kNameWidth);
        video::put_string(e, name, item_row(k), kNameColumn, attr);
    }
    line(kBottom, item_row(uint16_t(rows + 1)));
}

void paint_bar(Engine& e, uint16_t s, uint8_t attr) { video::set_attr_run(e, item_row(s), kBarColumn, kBarWidth, attr); }

// Opens `manual` again after a failed attempt and closes `old_handle`, the handle it had before.
void reopen(Engine& e, uint16_t manual, int16_t old_handle) {
    database::open_database(e, manual);
    if (old_handle > 0 && old_handle != e.g.database.db.database_handle) services::file_close(e, uint16_t(old_handle));
}

}  // namespace

uint16_t manual_menu(Engine& e) {
    const uint16_t count = e.g.database.manual_count;
    const database::ColourSet& c = e.g.database.colours;
    draw_box(e, count);

    if (count <= 1) {
        auto notice = [&] {
            for (int i = 0; i < kSingleManualLines; ++i)
                draw_line(e, single_manual_picture[i], uint16_t(kNoticeTop + i), kNoticeColumn,
                                   c.text_attr, kPad);
        };
        notice();
        WindowLayout layout(e, [&] {
            draw_box(e, count);
            notice();
        });
        mouse::wait_any_input(e, &layout);
        draw_frame(e);
        return 0;
    }

    // The menu's area is the whole box, so that a click on one of its empty rows is inside it.
    const uint16_t last_row = item_row(uint16_t(std::max(count, kMinItemRows) + 1));
    mouse::HotZone zones[database::kMaxManuals + 1];
    zones[0] = {uint8_t(kBoxColumn), uint8_t(kBoxTop), uint8_t(kBoxLastColumn), uint8_t(last_row), count, 0, 0};
    for (uint16_t k = 1; k <= count; ++k)
        zones[k] = {uint8_t(kBarColumn), uint8_t(item_row(k)), uint8_t(kBarColumn + kBarWidth - 1), uint8_t(item_row(k)),
                    mouse::kZoneTrack, services::kKeyEnter, services::kKeyEsc};

    uint16_t s = e.g.viewer.menu_selection;
    if (s < 1 || s > count) s = 1;
    WindowLayout layout(e, [&] {
        draw_box(e, count);
        paint_bar(e, s, c.link_attr);
    });
    for (;;) {
        paint_bar(e, s, c.link_attr);
        const KeyCode key = mouse::menu_input(e, zones, s, c.link_attr, c.inverse_attr, &layout);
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

uint16_t open_manual(Engine& e, uint16_t i) {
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

    const PageState& p = e.g.viewer.page;
    const uint16_t first_link = p.link_count ? p.link_table : 0;
    e.g.viewer.history_depth = 0;
    history_push(e, kCommandExit, first_link, 0, Transition::none());
    history_push(e, kMainMenuTopic, first_link, 0, Transition::none());
    draw_frame(e);
    return 1;
}

uint16_t open_manual_by_name(Engine& e, const char* name) {
    constexpr size_t kNameBuffer = 80;
    char wanted[kNameBuffer];
    std::strncpy(wanted, name, kNameBuffer - 1);
    wanted[kNameBuffer - 1] = 0;
    services::text_upper(wanted);
    const database::DatabaseGlobals& d = e.g.database;
    for (uint16_t i = 0; i < d.manual_count; ++i) {
        char candidate[database::kManualNameSize];
        std::strncpy(candidate, e.text(d.manual_list[i].name), sizeof candidate - 1);
        candidate[sizeof candidate - 1] = 0;
        services::text_upper(candidate);
        if (std::strcmp(wanted, candidate) == 0) {
            e.g.viewer.menu_selection = uint16_t(i + 1);
            return open_manual(e, i);
        }
    }
    return 0;
}

}  // namespace orvex::viewer
