// The resident engine's multiplex interface (int 2Fh, AH = EEh) as every side speaks it: the engine's
// kernel that answers it (engine/resident/kernel.cpp, session.cpp), a second start that asks whether
// a copy is resident (engine/services/dos_calls.cpp), and the programs that call it (OXPOP.COM in
// pc/programs, LINUX.COM for `orvex --request` in host/pty_shell.cpp). Header-only; it includes
// nothing of the project, so that the PC's programs, the engine and the host can all include it.
//
// AL 00h is the presence check (AX = 00FFh, BX/CX/DX the trigger keys); 01h-05h ask for a pop-up
// (AX = 0: taken, the pop-up follows at the next safe moment). 06h is this system's addition: the
// caller names a far routine (DS:DX, 0:0 for none) to which the pop-up of its next request reports
// what became of it, so that a requester can tell its user whether the page could be shown. The
// engine calls the routine once, far, with AX = one of the outcomes below, as soon as it knows
// (before it draws anything); a request whose outcome is a name or number that matches nothing then
// shows nothing at all, since the requester says why. Every other AL answers AX = 0001h.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wire::multiplex {

constexpr uint8_t kFunction = 0xEE;  // AH of every call

// AL.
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

// The parameter block of kBlock, at DS:DX in the caller's memory.
struct PopupRequestBlock {
    uint16_t manual_offset;   // the manual's database file name (NUL-terminated, at most 64 taken)
    uint16_t manual_segment;  // 0:0 keeps the active manual
    uint16_t topic_offset;    // a topic name (NUL-terminated, at most 32 taken)
    uint16_t topic_segment;   // 0:0 uses topic_number
    uint16_t topic_number;
    uint16_t window_mode;     // 0, 1 or 2 applies; greater leaves the window mode as it is
};
static_assert(sizeof(PopupRequestBlock) == 12);

// Where a caller writes each field: a far pointer is its offset word, then its segment word.
constexpr uint32_t kBlockManual = offsetof(PopupRequestBlock, manual_offset);
constexpr uint32_t kBlockTopic = offsetof(PopupRequestBlock, topic_offset);
constexpr uint32_t kBlockTopicNumber = offsetof(PopupRequestBlock, topic_number);
constexpr uint32_t kBlockWindowMode = offsetof(PopupRequestBlock, window_mode);
static_assert(kBlockManual == 0 && kBlockTopic == 4 && kBlockTopicNumber == 8 && kBlockWindowMode == 10);

}  // namespace wire::multiplex
