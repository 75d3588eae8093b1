// The whole engine: its data segment's record, assembled from the layers' records, and the Engine
// that reaches all of them.
//
// Every global of the engine is a field of one DataSegment record that lies in the virtual PC's memory
// at the start of the program's data segment; each layer contributes one sub-record defined in its
// own header. Offsets that the engine stores (arena blocks, text pointers, buffers handed to DOS) are
// offsets in this segment. Nothing of the engine lives in C++ globals, so two engines started one
// after the other have two data segments and share nothing.
//
// Each layer's operations take that layer's Engine (services::Engine up to resident::Engine; see
// services/services_engine.h), which reaches the layer's own record and those below it. This Engine
// is the top: it knows the whole record, builds every layer's view of it and converts to each.
//
// Segment layout, in order: the record (its default member initialisers are the initialised data, every
// other field is zeroed data; the start-up region inside it is arena A once the program is resident),
// the stack reserve at its end, then the main arena (arena B) up to the end of the segment, which is
// 64 KiB after its start or earlier when DOS has less memory to give.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/database/database_globals.h"
#include "engine/mouse/mouse_globals.h"
#include "engine/resident/resident_globals.h"
#include "engine/screens/screens_globals.h"
#include "engine/resident/resident_engine.h"
#include "engine/services/services_engine.h"
#include "engine/startup/startup_globals.h"
#include "engine/video/video_globals.h"
#include "engine/viewer/viewer_globals.h"
#include "pc/machine.h"

namespace orvex {

constexpr uint16_t kStackSize = 1534;

struct DataSegment {
    services::ServicesGlobals services;
    startup::StartupRegion startup_region;
    startup::StartupGlobals startup;
    database::DatabaseGlobals database;
    video::VideoGlobals video;
    viewer::ViewerGlobals viewer;
    screens::ScreensGlobals screens;
    mouse::MouseGlobals mouse;
    resident::ResidentGlobals resident;
    uint8_t stack[kStackSize];  // the stack reserve; its end, made even, is where arena B starts
};

// The record must be laid over memory byte for byte and be addressable at a paragraph boundary.
static_assert(std::is_standard_layout_v<DataSegment>);
static_assert(alignof(DataSegment) <= 4);
static_assert(sizeof(DataSegment) < kMaxSegmentBytes - 0x1000, "the data segment needs room for its heap");

namespace layout {
// The sub-records lie one after the other in the order above, each at the first offset its alignment
// allows after the one before, with the stack reserve last and nothing after it but tail padding.
template <class Next>
constexpr size_t after(size_t offset, size_t size) {
    return (offset + size + alignof(Next) - 1) / alignof(Next) * alignof(Next);
}
#define ORVEX_FOLLOWS(next, previous)                                                                        \
    static_assert(offsetof(DataSegment, next) ==                                                             \
                  after<decltype(DataSegment::next)>(offsetof(DataSegment, previous), sizeof(DataSegment::previous)))
static_assert(offsetof(DataSegment, services) == 0);
ORVEX_FOLLOWS(startup_region, services);
ORVEX_FOLLOWS(startup, startup_region);
ORVEX_FOLLOWS(database, startup);
ORVEX_FOLLOWS(video, database);
ORVEX_FOLLOWS(viewer, video);
ORVEX_FOLLOWS(screens, viewer);
ORVEX_FOLLOWS(mouse, screens);
ORVEX_FOLLOWS(resident, mouse);
ORVEX_FOLLOWS(stack, resident);
#undef ORVEX_FOLLOWS
static_assert(sizeof(DataSegment) - (offsetof(DataSegment, stack) + kStackSize) < alignof(DataSegment));
}  // namespace layout

constexpr uint16_t kStartupRegionStart = uint16_t(offsetof(DataSegment, startup_region));
constexpr uint16_t kStartupRegionEnd = uint16_t(kStartupRegionStart + startup::kStartupRegionSize);
constexpr uint16_t kStackTop = uint16_t((offsetof(DataSegment, stack) + kStackSize) & ~size_t(1));
static_assert(sizeof(startup::StartupRegion) == startup::kStartupRegionSize);

// Paragraphs of the record and its stack, as the program image asks DOS for them.
constexpr uint16_t kDataImageParagraphs = uint16_t((sizeof(DataSegment) + 15) / 16);

constexpr services::SegmentLayout kSegmentLayout{kStartupRegionStart, kStartupRegionEnd, kStackTop,
                                                 kDataImageParagraphs};

struct Engine : resident::Engine {
    DataSegment& g;  // the whole record; each layer's Engine has its own `g` with what it may reach

    Engine(pc::Machine& machine, uint16_t psp_segment, uint16_t code_segment, uint16_t data_segment)
        : resident::Engine(layers(machine, psp_segment, code_segment, data_segment, record_at(machine, data_segment))),
          g(record_at(machine, data_segment)) {}

    static DataSegment& record_at(pc::Machine& machine, uint16_t data_segment) {
        return *reinterpret_cast<DataSegment*>(machine.memory().data(pc::linear(data_segment, 0)));
    }

private:
    // Each layer's Engine over the record: its own and the lower layers' records, and the fields of
    // higher layers it is lent.
    static resident::Engine layers(pc::Machine& m, uint16_t psp, uint16_t cs, uint16_t ds, DataSegment& d) {
        const services::Engine s{m, psp, cs, ds, kSegmentLayout, {d.services}};
        const video::Engine v{s, {s.g, d.video}, d.database.colours, d.mouse.state.mouse_present};
        const mouse::Engine mo{v, {v.g, d.mouse}};
        const database::Engine db{mo, {mo.g, d.database}, d.viewer.page, d.viewer.window.text_rows,
                                  d.startup.options.lookup_word};
        const viewer::Engine vi{db,
                                {db.g, d.viewer},
                                {d.startup.options.stay_resident, d.startup.options.shell_mode,
                                 d.startup.options.exit_after_lookup},
                                d.screens.print_line,
                                d.screens.print_byte};
        const screens::Engine sc{vi,
                                 {vi.g, d.screens},
                                 {d.resident.state.prev_break, d.resident.state.prev_critical,
                                  d.resident.state.critical_routine},
                                 d.startup.dos_version,
                                 d.startup.startup_screen};
        const startup::Engine st{sc, {sc.g, d.startup_region, d.startup}};
        return resident::Engine{st, {st.g, d.resident}};
    }
};

}  // namespace orvex
