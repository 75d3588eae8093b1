// The resident engine's multiplex interface (int 2Fh, AH = EEh) as every side speaks it: the engine's
// kernel that answers it, and the programs of the PC that call it (OXPOP.COM, LINUX.COM).
//
// AL 00h is the presence check (AX = 00FFh, BX/CX/DX the trigger keys); 01h-05h ask for a pop-up
// (AX = 0: taken, the pop-up follows at the next safe moment). 06h is this system's addition: the
// caller names a far routine (DS:DX, 0:0 for none) to which the pop-up of its next request reports
// what became of it, so that a requester can tell its user whether the page could be shown. The
// engine calls the routine once, far, with AX = one of the outcomes below, as soon as it knows
// (before it draws anything); a request whose outcome is a name or number that matches nothing then
// shows nothing at all, since the requester says why. Every other AL answers AX = 0001h.
#pragma once

#include <cstdint>

namespace pc::engine_multiplex {

constexpr uint8_t kInterrupt = 0x2F;
constexpr uint8_t kFunction = 0xEE;

constexpr uint8_t kPresence = 0x00, kTopicName = 0x01, kTopicNumber = 0x02, kBlock = 0x03;
constexpr uint8_t kLookup = 0x04, kResume = 0x05, kReportTo = 0x06;

constexpr uint16_t kPresent = 0x00FF;  // the presence check's AX
constexpr uint16_t kTaken = 0x0000;    // a request's (and kReportTo's) AX
constexpr uint16_t kUnknown = 0x0001;  // any other AL

// What the report routine receives in AX.
constexpr uint16_t kShown = 0;          // the page is on the screen
constexpr uint16_t kNoManual = 1;       // no manual found has that name or file name
constexpr uint16_t kNoTopic = 2;        // the topic name matches no index entry
constexpr uint16_t kNotATopic = 3;      // the topic number is no topic of the manual
constexpr uint16_t kCannotPopUp = 4;    // the pop-up could not be made (video mode, memory, the file)

}  // namespace pc::engine_multiplex
