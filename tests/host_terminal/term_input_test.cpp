// The terminal's input decoder with the time handed in: the Escape wait, sequences split over reads,
// the overlong and malformed CSI sequences that must never reach libtermkey, and a paste longer than
// libtermkey's buffer.
#include "host/term_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint64_t kMs = 1'000'000;

// What a decoder gave, as key names ("?" for a key the PC has no name for) and mouse reports.
struct Decoded {
    std::vector<std::string> events;
    std::unique_ptr<host::TermInput> input = host::TermInput::open_abstract("xterm-256color", [this](const host::TermEvent& e) {
        if (e.kind == host::TermEvent::Kind::mouse) {
            events.push_back("mouse " + std::to_string(e.button) + " at " + std::to_string(e.column) + "," +
                             std::to_string(e.line));
            return;
        }
        events.push_back(host::pc_key_name(e.key).value_or("?"));
    });
};

using Names = std::vector<std::string>;

// A read (bytes fed, then decoded) or a decode alone at a time in milliseconds; what has come out by then.
struct Step {
    uint64_t at_ms;
    std::string bytes;
    Names out;  // every event so far
};

TEST(TermInput, TheEscapeWaitIsAFunctionOfTheBytesAndTheirTimes) {
    const struct {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"a lone Esc waits 25 ms, then is the Esc key",
         {{0, "\x1b", {}}, {24, "", {}}, {25, "", {"Esc"}}}},
        {"the rest of a sequence within the wait makes it a key",
         {{0, "\x1b", {}}, {10, "[", {}}, {20, "A", {"Up"}}}},
        {"the wait runs from the first byte held, not the last",
         {{0, "\x1b", {}}, {20, "[", {}}, {25, "", {"Alt-["}}}},
        {"the rest after the wait is typed keys",
         {{0, "\x1b", {}}, {30, "", {"Esc"}}, {31, "[A", {"Esc", "[", "A"}}}},
        {"an unfinished CSI goes on as typed",
         {{0, "\x1b[1;5", {}}, {25, "", {"Alt-[", "1", ";", "5"}}}},
        {"Alt-H needs no wait", {{0, "\x1bh", {"Alt-H"}}}},
        {"a finished sequence needs no wait", {{0, "x\x1b[1;5H", {"x", "Ctrl-Home"}}}},
        {"an SGR mouse press", {{0, "\x1b[<0;10;5M", {"mouse 1 at 10,5"}}}},
        {"an intermediate byte: dropped whole, also when left unfinished",
         {{0, "\x1b[2$", {}}, {25, "", {}}, {26, "k", {"k"}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Decoded d;
        ASSERT_NE(d.input, nullptr);
        for (const Step& s : c.steps) {
            if (!s.bytes.empty()) d.input->feed(s.bytes.data(), s.bytes.size());
            d.input->decode(s.at_ms * kMs);
            EXPECT_EQ(d.events, s.out) << "at " << s.at_ms << " ms";
        }
        EXPECT_FALSE(d.input->waiting());
    }
}

TEST(TermInput, TellsWhenTheWaitOfAHeldSequenceEnds) {
    Decoded d;
    EXPECT_FALSE(d.input->wait_ends().has_value());
    d.input->feed("\x1b", 1);
    d.input->decode(7 * kMs);
    EXPECT_TRUE(d.input->waiting());
    EXPECT_EQ(d.input->wait_ends(), 7 * kMs + host::kEscapeWaitNs);
    d.input->decode(20 * kMs);
    EXPECT_EQ(d.input->wait_ends(), 7 * kMs + host::kEscapeWaitNs);
    d.input->decode(32 * kMs);
    EXPECT_FALSE(d.input->wait_ends().has_value());
    EXPECT_EQ(d.events, Names{"Esc"});
}

// CSI sequences on which libtermkey 0.22 crashes or makes up a key: dropped up to their final byte,
// however they arrive, and what follows them is read as it was typed.
TEST(TermInput, OverlongAndKeylessCsiSequencesAreDroppedWhole) {
    const std::string ones(63, '1'), semicolons(63, ';'), long_run(5000, '1');
    const struct {
        const char* what;
        std::vector<std::string> reads;
        Names keys;
    } cases[] = {
        {"63 parameter bytes before u (a SIGSEGV in libtermkey)", {"\x1b[" + ones + "u", "x"}, {"x"}},
        {"63 semicolons before u: no key code", {"a\x1b[" + semicolons + "u", "b"}, {"a", "b"}},
        {"a private marker held past the old length limit", {"\x1b[?" + ones + "A", "x"}, {"x"}},
        {"a key code beyond Unicode (a SIGSEGV in libtermkey)", {"\x1b[11111111111111111111u", "y"}, {"y"}},
        {"the largest code point still passes", {"\x1b[1114111u\x1b[97;5u"}, {"?", "Ctrl-A"}},
        {"5000 parameter bytes over several reads", {"\x1b[", long_run.substr(0, 2500), long_run.substr(2500), "A", "z"}, {"z"}},
        {"62 parameter bytes are still a key", {"\x1b[" + std::string(59, '0') + "1;5H"}, {"Ctrl-Home"}},
        {"the 8-bit CSI too", {"\x9b" + ones + "u!"}, {"!"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Decoded d;
        uint64_t now = 0;
        for (const std::string& r : c.reads) {
            d.input->feed(r.data(), r.size());
            d.input->decode(now += kMs);
        }
        d.input->decode(now += host::kEscapeWaitNs);
        EXPECT_EQ(d.events, c.keys);
        EXPECT_FALSE(d.input->waiting());
    }
}

// An overlong sequence cut short by the escape wait is dropped, not handed over as typed keys.
TEST(TermInput, AnOverlongSequenceLeftOpenIsDroppedAtTheEndOfTheWait) {
    Decoded d;
    const std::string bytes = "\x1b[" + std::string(100, '1');
    d.input->feed(bytes.data(), bytes.size());
    d.input->decode(0);
    EXPECT_TRUE(d.input->waiting());
    d.input->decode(host::kEscapeWaitNs);
    EXPECT_TRUE(d.events.empty());
    d.input->feed("q", 1);
    d.input->decode(host::kEscapeWaitNs + kMs);
    EXPECT_EQ(d.events, Names{"q"});
}

// One read can hold more than libtermkey's buffer: every byte is decoded, in order.
TEST(TermInput, AReadLongerThanLibtermkeysBufferLosesNothing) {
    Decoded d;
    std::string text;
    for (int i = 0; i < 4000; ++i) text += char('a' + i % 26);
    d.input->feed(text.data(), text.size());
    d.input->decode(0);
    std::string got;
    for (const std::string& e : d.events) got += e;
    EXPECT_EQ(got, text);
}

// The typeahead typed in cooked mode: its line feeds are the Enter key; later ones are Ctrl-J.
TEST(TermInput, LineFeedsOfTheTypeaheadAreEnter) {
    Decoded d;
    d.input->set_typeahead(3);
    d.input->feed("a\nb\n", 4);
    d.input->decode(0);
    EXPECT_EQ(d.events, (Names{"a", "Enter", "b", "Ctrl-J"}));
}

}  // namespace
