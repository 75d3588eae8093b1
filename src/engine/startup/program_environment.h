// What ORVEX.EXE takes from its host besides the command line. (Its registration with the PC's DOS is
// engine/program.h, at the top of the engine, which hands the resident run modes down.)
#pragma once

namespace orvex {

// The PC environment variable through which the host's --lookup-all reaches the engine: with the value
// ALL (case aside) a look-up that the active manual cannot satisfy goes on to the other manuals.
inline constexpr const char* kLookupVariable = "ORVEX_LOOKUP";
inline constexpr const char* kLookupAllValue = "ALL";

// The PC environment variable through which the host's --search reaches the engine: its words are
// searched for at start-up and the viewer opens at the results page.
inline constexpr const char* kSearchVariable = "ORVEX_SEARCH";

// Where the user left off (startup/resume.h): ORVEX_STATE names the directory the place is kept in
// (the host's state directory, in DOS form), and ORVEX_RESUME=1 (the host's --resume) opens it.
inline constexpr const char* kStateVariable = "ORVEX_STATE";
inline constexpr const char* kResumeVariable = "ORVEX_RESUME";

}  // namespace orvex
