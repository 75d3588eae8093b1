// Where the orvex program finds manuals on a Linux system when the user sets no HELPPATH: the user's
// own manual directory, the installation's data directory and the system's data directories, in
// that order, handed to the PC as its HELPPATH (the PC writes it in DOS form).
//
// A user's manuals live outside the build tree and outside the installation: every run copies the
// bundled manuals the user's manual directory lacks into it, so that "save setup" writes into the
// user's own files and never into installed ones. A newer bundled manual replaces the user's copy of
// the older one, with the colours the user saved in it; nothing else of the user's is written over.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/options.h"

namespace host {

// The manual directory name under a data directory ($XDG_DATA_HOME, each of $XDG_DATA_DIRS, PREFIX/share).
constexpr const char* kManualSubdirectory = "orvex/manuals";
// The library of manuals oximport makes from the machine's documentation, under $XDG_DATA_HOME.
constexpr const char* kLibrarySubdirectory = "orvex/library";

// The first line of what ORVEX.EXE prints when it finds no manual at all.
constexpr const char* kNoManualsMessage = "Can't find any hypertext database files.";
// What ORVEX.EXE prints when a manual it opens is not one it can read.
constexpr const char* kFormatMessage = "Orvex Engine: Data file format or other file error.";

struct ManualPlaces {
    // $XDG_DATA_HOME/orvex/manuals, or ~/.local/share/orvex/manuals; none without HOME or XDG_DATA_HOME.
    std::optional<std::string> user_dir;
    // $XDG_DATA_HOME/orvex/library (or under ~/.local/share), where oximport writes converted
    // manuals: searched after the user's own, so that the user's guide stays the first manual.
    std::optional<std::string> library_dir;
    // The manuals that came with this program: PREFIX/share/orvex/manuals beside PREFIX/bin/orvex, or
    // the build tree's manuals folder beside build/orvex; none when neither exists.
    std::optional<std::string> bundled_dir;
    // $XDG_DATA_DIRS/orvex/manuals for each absolute element (default /usr/local/share:/usr/share).
    std::vector<std::string> system_dirs;
};

// The places for a process with these environment variables whose executable is `program`
// (an absolute path, /proc/self/exe in the binary). Only the bundled directory is tested for
// existence; nothing is created.
ManualPlaces manual_places(const std::vector<std::pair<std::string, std::string>>& variables,
                           const std::string& program);

// The directories of installed manuals (the bundled and the system ones), which the PC protects so
// that no program in it writes them: a "save setup" into a manual found there beeps, whatever the
// host's permissions. A directory that is also the user's manual directory or library is not one.
std::vector<std::string> installed_manual_dirs(const ManualPlaces& places);

// The running executable's absolute path, or empty when the system does not say.
std::string program_path();

// When bundled manuals (*.OX) exist: when the user's manual directory does not exist yet, creates it
// with a copy of every one, made in a new directory beside it (NAME.new-PID) that is renamed into place,
// so that a directory that exists is complete. When it exists: copies in each bundled manual it lacks
// (DOS's names match without regard to case), and puts a bundled manual in place of the user's copy
// of an older one (the same manual name in its header, other contents) with the user's 20-byte setup
// record kept; a file that is not such a copy is left alone. Each file is written under a name of its
// own and renamed into place. What a copy killed half way left (NAME.new-PID of this user, whose
// process is gone) is removed first. Returns an error text (empty on success, and when there was
// nothing to do); a full disk is said as such.
std::string prepare_user_manuals(const ManualPlaces& places);

// The HELPPATH the host gives the PC when the user sets none: the existing directories of `places`
// in order (user's, library, bundled, system), each once, separated by ':'; empty when none exists.
std::string default_helppath(const ManualPlaces& places);

// The line printed on standard error after a run that found no manual: where the program looked and
// how to set HELPPATH. `helppath` is the host-form value the PC was given (empty: none).
std::string no_manuals_hint(const std::string& cwd, const std::string& helppath, const ManualPlaces& places);

// A HELPPATH the user set, as the PC is given it: in host form (directories separated by ':') each
// relative directory made absolute against `cwd`, empty elements left out, since the PC writes only
// absolute host directories in DOS form; a value in DOS form (a drive letter, a '\\' or a ';') as it
// stands.
std::string absolute_helppath(const std::string& value, const std::string& cwd);

// What the orvex binary does before it boots: when options.helppath_given is false, prepares the
// user's manuals and sets the PC's HELPPATH to default_helppath; otherwise makes the user's HELPPATH
// absolute (absolute_helppath). Returns the HELPPATH the PC gets (host form, as set; empty when
// none). Warnings go to `warnings`, one line each.
std::string apply_default_helppath(HostOptions& options, const ManualPlaces& places, std::vector<std::string>& warnings);

}  // namespace host
