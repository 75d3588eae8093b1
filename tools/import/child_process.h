// Running the formatters as child processes under limits.
//
// A page from the man tree is outside input: roff is a programming language, and a page can loop
// for ever (".while") or print without end. Every formatter therefore runs in a process group of its
// own with a CPU-time and an address-space limit, its output is read under a wall-clock deadline and
// a size limit, and a child that passes one is killed with its whole group; the caller gets the
// reason. Programs are named by absolute path and started with no shell between, so that nothing in
// a file name or a page is ever read as a command.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace oximport {

struct ChildLimits {
    unsigned cpu_seconds = 30;           // each process
    size_t memory_bytes = size_t(1) << 30;  // each process's address space
    unsigned wall_seconds = 60;          // the whole pipeline
    size_t output_bytes = size_t(64) << 20;
};

struct ChildResult {
    bool ok = false;
    std::string output;
    std::string error;  // why it failed: "took longer than 60 s", "printed more than 64 MB", ...
};

// The absolute path of `program` on PATH, or "" when it is not there.
std::string find_program(const std::string& program);

// Runs the commands as a pipeline (the output of each the input of the next), the first reading
// `input` (or /dev/null when null), each with `environment` ("NAME=value" strings), standard error
// discarded. argv[0] of each command is an absolute path. ok when every process exited with status
// 0; `output` holds what the last printed either way.
ChildResult run_pipeline(const std::vector<std::vector<std::string>>& commands, const std::vector<std::string>& environment,
                         const std::string* input, const ChildLimits& limits);

}  // namespace oximport
