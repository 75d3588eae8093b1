// The manual compiler's entry points: source text in, .OX database bytes out.
//
// compile_source is what oxc runs and what tests of other parts use to state their fixture databases
// in source form (docs/manual-format.md describes the language). It never throws and never stops at
// the first fault: every error and warning comes back with its source line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ox/manual.h"

namespace ox {

struct CompileOptions {
    std::string file_name = "manual.oxs";  // used in messages: "manual.oxs:12: ..."
    bool werror = false;                    // treat warnings as errors
};

// Figures about a compiled database, for oxc --stats.
struct CompileStats {
    size_t plain_text_bytes = 0;  // every title and text line, one byte per character plus a line end
    size_t file_bytes = 0;
    size_t header_bytes = 0;
    size_t largest_page_bytes = 0;
    size_t topics = 0;
    size_t dictionary_words = 0;
    bool wide = false;
};

struct CompileResult {
    std::vector<uint8_t> bytes;  // empty when there are errors
    std::vector<Diagnostic> diagnostics;
    CompileStats stats;
    std::string file_name;

    // True when a database was produced.
    bool ok() const { return !bytes.empty(); }
    // Every diagnostic as "file:line: message" (warnings as "file:line: warning: message"), one a line.
    std::string messages() const;
};

CompileResult compile_source(const std::string& text, const CompileOptions& options = {});

// Formats one diagnostic the way compile_source's messages() does.
std::string format_diagnostic(const std::string& file_name, const Diagnostic& d);

}  // namespace ox
