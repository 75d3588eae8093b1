// The int 2Fh routine of the search service: the request read from the caller's memory, DOS paths
// found on the host through DOS's drives, the hits kept for function 02h.
#include "pc/search/service.h"

#include <algorithm>
#include <cstring>

#include "pc/cpu.h"
#include "pc/dos/dos.h"
#include "pc/dos/kernel.h"
#include "pc/interrupts.h"
#include "pc/machine.h"

namespace pc::search {

using namespace wire::search;

namespace {

// Where the routine stands: in the ROM segment, clear of the BIOS entry points.
constexpr FarAddress kRoutine{0xF000, 0xE100};

// Answers one multiplex function of int 2Fh by reading a request from the caller's memory, passing
// it to the host's Service and returning results in the caller's buffer and registers. A search
// fills the device's hit list and a hit call copies out one entry, so a caller searches first and
// then fetches by number. Installation hooks the vector and keeps the old one, to which calls for
// other functions are passed.
struct SearchDevice : Device {
    std::unique_ptr<Service> service;
    FarAddress previous;
    std::vector<Hit> hits;
};

// Gives an empty string both for a path with no entry and for one DOS rejects with an error, so
// one bad path does not stop the search.
std::string host_path_of(Machine& m, const std::string& dos_path) {
    try {
        const dos::HostLocation at = dos::dos_of(m).locate(dos_path);
        return at.entry ? at.host_path() : std::string();
    } catch (const dos::DosError&) {
        return {};
    }
}

void search(Machine& m, SearchDevice& d, Cpu& cpu) {
    Memory& mem = m.memory();
    const uint32_t block = linear(cpu.ds, cpu.si);
    SearchRequest r;
    mem.copy_out(block, &r, sizeof r);
    const std::string words = mem.read_string(linear(r.words_segment, r.words_offset), kMaxQuery);
    if (words.find_first_not_of(' ') == std::string::npos || r.manual_count > kMaxManuals) {
        // Dropping the old hits makes hit calls fail with kErrorNoSuchHit until the next good
        // search, rather than return results of an earlier one.
        d.hits.clear();
        cpu.ax = kErrorBadRequest;
        cpu.set_carry(true);
        return;
    }
    std::vector<std::string> manuals;
    for (uint16_t i = 0; i < r.manual_count; ++i) {
        // A table entry is a 4-byte far pointer: with the table at offset 0010h, entry 3 is read
        // at 001Ch.
        const FarAddress p = mem.read_far(linear(r.paths_segment, uint16_t(r.paths_offset + 4 * i)));
        manuals.push_back(host_path_of(m, mem.read_string(linear(p.segment, p.offset), kMaxPath)));
    }
    d.hits = d.service->search(manuals, words, r.max_hits);
    if (d.hits.size() > r.max_hits) d.hits.resize(r.max_hits);
    cpu.ax = uint16_t(d.hits.size());
    cpu.set_carry(false);
}

// Copies at most kHitText - 2 bytes over a zeroed field, so the last two bytes stay zero whatever
// the length.
void copy_text(char (&to)[kHitText], const std::string& from) {
    std::memset(to, 0, kHitText);
    std::memcpy(to, from.data(), std::min(from.size(), kHitText - 2));
}

void hit(Machine& m, SearchDevice& d, Cpu& cpu) {
    if (cpu.bx >= d.hits.size()) {
        cpu.ax = kErrorNoSuchHit;
        cpu.set_carry(true);
        return;
    }
    const Hit& h = d.hits[cpu.bx];
    HitRecord rec{};
    rec.manual = uint8_t(h.manual);
    rec.flags = uint8_t((h.on_name ? kHitOnName : 0) | (h.has_line ? kHitHasLine : 0));
    rec.topic = h.topic;
    rec.line = h.line;
    rec.column = h.column;
    rec.length = h.length;
    copy_text(rec.title, h.title);
    copy_text(rec.text, h.text);
    m.memory().copy_in(linear(cpu.es, cpu.di), &rec, sizeof rec);
    cpu.set_carry(false);
}

}  // namespace

void install(Machine& m, std::unique_ptr<Service> service) {
    SearchDevice& d = m.install<SearchDevice>();
    d.service = std::move(service);
    // Must be read before set_vector below; afterwards it would hold kRoutine, and passing a call
    // on would re-enter this routine.
    d.previous = m.vector(kIntMultiplex);
    m.add_routine(kRoutine, "search service int 2Fh", [](Machine& mm, Cpu& cpu) {
        SearchDevice& dev = mm.get<SearchDevice>();
        if (cpu.ah() != kMultiplexFunction) return mm.far_call(dev.previous, cpu);
        switch (cpu.al()) {
        case kPresence: cpu.set_al(kInstalled); break;  // 00h presence
        case kSearch: search(mm, dev, cpu); break;      // 01h search
        case kHit: hit(mm, dev, cpu); break;            // 02h hit
        default:
            cpu.ax = kErrorBadRequest;
            cpu.set_carry(true);
            break;
        }
    });
    m.set_vector(kIntMultiplex, kRoutine);
}

}  // namespace pc::search
