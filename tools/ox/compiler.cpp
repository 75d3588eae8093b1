// compile_source: parse, then write, with the diagnostics of both in line order.
#include "ox/compiler.h"

#include <algorithm>

#include "ox/source_parser.h"
#include "ox/writer.h"

namespace ox {

// Compiles source text in one pass: parse, write if the parse succeeded, then put the diagnostics
// in order. The parser and the writer share one diagnostics list, and a single error in it is
// enough to withhold the bytes. Whether a result is good is judged by its bytes alone, so each
// failure path must leave them empty.
std::string format_diagnostic(const std::string& file_name, const Diagnostic& d) {
    std::string s = file_name;
    if (d.line > 0) s += ":" + std::to_string(d.line);
    s += d.warning ? ": warning: " : ": ";
    return s + d.message;
}

std::string CompileResult::messages() const {
    std::string s;
    for (const Diagnostic& d : diagnostics) s += format_diagnostic(file_name, d) + "\n";
    return s;
}

CompileResult compile_source(const std::string& text, const CompileOptions& options) {
    CompileResult result;
    result.file_name = options.file_name;
    ParseResult parsed = parse_source(text);
    result.diagnostics = std::move(parsed.diagnostics);
    if (parsed.ok) {
        WriteStats ws;
        std::vector<uint8_t> bytes = write_database(parsed.manual, result.diagnostics, &ws);
        const bool has_error = std::any_of(result.diagnostics.begin(), result.diagnostics.end(),
                                           [](const Diagnostic& d) { return !d.warning; });
        if (!has_error) result.bytes = std::move(bytes);
        result.stats.file_bytes = result.bytes.size();
        result.stats.header_bytes = ws.header_bytes;
        result.stats.largest_page_bytes = ws.largest_page_bytes;
        result.stats.dictionary_words = ws.dictionary_words;
        result.stats.wide = ws.wide;
        result.stats.topics = parsed.manual.topics.size();
        for (const Page& p : parsed.manual.topics) {
            // The 1 stands for a line end: a 5-byte title and one 10-byte line count as 6 + 11 =
            // 17.
            result.stats.plain_text_bytes += p.title.size() + 1;
            for (const std::string& l : p.lines) result.stats.plain_text_bytes += l.size() + 1;
        }
    }
    std::stable_sort(result.diagnostics.begin(), result.diagnostics.end(),
                     [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
    // Runs after the writer, so that its warnings are promoted as well.
    if (options.werror) {
        for (Diagnostic& d : result.diagnostics)
            if (d.warning) {
                d.warning = false;
                d.message += " [--werror]";
                result.bytes.clear();
            }
    }
    // The size was recorded before werror could clear the bytes, so it is reset here.
    if (!result.ok()) result.stats.file_bytes = 0;
    return result;
}

}  // namespace ox
