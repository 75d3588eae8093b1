// read_jump_topic, manual_jump and return_from_jump: references between manuals, followed through the
// manual list and the index of the manual they name, with one history across manuals.
#include "engine/viewer/manual_jump.h"

#include <cstring>

#include "engine/database/decode_line.h"
#include "engine/database/page_record.h"
#include "engine/viewer/viewer_engine.h"
#include "engine/viewer/history.h"
#include "engine/viewer/manual_menu.h"
#include "engine/viewer/viewer_globals.h"

namespace orvex::viewer {

namespace {

// What stands between the topic and the manual's name on a jump topic's line.
constexpr char kJumpMark[] = " is in the manual '";

}  // namespace

bool read_jump_topic(Engine& e, JumpTopic& out) {
    const PageState& p = e.g.viewer.page;
    if (p.line_count < 1 || p.line_count > 2 || p.link_count != 0) return false;
    // A line too long for the window is written as two: the topic, then the rest.
    char text[2 * kLineBufferSize];
    const uint16_t second = uint16_t(database::line_at(e, 0) + database::decode_page_line(e, database::line_at(e, 0), text));
    if (p.line_count == 2) {
        char rest[kLineBufferSize];
        database::decode_page_line(e, second, rest);
        const char* r = rest;
        while (*r == ' ') ++r;
        std::strcat(text, " ");
        std::strcat(text, r);
    }
    const char* topic = text;
    while (*topic == ' ') ++topic;
    const char* mark = std::strstr(topic, kJumpMark);
    if (!mark || mark == topic) return false;
    const char* manual = mark + sizeof kJumpMark - 1;
    const char* close = std::strrchr(manual, '\'');
    if (!close || close == manual) return false;
    // After the closing quote only the full stop and blanks.
    for (const char* q = close + 1; *q; ++q)
        if (*q != ' ' && !(*q == '.' && q == close + 1)) return false;
    const size_t topic_length = size_t(mark - topic), manual_length = size_t(close - manual);
    if (topic_length > database::kMaxLookupWord || manual_length >= sizeof out.manual) return false;
    std::memcpy(out.topic, topic, topic_length);
    out.topic[topic_length] = 0;
    std::memcpy(out.manual, manual, manual_length);
    out.manual[manual_length] = 0;
    return true;
}

int16_t manual_jump(Engine& e, const char* manual, char* topic) {
    const int found = find_manual(e, manual);
    if (found < 0) return 0;
    ViewerGlobals& v = e.g.viewer;
    const database::DatabaseState& db = e.g.database.db;
    if (uint16_t(found) != db.current_manual) {
        const uint16_t left = db.current_manual;
        const HistoryEntry below = v.history_depth ? v.history[v.history_depth - 1] : HistoryEntry{};
        if (!switch_manual(e, uint16_t(found))) return 0;
        Transition transition;
        std::memcpy(transition.bytes, below.transition, sizeof transition.bytes);
        history_push(e, kCommandReturnManual, 0, 0, transition);
        v.history[v.history_depth - 1].cursor = left;
        v.menu_selection = uint16_t(found + 1);
    }
    const database::IndexEntry entry = database::find_index_entry(e, topic);
    return entry.target ? entry.target : kMainMenuTopic;
}

int16_t return_from_jump(Engine& e) {
    ViewerGlobals& v = e.g.viewer;
    const uint16_t manual = v.history[v.history_depth].cursor;
    if (manual >= e.g.database.manual_count || !switch_manual(e, manual)) {
        open_manual(e, e.g.database.db.current_manual);
        v.restoring = 0;
        return kMainMenuTopic;
    }
    v.menu_selection = uint16_t(manual + 1);
    return go_back(e);
}

}  // namespace orvex::viewer
