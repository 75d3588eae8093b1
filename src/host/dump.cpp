// Screen, attribute and state dumps. Cells are read from the active page of the mode's video memory;
// nothing here keeps a copy of the screen.
#include "host/dump.h"

#include <cstdio>

#include "pc/cp437.h"

namespace host {

namespace {

// Gives character and attribute in one word, the character in the low byte. Outside text mode
// video memory is not read: the fixed 0700h makes attrs_dump write 07 for each cell.
uint16_t cell_at(const pc::Memory& memory, const pc::bios::VideoState& v, int row, int column) {
    if (!v.text) return 0x0700;
    // A cell takes two bytes, so row 1, column 2 of an 80-column screen lies (80 + 2) * 2 = 164
    // bytes into the page. The cast in the read below wraps the offset within the 64 KiB segment.
    uint32_t offset = v.page_offset + uint32_t(row * v.columns + column) * 2;
    return memory.read16(pc::linear(v.segment, uint16_t(offset)));
}

const char* adapter_name(pc::Adapter a) {
    switch (a) {
    case pc::Adapter::mda: return "mda";
    case pc::Adapter::cga: return "cga";
    case pc::Adapter::ega: return "ega";
    case pc::Adapter::vga: return "vga";
    }
    // Reached only by a value outside the enumerators; the switch has no default.
    return "vga";
}

std::string json_string(const std::string& s) {
    std::string out = "\"";
    // The bytes are taken as unsigned so that 80h-FFh pass the range test below; as signed chars
    // they would be negative and count as controls.
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c >= 0x80) {
            // Names from the PC are code page 437: written as their Unicode glyphs, controls escaped.
            if (c < 0x20) {
                char b[8];
                std::snprintf(b, sizeof b, "\\u%04x", c);
                out += b;
            } else {
                pc::cp437::append_utf8(out, pc::cp437::to_unicode(c));
            }
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

}  // namespace

std::string screen_dump(const pc::Memory& memory, const pc::bios::VideoState& v) {
    std::string out;
    for (int row = 0; row < v.rows; ++row) {
        for (int column = 0; column < v.columns; ++column) {
            uint8_t ch = uint8_t(cell_at(memory, v, row, column));
            // A 00h cell still gives one blank, so the columns after it stay in place.
            if (!v.text || ch == 0)
                out += ' ';
            else
                pc::cp437::append_utf8(out, pc::cp437::to_unicode(ch));
        }
        out += '\n';
    }
    return out;
}

std::string attrs_dump(const pc::Memory& memory, const pc::bios::VideoState& v) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (int row = 0; row < v.rows; ++row) {
        for (int column = 0; column < v.columns; ++column) {
            uint8_t attr = uint8_t(cell_at(memory, v, row, column) >> 8);
            // High digit first: attribute 1Fh comes out as "1F".
            out += kHex[attr >> 4];
            out += kHex[attr & 15];
        }
        out += '\n';
    }
    return out;
}

std::string state_json(const pc::bios::VideoState& v, const RunOutcome& outcome,
                       const std::vector<pc::dos::ResidentProgram>& resident) {
    std::string j = "{\n";
    // The value goes in as it stands, so text must arrive already quoted and escaped. Only the
    // final field may pass `last`, since JSON allows no comma before the closing brace.
    auto field = [&j](const char* name, const std::string& value, bool last = false) {
        j += "  \"";
        j += name;
        j += "\": " + value + (last ? "\n" : ",\n");
    };
    // A run without an exit code gives null, which keeps it apart from exit code 0.
    field("exit_code", outcome.exit_code ? std::to_string(*outcome.exit_code) : "null");
    field("input_ran_out", outcome.input_ran_out ? "true" : "false");
    field("fault", outcome.fault ? json_string(*outcome.fault) : "null");
    field("cursor_row", std::to_string(v.cursor_row));
    field("cursor_column", std::to_string(v.cursor_column));
    // The start line is the high byte and the end line the low one: 0607h gives start 6, end 7.
    field("cursor_shape", "{\"start\": " + std::to_string(v.cursor_shape >> 8) +
                              ", \"end\": " + std::to_string(v.cursor_shape & 0xFF) + "}");
    field("cursor_visible", v.cursor_visible ? "true" : "false");
    field("border", std::to_string(v.border));
    field("video_mode", std::to_string(v.mode));
    field("rows", std::to_string(v.rows));
    field("columns", std::to_string(v.columns));
    field("adapter", std::string("\"") + adapter_name(v.adapter) + "\"");
    std::string list = "[";
    for (size_t i = 0; i < resident.size(); ++i) {
        const pc::dos::ResidentProgram& r = resident[i];
        // The separator goes before each entry except the first, so an empty list stays "[]".
        list += i ? ", " : "";
        list += "{\"name\": " + json_string(r.name) + ", \"psp\": " + std::to_string(r.psp) +
                ", \"paragraphs\": " + std::to_string(r.paragraphs) + "}";
    }
    field("resident", list + "]", true);
    return j + "}\n";
}

}  // namespace host
