// The virtual PC: memory, routines at far addresses, the interrupt vector table, I/O ports, the
// interrupt controller, the timer, the keyboard controller and the mouse hardware, and the clock.
//
// There is no instruction set. Code is C++ routines registered at far addresses; `int n` reads vector n
// from the table at 0000:0000 and calls the routine registered at that address; a far call to a saved
// address chains. Hardware events (timer ticks, scan codes, mouse reports) wait in the machine with
// their time and are delivered as interrupts at the next platform access while interrupts are enabled.
// Every platform access costs a little virtual time (kAccessCost), so a busy loop measures time.
//
// The machine is cooperative: a program loop that waits for something an interrupt changes must pass
// through idle() (a poll that costs time) or halt() (wait for the next interrupt) each time round.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

#include "pc/config.h"
#include "pc/cpu.h"
#include "pc/memory.h"

namespace pc {

class Machine;
using Routine = std::function<void(Machine&, Cpu&)>;

// A program reached something the virtual PC does not provide (a vector pointing at nothing, an
// unknown service). Tests fail on it; the host ends the run with the message.
class MachineFault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Thrown by a headless host from an input point when its script is spent and the program waits for
// input. It unwinds everything back to the host, which dumps the screen at that moment.
struct InputExhausted {};

// Virtual time, in nanoseconds.
constexpr uint64_t kNanosPerMs = 1'000'000;
constexpr uint64_t kNanosPerSecond = 1'000'000'000;
constexpr uint64_t kTickPeriod = 54'925'494;  // 65536 / 1.193182 MHz
constexpr uint64_t kAccessCost = 2'000;       // one memory or port access, or one idle poll
constexpr uint64_t kInterruptCost = 10'000;   // one software interrupt

// The ports of the two 8259s and the keyboard controller, the 8259's end-of-interrupt command, and
// the mouse's IRQ line: shared by the machine, the BIOS and the mouse driver.
constexpr uint16_t kPicMasterCommand = 0x20, kPicMasterData = 0x21;
constexpr uint16_t kPicSlaveCommand = 0xA0, kPicSlaveData = 0xA1;
constexpr uint16_t kKbcData = 0x60, kPortB = 0x61, kKbcStatus = 0x64;
constexpr uint8_t kNonSpecificEoi = 0x20;
constexpr int kMouseIrq = 12;

enum class InputPoint {
    poll,  // the program looks for input and goes on (int 16h 01h, an idle poll)
    halt,  // the program waits: nothing happens until the next interrupt
};

// What the machine asks of the front end that feeds it. All methods have harmless defaults.
class HostPort {
public:
    virtual ~HostPort() = default;
    // The program polls or waits for input. A host may queue events here (the headless script does)
    // or throw InputExhausted.
    virtual void input_point(Machine&, InputPoint) {}
    // Nothing can happen before virtual time `deadline`. An interactive host sleeps on its input until
    // real time reaches the deadline or input arrives, queues what arrived, and returns the virtual
    // time it woke at; a headless host returns the deadline.
    virtual uint64_t wait_until(Machine&, uint64_t deadline) { return deadline; }
    // A character DOS wrote to the console (standard output or standard error), code page 437.
    virtual void console_output(Machine&, uint8_t) {}
    // The BIOS sounded the bell.
    virtual void bell(Machine&) {}
    // A program used the printer (LPT1, PRN) of a PC that has none: no printer file was given.
    virtual void no_printer(Machine&) {}
    // Rows of text a program scrolled off the top of the screen, oldest first, before the screen it
    // scrolled is in video memory: `rows` rows of `columns` cells, each a character (code page 437)
    // and an attribute as video memory holds them. A host that keeps a history of what scrolled
    // away (a terminal's scrollback) adds them to it.
    virtual void scrolled_off(Machine&, const uint8_t* /*cells*/, int /*rows*/, int /*columns*/) {}
};

// Component of the machine that keeps C++ state beside memory (the BIOS, DOS, the mouse driver).
class Device {
public:
    virtual ~Device() = default;
};

class Machine {
public:
    explicit Machine(MachineConfig config = {});
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // Power-on: BIOS, DOS and (when configured) the mouse driver are installed (pc/boot.cpp).
    // A bare Machine without boot() has memory, an empty vector table and the hardware only.
    void boot();

    const MachineConfig& config() const { return config_; }
    MachineConfig& config() { return config_; }
    Memory& memory() { return memory_; }
    const Memory& memory() const { return memory_; }

    // --- routines and vectors
    // Registers `routine` at far address `at`; replaces what was there.
    FarAddress add_routine(FarAddress at, std::string name, Routine routine);
    void remove_routine(FarAddress at);
    bool has_routine(FarAddress at) const { return routines_.count(at.as_dword()) != 0; }
    std::string routine_name(FarAddress at) const;
    // A far call to `target`; a target with no routine is a machine fault.
    void far_call(FarAddress target, Cpu& cpu);
    FarAddress vector(uint8_t n) const { return memory_.read_far(uint32_t(n) * 4); }
    void set_vector(uint8_t n, FarAddress a) { memory_.write_far(uint32_t(n) * 4, a); }
    // Software interrupt `int n`: interrupts are disabled while the routine runs and the flag is put
    // back when it returns, as IRET does; result flags (carry, zero) are what the routine left in cpu.
    void interrupt(uint8_t n, Cpu& cpu);

    // One activation of an interrupt routine: a software `int n` (irq < 0) or a hardware interrupt
    // delivered for line `irq`, with the interrupt flag and the in-service bits found at its entry.
    // An activation left by an unwind (a program's end, a pop-up left from any depth, a host stop)
    // puts both back. A hardware activation that returns, or is unwound, while its line is still in
    // service is a machine fault naming the vector: on a PC that line would stay blocked for good.
    struct InterruptFrame {
        uint8_t vector = 0;
        int irq = -1;
        bool interrupts_at_entry = false;
        uint16_t in_service_at_entry = 0;
    };
    // The activations now running, outermost first.
    const std::vector<InterruptFrame>& interrupt_frames() const { return frames_; }

    // --- interrupt flag
    bool interrupts_enabled() const { return if_; }
    void sti();  // may deliver pending hardware interrupts at once
    void cli() { if_ = false; }

    // --- ports
    uint8_t in8(uint16_t port);
    void out8(uint16_t port, uint8_t value);
    using PortRead = std::function<uint8_t(Machine&, uint16_t)>;
    using PortWrite = std::function<void(Machine&, uint16_t, uint8_t)>;
    void add_port(uint16_t port, PortRead read, PortWrite write);

    // --- memory accesses that count as platform accesses (time passes, interrupts may arrive)
    uint8_t peek8(uint16_t seg, uint16_t off) { note_read(seg, off); charge(kAccessCost); return memory_.read8(seg, off); }
    uint16_t peek16(uint16_t seg, uint16_t off) { note_read(seg, off); charge(kAccessCost); return memory_.read16(seg, off); }
    void poke8(uint16_t seg, uint16_t off, uint8_t v) { charge(kAccessCost); memory_.write8(seg, off, v); }
    void poke16(uint16_t seg, uint16_t off, uint16_t v) { charge(kAccessCost); memory_.write16(seg, off, v); }

    // --- time
    uint64_t now() const { return now_; }
    // Lets `ns` of virtual time pass, then delivers what became due. Nearly every access finds nothing
    // due; those return here without entering service().
    void charge(uint64_t ns) {
        now_ += ns;
        if (now_ >= service_at_) service();
    }
    // An idle poll in a wait loop: tells the host that the program polls, costs kAccessCost.
    void idle() {
        host_->input_point(*this, InputPoint::poll);
        charge(kAccessCost);
    }
    // HLT: waits until the next hardware interrupt has been served. Requires interrupts enabled; a
    // wait that no line can end (every line masked, or blocked by a line in service whose routine is
    // the one waiting) is a machine fault naming the activation, not a hang.
    void halt();
    // Lets virtual time run to `t` (at least), serving interrupts on the way, as a program that waits.
    void run_until(uint64_t t);
    // The program is in halt(), waiting for the next interrupt.
    bool halted() const { return halted_; }

    // --- ticks nobody needs
    // A routine hooked on the timer (vector 08h) or the user tick (1Ch) that does nothing a program or a
    // person could notice on a tick while `quiet` holds (always, when it is empty), beyond counting
    // that comes out the same when the ticks are delivered late one after another. The BIOS declares its
    // int 08h and its dummy IRET; a hook that chains declares itself quiet only while what it chains to
    // is quiet too (tick_quiet_routine of the saved address).
    using QuietTest = std::function<bool(const Machine&)>;
    void declare_tick_quiet(FarAddress routine, QuietTest quiet = {});
    bool tick_quiet_routine(FarAddress routine) const;
    // Whether the timer's ticks may be delivered late, in a burst when input arrives, without any
    // difference a program could tell or a person see: the program is halted; vectors 08h and 1Ch lead
    // to tick-quiet routines; no hardware event is queued or pending; no mouse button is held; and the
    // program has not read the time of day (the tick count at 0040:006C, int 1Ah) since it last woke from
    // a halt, so that its halt is no delay. A host may then sleep until input arrives.
    bool tick_quiet() const;
    // Whether a routine on vector 08h or 1Ch that declared itself tick-quiet is not quiet now: it has
    // work that a coming tick will do (a resident program's pending pop-up). A routine that declared
    // nothing is not counted.
    bool tick_work_waiting() const;

    // --- event sources: host descriptors that a host program inside the PC waits on besides its
    // keyboard (the pty shell's terminal and child). The host waits on the descriptor of every source
    // that is not ready; when one becomes readable (or hangs up) it marks the source ready and stops
    // watching it until the program has taken what was there and cleared the mark. Headless hosts
    // deliver the next scripted input only while every source says it is quiet.
    struct EventSource {
        int fd = -1;
        bool ready = false;
        // The source has nothing more to give until it receives input (headless runs ask this).
        std::function<bool()> quiet;
    };
    std::shared_ptr<EventSource> add_event_source(int fd, std::function<bool()> quiet);
    void remove_event_source(const std::shared_ptr<EventSource>& source);
    const std::vector<std::shared_ptr<EventSource>>& event_sources() const { return sources_; }
    // HLT for a program with event sources: returns after the next hardware interrupt has been served
    // or as soon as one of its sources is ready, whichever comes first.
    void halt_for_events();

    // --- the interrupt controller (two 8259As; IRQ n of the slave is vector 70h + n - 8)
    void raise_irq(int irq);
    static uint8_t irq_vector(int irq) { return irq < 8 ? uint8_t(0x08 + irq) : uint8_t(0x70 + irq - 8); }
    uint16_t irq_in_service() const { return isr_; }

    // --- keyboard controller: scan codes queued by the host, read by int 09h from port 60h
    void key_scancode(uint8_t code);
    bool keyboard_idle() const { return kbc_queue_.empty() && !kbc_full_; }

    // --- mouse hardware: the absolute position in pixels and the buttons (bit 0 left, 1 right, 2 middle)
    struct MouseHardware {
        int x = 0, y = 0;
        unsigned buttons = 0;
        int wheel = 0;  // wheel steps in this report (a wheel mouse): towards the user positive
    };
    // Queues a report; the mouse interrupt (IRQ 12) delivers it to whatever hooked vector 74h.
    void mouse_report(int x, int y, unsigned buttons, int wheel = 0);
    const MouseHardware& mouse_hardware() const { return mouse_; }
    bool mouse_idle() const { return mouse_queue_.empty(); }
    // The driver takes the next queued report into mouse_hardware(); false when none is left.
    bool take_mouse_report();

    // --- host
    void set_host(HostPort* host) { host_ = host ? host : &null_host_; }
    HostPort& host() { return *host_; }

    // --- devices (BIOS, DOS, mouse driver): one instance per type
    template <class T, class... Args>
    T& install(Args&&... args) {
        auto p = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *p;
        devices_[std::type_index(typeid(T))] = std::move(p);
        return ref;
    }
    template <class T>
    T* find() {
        auto it = devices_.find(std::type_index(typeid(T)));
        return it == devices_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    template <class T>
    T& get() {
        T* p = find<T>();
        if (!p) throw MachineFault(std::string("machine has no ") + typeid(T).name());
        return *p;
    }

    [[noreturn]] void fault(const std::string& what) { throw MachineFault(what); }

private:
    void activate(uint8_t n, int irq, Cpu& cpu);
    std::string unwind_frame();
    std::string frame_name(const InterruptFrame& f) const;
    bool line_can_arrive(int irq) const;
    // Leaving a halt, also by an unwind: no longer halted, and the program's look at the time is spent.
    struct HaltGuard {
        Machine& m;
        ~HaltGuard() {
            m.halted_ = false;
            m.time_read_ = false;
        }
    };
    // The tick count and the midnight flag at 0040:006C-0070, as linear addresses.
    static constexpr uint32_t kTimeOfDayFirst = 0x46C, kTimeOfDaySize = 5;
    void note_read(uint16_t seg, uint16_t off) {
        if ((uint32_t(seg) * 16 + off) - kTimeOfDayFirst < kTimeOfDaySize) time_read_ = true;
    }
    void service();
    void plan_service();
    // Something that can make work due at once was queued, raised or unmasked: the next access serves.
    void service_now() { service_at_ = 0; }
    void step_hardware();
    void deliver_irqs();
    int next_deliverable_irq() const;
    uint64_t next_hardware_time() const;
    void sync_real_time();

    MachineConfig config_;
    Memory memory_;
    struct Entry {
        std::string name;
        std::shared_ptr<Routine> routine;
    };
    std::map<uint32_t, Entry> routines_;
    std::map<uint16_t, std::pair<PortRead, PortWrite>> ports_;
    std::map<std::type_index, std::unique_ptr<Device>> devices_;

    bool if_ = true;
    uint64_t now_ = 0;
    uint64_t next_tick_ = kTickPeriod;
    uint64_t last_sync_ = 0;
    // The earliest virtual time at which service() has anything to do (plan_service). It may lie too
    // early, never too late: whatever can bring work forward (a queued scan code or mouse report, a
    // raised line, a mask write) sets it to 0; the tick and the real-time sync only move later.
    uint64_t service_at_ = 0;
    std::vector<InterruptFrame> frames_;
    bool halted_ = false;
    bool time_read_ = false;  // the program read the time of day since it last woke from a halt
    std::map<uint32_t, QuietTest> tick_quiet_;

    uint16_t irr_ = 0, isr_ = 0, imr_ = 0;  // both controllers; bit n is IRQ n

    struct TimedByte {
        uint64_t due;
        uint8_t code;
    };
    std::deque<TimedByte> kbc_queue_;
    uint8_t kbc_data_ = 0;
    bool kbc_full_ = false;
    uint8_t port61_ = 0;

    struct TimedMouse {
        uint64_t due;
        MouseHardware report;
    };
    std::deque<TimedMouse> mouse_queue_;
    MouseHardware mouse_;
    uint64_t irqs_served_ = 0;

    uint8_t status_toggle_ = 0;
    std::vector<std::shared_ptr<EventSource>> sources_;

    HostPort null_host_;
    HostPort* host_ = &null_host_;
};

}  // namespace pc
