// The .OX database format's stored values, as the engine reads them (engine/database) and the tool
// chain writes and reads them (tools/ox): the header's format and end-mark bytes, the setup record's
// bits, the page kinds, the codes of a stored line, the link targets that are commands, and the
// limits both sides hold a manual to. Header-only; it includes nothing of the project.
#pragma once

#include <cstdint>

namespace wire::ox {

// The header: leading text up to the end mark, then the format byte.
constexpr uint8_t kEndMark = 0x1A;
constexpr uint16_t kMaxLeadingText = 512;  // the end mark stands at offset 512 or less
constexpr uint8_t kFormatNarrow = 0xFB;
constexpr uint8_t kFormatWide = 0xFC;
constexpr uint8_t kFormatNarrowAlt = 0xFD;  // read exactly like kFormatNarrow
constexpr uint16_t kMaxNameLength = 49;     // the manual's name, without its NUL
constexpr uint16_t kMaxDictionaryWords = 255;

// The 20-byte setup record: two colour sets of eight bytes, then the option, printer and manual flags.
constexpr uint16_t kSetupRecordSize = 20;
constexpr uint8_t kOptionSnow = 0x01;
constexpr uint8_t kOptionComposite = 0x02;
constexpr uint8_t kOptionNoZoom = 0x04;
constexpr uint8_t kPrinterFilterOn = 0x01;     // printer output through the ASCII filter
constexpr uint8_t kFlagPlainWait = 0x01;       // the title screen waits without the marching frame
constexpr uint8_t kFlagNoEngineLines = 0x02;   // the title screen leaves out the engine's lines
constexpr uint8_t kFlagShowLeading = 0x04;     // the about box shows the leading text

// The first byte of a page record.
constexpr uint8_t kPageKindPlain = 0xFF;    // no hilite table
constexpr uint8_t kPageKindHilites = 0xFE;  // a hilite table follows the link table

// Link records: narrow (column, line, width, target byte) or wide (a target word).
constexpr uint8_t kNarrowLinkSize = 4, kWideLinkSize = 5;
constexpr uint8_t kNarrowCommandBase = 252;  // narrow targets 252-255 are the commands -4 to -1
// Bytes 1 and 2: the line's low eight bits, then its high two bits above the width W (the link
// covers W + 1 text positions).
constexpr unsigned kLinkLineHighShift = 6;
constexpr uint8_t kLinkWidthMask = 0x3F;
constexpr uint16_t kMaxLinkLine = 1023;

// The codes of a stored line.
constexpr uint8_t kCodeEnd = 0x00;
constexpr uint8_t kCodeRun = 0x01;
constexpr uint8_t kCodeWord = 0x02;
constexpr uint8_t kCodeWordSpace = 0x03;
constexpr uint8_t kCodeCapWord = 0x04;
constexpr uint8_t kCodeCapWordSpace = 0x05;
constexpr uint8_t kCodeEscape = 0xFF;

// Link targets below 0: the viewer's commands.
constexpr int16_t kCommandExit = -1;       // end the viewer
constexpr int16_t kCommandBack = -2;       // go back one page
constexpr int16_t kCommandPrevious = -3;   // previous sequential page
constexpr int16_t kCommandNext = -4;       // next sequential page
constexpr int16_t kCommandFunctions = -5;  // the function menu
constexpr int16_t kCommandLeave = -6;      // end the viewer leaving the page on the screen
constexpr int16_t kCommandManuals = -7;    // the Manual Selection Menu
constexpr int16_t kCommandOptions = -8;    // the option menu

// How much of a file discovery reads to tell a database: its header must fit.
constexpr uint16_t kProbeBytes = 8096;

}  // namespace wire::ox
