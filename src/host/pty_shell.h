// LINUX.COM, the pty shell: a program of the PC that runs the user's Linux shell in a
// pseudo-terminal and shows it in the PC's text screen.
//
// DOS starts it like any program (load-and-execute, so it is the interrupted program of every
// pop-up and COMSPEC can name it). Its command tail is a command interpreter's: one blank for an
// interactive shell ($SHELL of the PC's host environment, else /bin/sh), or "/c COMMAND ..." to run
// one command through that shell; its exit code is the child's. Output is decoded by libvterm into
// video memory; keys are read through int 16h, so a resident program sees every keystroke first.
#pragma once

#include <string>

namespace pc {
class Machine;
}

namespace host {

// The program's file name, and the COMSPEC that names it on any drive.
constexpr const char* kPtyShellName = "LINUX.COM";
constexpr const char* kPtyShellComspec = "C:\\LINUX.COM";

// The variable through which the child learns where the running engine takes requests.
constexpr const char* kSocketVariable = "ORVEX_SOCKET";

// Registers LINUX.COM with the machine's DOS.
void register_pty_shell(pc::Machine& m);

}  // namespace host
