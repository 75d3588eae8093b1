// Signals of the terminal front end, and the terminal modes found at the start that every way out
// gives back. Handlers only set the flags below and wake the front end's poll through a pipe; the
// front end acts on them at its next pass (term_loop.cpp). A signal that reports a crash restores the
// terminal in its handler, since the process will not get another chance.
#pragma once

#include <signal.h>
#include <termios.h>

#include <string>

namespace host {

// Set by the handlers, cleared by the front end.
extern volatile sig_atomic_t g_stop_signal;  // a signal that asks the run to end, or 0
extern volatile sig_atomic_t g_resized;      // SIGWINCH: the terminal's size may have changed
extern volatile sig_atomic_t g_suspend;      // SIGTSTP: give the terminal back, then stop
extern volatile sig_atomic_t g_continued;    // SIGCONT: the terminal's modes may be the shell's again

// The pipe the handlers write to. open_wake_pipe fails with `error` set; wake_fd is its reading end
// (-1 while closed); drain_wake_pipe empties it without blocking.
bool open_wake_pipe(std::string& error);
void close_wake_pipe();
int wake_fd();
void drain_wake_pipe();

// Every signal whose default action ends the process is caught (SIGKILL cannot be); a signal the
// parent had ignored (nohup) stays ignored. restore_signal_handlers puts back what was there.
void install_signal_handlers();
void restore_signal_handlers();

// Stops the process as SIGTSTP's default action would; returns once it is continued.
void stop_process();

// What a crash handler writes to the terminal before the process dies (the renderer's reset).
void set_emergency(const std::string& s);

// The terminal's modes as standard input had them at the start, kept for every way out: save_termios
// takes them once (false when standard input is no terminal); restore_termios puts them back.
bool save_termios();
const termios* saved_termios();
void restore_termios(int when);

// Keys typed until the terminal is taken are not echoed over what the shell showed: echo goes off
// first of all, before the machine is even made. The modes found are kept (save_termios).
void hold_typeahead();

}  // namespace host
