// What every fuzz harness is made of: one entry point per harness, written once and built two ways.
//
// With ORVEX_FUZZ (clang, -fsanitize=fuzzer,address,undefined) each harness file is its own libFuzzer
// program and FUZZ_HARNESS(name) defines LLVMFuzzerTestOneInput. Without it every harness is compiled
// into the one replay program (replay_main.cpp), which looks a harness up by name and runs it on each
// file of fuzz/corpus/<name>/. The harness body is the same code in both.
//
// A harness states what must hold for any input with fuzz_require: a broken contract (a result out of
// its documented range, a read past a buffer that a canary shows) aborts with a message, so libFuzzer
// records the input as a crash and the replay test fails on it, with or without a sanitizer.
//
// A campaign can go on past a fault that is already filed: contracts whose message contains one of
// the '|'-separated texts of the environment variable ORVEX_FUZZ_KNOWN are reported once and then
// let pass. The replay test does not set it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

using HarnessFn = int (*)(const uint8_t* data, size_t size);

// Adds a harness to the replay program's table; returns true so that it can initialise a static.
bool register_harness(const char* name, HarnessFn fn);

[[noreturn]] inline void fail(const char* file, int line, const std::string& what) {
    std::fprintf(stderr, "%s:%d: fuzz contract broken: %s\n", file, line, what.c_str());
    std::fflush(stderr);
    std::abort();
}

// True when `what` is a contract that ORVEX_FUZZ_KNOWN lets pass (reported on its first breach).
bool known(const std::string& what);

}  // namespace fuzz

#define fuzz_require(cond, what)                                    \
    do {                                                            \
        if (!(cond) && !::fuzz::known(what))                        \
            ::fuzz::fail(__FILE__, __LINE__, (what));                \
    } while (0)

#ifdef ORVEX_FUZZ
#define FUZZ_HARNESS(name)                                                          \
    static int fuzz_harness_##name(const uint8_t* data, size_t size);               \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {       \
        return fuzz_harness_##name(data, size);                                     \
    }                                                                               \
    static int fuzz_harness_##name(const uint8_t* data, size_t size)
#else
#define FUZZ_HARNESS(name)                                                                        \
    static int fuzz_harness_##name(const uint8_t* data, size_t size);                             \
    [[maybe_unused]] static const bool fuzz_registered_##name =                                   \
        ::fuzz::register_harness(#name, fuzz_harness_##name);                                     \
    static int fuzz_harness_##name(const uint8_t* data, size_t size)
#endif
