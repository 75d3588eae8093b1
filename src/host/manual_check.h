// The host's account of a manual the engine would not use. The engine says only "Can't find any
// hypertext database files." when the one manual it was given is not one it can take, and only
// "Orvex Engine: Data file format or other file error." when a manual it opened is damaged; after such
// a run the host names the file on standard error, and why, in Linux terms.
#pragma once

#include <string>
#include <vector>

namespace host {

// Why the manual search passes over the file at `path`: judged on the first 8,096 bytes and the
// file's size with the engine's own header check, as the search judges every file it finds. Empty
// when the search would take the file.
std::string passed_over_because(const std::string& path);

// What is damaged in the manual at `path`, read whole and checked page by page; empty when nothing
// is found to be wrong (or the file cannot be read).
std::string damage_in(const std::string& path);

// At most this many files are named after a run that found no manual; a last line counts the rest.
constexpr size_t kMostNamedRefusals = 8;

// The lines for standard error after a run that found no manual: one for each of `files` that the
// search passes over, "orvex: PATH was passed over: WHY".
std::vector<std::string> passed_over_lines(const std::vector<std::string>& files);

// The line for standard error after the engine showed the format message while `path` was open:
// "orvex: PATH cannot be used: WHY" (that a page could not be read, when the host finds nothing more).
std::string damaged_line(const std::string& path);

}  // namespace host
