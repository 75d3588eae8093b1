// The engine's context and its data segment.
//
// Every global of the engine is a field of one DataSegment record that lies in the virtual PC's memory
// at the start of the program's data segment; each subsystem contributes one sub-record defined in its
// own header. Offsets that the engine stores (arena blocks, text pointers, buffers handed to DOS) are
// offsets in this segment. Engine operations take an Engine& that names the machine, the program's
// segments and the record; nothing of the engine lives in C++ globals, so two engines started one after
// the other have two data segments and share nothing.
//
// Segment layout, in order: the record (its default member initialisers are the initialised data, every
// other field is zeroed data; the start-up region inside it is arena A once the program is resident),
// the stack reserve at its end, then the main arena (arena B) up to the end of the segment, which is
// 64 KiB after its start or earlier when DOS has less memory to give.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>

#include "engine/database/database_globals.h"
#include "engine/mouse/mouse_globals.h"
#include "pc/machine.h"
#include "engine/resident/resident_globals.h"
#include "engine/screens/screens_globals.h"
#include "engine/services/services_globals.h"
#include "engine/startup/startup_globals.h"
#include "engine/video/video_globals.h"
#include "engine/viewer/viewer_globals.h"

namespace orvex {

constexpr uint16_t kStackSize = 1534;
constexpr uint32_t kMaxSegmentBytes = 0x10000;
constexpr uint16_t kMaxSegmentParagraphs = 0x1000;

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
static_assert(alignof(DataSegment) <= 4);
static_assert(sizeof(DataSegment) < kMaxSegmentBytes - 0x1000, "the data segment needs room for its heap");

constexpr uint16_t kStartupRegionStart = uint16_t(offsetof(DataSegment, startup_region));
constexpr uint16_t kStartupRegionEnd = uint16_t(kStartupRegionStart + startup::kStartupRegionSize);
constexpr uint16_t kStackTop = uint16_t((offsetof(DataSegment, stack) + kStackSize) & ~size_t(1));

// Paragraphs of the record and its stack, as the program image asks DOS for them.
constexpr uint16_t kDataImageParagraphs = uint16_t((sizeof(DataSegment) + 15) / 16);

struct Engine {
    pc::Machine& m;
    uint16_t psp;  // the program segment prefix
    uint16_t cs;   // the code segment: routines the engine registers stand at cs:offset
    uint16_t ds;   // the data segment
    DataSegment& g;

    Engine(pc::Machine& machine, uint16_t psp_segment, uint16_t code_segment, uint16_t data_segment)
        : m(machine), psp(psp_segment), cs(code_segment), ds(data_segment), g(record_at(machine, data_segment)) {}

    // The byte at `offset` of the data segment.
    uint8_t* at(uint16_t offset) const { return m.memory().data(pc::linear(ds, 0)) + offset; }
    char* text(uint16_t offset) const { return reinterpret_cast<char*>(at(offset)); }
    // The offset in the data segment of a byte of the record or of an arena block.
    uint16_t offset_of(const void* p) const {
        auto d = static_cast<const uint8_t*>(p) - at(0);
        assert(d >= 0 && d < ptrdiff_t(kMaxSegmentBytes));
        return uint16_t(d);
    }

    static DataSegment& record_at(pc::Machine& machine, uint16_t data_segment) {
        return *reinterpret_cast<DataSegment*>(machine.memory().data(pc::linear(data_segment, 0)));
    }
};

}  // namespace orvex
