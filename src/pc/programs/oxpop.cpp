// OXPOP.COM: the command line into one multiplex call, its answer printed through DOS.
#include "pc/programs/oxpop.h"

#include <cstdio>
#include <string>
#include <vector>

#include "pc/bda.h"
#include "pc/dos/dos.h"
#include "pc/dos/structures.h"
#include "pc/interrupts.h"
#include "pc/machine.h"
#include "wire/multiplex.h"

namespace pc::programs {

namespace {

// Splits the command tail at blanks, turns it into one int 2Fh call to the resident engine, and
// reports the result as text and an exit code. The entry routine shrinks its memory block, reads
// the tail from the PSP and hands the words to OxPop::run. Strings and the request block sit at
// fixed offsets in the segment just past the PSP, since the engine is given addresses. The
// presence check comes before a request, and an accepted request is followed by a short wait
// before exit.
constexpr uint16_t kImageParagraphs = 0x0040;  // the PSP is not counted: its buffers up to kOutput + 100h
[[maybe_unused]] constexpr uint16_t kText = 0x0100, kManual = 0x0180, kTopic = 0x0200, kBlock = 0x0280, kOutput = 0x0300;
constexpr uint16_t kNameMax = 64;
constexpr uint8_t kDosWrite = 0x40, kDosExit = 0x4C, kDosResize = 0x4A;
constexpr uint16_t kStdout = 1;
constexpr uint16_t kWaitTicks = 3;  // a request is served at the first tick with DOS idle

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

// Blanks and tabs separate words and there is no quoting: "TOPIC  fopen " gives two words, while
// "TOPIC int 21h" gives three, which run answers with the usage text.
std::vector<std::string> words(const std::string& tail) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < tail.size()) {
        while (i < tail.size() && (tail[i] == ' ' || tail[i] == '\t')) ++i;
        size_t j = i;
        while (j < tail.size() && tail[j] != ' ' && tail[j] != '\t') ++j;
        // Trailing blanks leave i and j both at the end; without this test "CHECK " would yield an
        // empty second word and fail the argument count.
        if (j > i) out.push_back(tail.substr(i, j - i));
        i = j;
    }
    return out;
}

class OxPop {
public:
    OxPop(Machine& m, uint16_t psp) : m_(m), data_(uint16_t(psp + dos::kPspParagraphs)) {}

    int run(const std::vector<std::string>& args);

private:
    void print(const std::string& text) {
        // The buffer at kOutput is the last 100h bytes of the image, so longer text is cut here
        // instead of running past it.
        const std::string part = text.substr(0, 0x100);
        m_.memory().copy_in(linear(data_, kOutput), part.data(), uint32_t(part.size()));
        Cpu c;
        c.set_ah(kDosWrite);
        c.bx = kStdout;
        c.cx = uint16_t(part.size());
        c.ds = data_;
        c.dx = kOutput;
        m_.interrupt(kIntDos, c);
    }
    // Returns the registers as the handler left them, so the caller reads the answer from the
    // copy. DS and ES both name the data segment, so an offset from put can be passed in DX.
    Cpu multiplex(uint8_t al, uint16_t dx = 0) {
        Cpu c;
        c.set_ah(wire::multiplex::kFunction);
        c.set_al(al);
        c.ds = data_;
        c.es = data_;
        c.dx = dx;
        m_.interrupt(kIntMultiplex, c);
        return c;
    }
    // Cuts the string to 64 characters to stay inside the 80h bytes between buffers, and returns
    // the offset so that the call can stand as an operand.
    uint16_t put(uint16_t at, const std::string& s) {
        m_.memory().write_string(linear(data_, at), s.substr(0, kNameMax));
        return at;
    }
    // Counts timer ticks without calling DOS (a busy loop over the tick count, as a program that
    // computes), so that the engine serves the request at a tick while OXPOP's strings are in place.
    void wait_for_popup() {
        // The 16-bit difference survives a wrap of the count: from FFFEh to 0001h is 3, which ends
        // the wait.
        const uint16_t start = m_.peek16(kBdaSegment, bda::timer_ticks);
        while (uint16_t(m_.peek16(kBdaSegment, bda::timer_ticks) - start) < kWaitTicks) {
        }
    }
    int usage() {
        print("Usage: OXPOP CHECK | TOPIC name | NUMBER n | BLOCK manual topic mode | LOOKUP | RESUME\r\n"
              "  (BLOCK: - keeps the active manual, #n names a topic by number, - keeps the window mode)\r\n");
        return 1;
    }

    Machine& m_;
    uint16_t data_;
};

int OxPop::run(const std::vector<std::string>& args) {
    if (args.empty()) return usage();
    const std::string command = upper(args[0]);
    const Cpu presence = multiplex(wire::multiplex::kPresence);
    if (presence.ax != wire::multiplex::kPresent) {
        print("OXPOP: No Orvex Engine is resident (int 2Fh function EEh has no answer).\r\n");
        return 1;
    }
    char b[96];
    if (command == "CHECK" && args.size() == 1) {
        std::snprintf(b, sizeof b, "Orvex Engine is resident: keys %02Xh and %02Xh with shift state %02Xh.\r\n",
                      presence.bx & 0xFF, presence.cx & 0xFF, presence.dx & 0xFF);
        print(b);
        return 0;
    }
    Cpu answer;
    if (command == "TOPIC" && args.size() == 2) {
        answer = multiplex(wire::multiplex::kTopicName, put(kTopic, args[1]));
    } else if (command == "NUMBER" && args.size() == 2) {
        // The leading 0 gives stoul a digit to start on: "12" is read as 012, decimal 12, and
        // "abc" gives 0 rather than an exception.
        answer = multiplex(wire::multiplex::kTopicNumber, uint16_t(std::stoul("0" + args[1].substr(0, 5))));
    } else if (command == "BLOCK" && args.size() == 4) {
        Memory& mem = m_.memory();
        const uint32_t block = linear(data_, kBlock);
        // "BLOCK - #12 -" stores 0:0 for the manual, 0:0 for the topic name, 12 as the topic
        // number and FFFFh as the window mode.
        const bool keep_manual = args[1] == "-";
        mem.write_far(block + wire::multiplex::kBlockManual, keep_manual ? FarAddress{0, 0} : FarAddress{data_, put(kManual, args[1])});
        const bool by_number = args[2][0] == '#';
        mem.write_far(block + wire::multiplex::kBlockTopic, by_number ? FarAddress{0, 0} : FarAddress{data_, put(kTopic, args[2])});
        mem.write16(block + wire::multiplex::kBlockTopicNumber, by_number ? uint16_t(std::stoul("0" + args[2].substr(1, 5))) : 0);
        mem.write16(block + wire::multiplex::kBlockWindowMode, args[3] == "-" ? 0xFFFF : uint16_t(std::stoul("0" + args[3].substr(0, 5))));
        // The first kBlock is the function number, the second the block's offset 0280h in the data
        // segment.
        answer = multiplex(wire::multiplex::kBlock, kBlock);
    } else if (command == "LOOKUP" && args.size() == 1) {
        answer = multiplex(wire::multiplex::kLookup);
    } else if (command == "RESUME" && args.size() == 1) {
        answer = multiplex(wire::multiplex::kResume);
    } else {
        return usage();
    }
    if (answer.ax != 0) {
        std::snprintf(b, sizeof b, "OXPOP: The engine refused the request (AX=%04Xh).\r\n", answer.ax);
        print(b);
        return 1;
    }
    wait_for_popup();
    return 0;
}

void oxpop(Machine& m, Cpu& cpu) {
    const uint16_t psp = cpu.ds;
    Cpu r;
    r.set_ah(kDosResize);
    r.es = psp;
    r.bx = uint16_t(dos::kPspParagraphs + kImageParagraphs);
    m.interrupt(kIntDos, r);
    const uint8_t length = m.memory().read8(linear(psp, offsetof(dos::Psp, tail_length)));
    std::string tail(length, ' ');
    m.memory().copy_out(linear(psp, offsetof(dos::Psp, tail)), tail.data(), length);
    std::vector<std::string> args = words(tail);
    int code = 1;
    try {
        code = OxPop(m, psp).run(args);
    } catch (const std::invalid_argument&) {
        code = 1;
    } catch (const std::out_of_range&) {
        code = 1;
    }
    Cpu e;
    e.set_ah(kDosExit);
    e.set_al(uint8_t(code));
    m.interrupt(kIntDos, e);
}

}  // namespace

void register_oxpop(Machine& m) { dos::register_program(m, "OXPOP.COM", oxpop, kImageParagraphs); }

}  // namespace pc::programs
