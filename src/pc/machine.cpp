// The machine core: routines, vectors, ports, the interrupt controllers, the timer, the keyboard
// controller, the mouse hardware and virtual time. The BIOS, DOS and the mouse driver are devices
// installed by boot() (pc/boot.cpp); this file knows nothing of them.
#include "pc/machine.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace pc {

namespace {

constexpr uint16_t kCgaStatus = 0x3DA, kMdaStatus = 0x3BA;

// Fully nested priority with the slave on the master's line 2.
constexpr std::array<int, 15> kPriority = {0, 1, 2, 8, 9, 10, 11, 12, 13, 14, 15, 3, 4, 5, 6};
constexpr int kLowestMasterLine = 7;
constexpr uint8_t kTimerVector = 0x08, kUserTickVector = 0x1C;

std::string hex4(unsigned v) {
    char b[8];
    std::snprintf(b, sizeof b, "%04X", v & 0xFFFF);
    return b;
}

// The in-service bits a delivery of line `irq` sets: its own, and for a slave line the cascade line 2.
uint16_t line_bits(int irq) { return uint16_t((1u << irq) | (irq >= 8 ? 1u << 2 : 0u)); }

}  // namespace

std::string to_string(FarAddress a) { return hex4(a.segment) + ":" + hex4(a.offset); }

Machine::Machine(MachineConfig config) : config_(std::move(config)) {
    // The mouse line stays masked until a driver takes it.
    imr_ = uint16_t(1u << kMouseIrq);
}

Machine::~Machine() = default;

FarAddress Machine::add_routine(FarAddress at, std::string name, Routine routine) {
    routines_[at.as_dword()] = Entry{std::move(name), std::make_shared<Routine>(std::move(routine))};
    return at;
}

void Machine::remove_routine(FarAddress at) { routines_.erase(at.as_dword()); }

std::string Machine::routine_name(FarAddress at) const {
    auto it = routines_.find(at.as_dword());
    return it == routines_.end() ? std::string() : it->second.name;
}

void Machine::far_call(FarAddress target, Cpu& cpu) {
    auto it = routines_.find(target.as_dword());
    if (it == routines_.end())
        fault("far call to " + to_string(target) + " (AX=" + hex4(cpu.ax) + "h): no routine there");
    std::shared_ptr<Routine> r = it->second.routine;  // the routine may unregister itself
    (*r)(*this, cpu);
}

void Machine::interrupt(uint8_t n, Cpu& cpu) { activate(n, -1, cpu); }

std::string Machine::frame_name(const InterruptFrame& f) const {
    char b[48];
    if (f.irq >= 0)
        std::snprintf(b, sizeof b, "int %02Xh (IRQ %d)", f.vector, f.irq);
    else
        std::snprintf(b, sizeof b, "int %02Xh", f.vector);
    return b;
}

// Leaves the innermost activation by an unwind: its interrupt flag and in-service bits come back.
// Returns the fault to report instead of the unwind, empty when there is none.
std::string Machine::unwind_frame() {
    InterruptFrame f = frames_.back();
    frames_.pop_back();
    const bool unacknowledged = f.irq >= 0 && (isr_ & line_bits(f.irq));
    if_ = f.interrupts_at_entry;
    isr_ = f.in_service_at_entry;
    if (!unacknowledged) return {};
    return frame_name(f) + " was left by an unwind before its end-of-interrupt";
}

void Machine::activate(uint8_t n, int irq, Cpu& cpu) {
    constexpr uint8_t kTimeOfDayInterrupt = 0x1A;
    if (n == kTimeOfDayInterrupt && irq < 0) time_read_ = true;
    FarAddress target = vector(n);
    auto it = routines_.find(target.as_dword());
    if (it == routines_.end()) {
        char b[96];
        std::snprintf(b, sizeof b, "int %02Xh with AX=%04Xh: vector %s points at no routine", n, cpu.ax,
                      to_string(target).c_str());
        fault(b);
    }
    std::shared_ptr<Routine> r = it->second.routine;
    const uint16_t isr_before = irq >= 0 ? uint16_t(isr_ & ~line_bits(irq)) : isr_;
    frames_.push_back({n, irq, if_, isr_before});
    const size_t depth = frames_.size();
    try {
        if_ = false;
        charge(kInterruptCost);
        (*r)(*this, cpu);
    } catch (const MachineFault&) {
        while (frames_.size() >= depth) unwind_frame();
        throw;
    } catch (const InputExhausted&) {
        // The host stops the run where it stands; that is not the routine's fault.
        while (frames_.size() >= depth) unwind_frame();
        throw;
    } catch (...) {
        while (frames_.size() > depth) unwind_frame();
        std::string what = unwind_frame();
        if (!what.empty()) fault(what);
        throw;
    }
    InterruptFrame f = frames_.back();
    frames_.pop_back();
    if_ = f.interrupts_at_entry;
    if (irq >= 0 && (isr_ & line_bits(irq))) {
        isr_ = f.in_service_at_entry;
        fault(frame_name(f) + " returned without its end-of-interrupt");
    }
    if (if_) service();
}

void Machine::sti() {
    if_ = true;
    service();
}

void Machine::add_port(uint16_t port, PortRead read, PortWrite write) {
    ports_[port] = {std::move(read), std::move(write)};
}

uint8_t Machine::in8(uint16_t port) {
    charge(kAccessCost);
    switch (port) {
    case kPicMasterCommand: return uint8_t(irr_);
    case kPicMasterData: return uint8_t(imr_);
    case kPicSlaveCommand: return uint8_t(irr_ >> 8);
    case kPicSlaveData: return uint8_t(imr_ >> 8);
    case kKbcData:
        kbc_full_ = false;
        return kbc_data_;
    case kPortB: return port61_;
    case kKbcStatus: return kbc_full_ ? 1 : 0;
    case kCgaStatus:
    case kMdaStatus:
        // Retrace bits flip on every read so that a wait for retrace, or for its end, always ends.
        status_toggle_ ^= 0x09;
        return status_toggle_;
    default: break;
    }
    auto it = ports_.find(port);
    if (it == ports_.end() || !it->second.first) fault("in from port " + hex4(port) + "h: no device there");
    return it->second.first(*this, port);
}

void Machine::out8(uint16_t port, uint8_t value) {
    charge(kAccessCost);
    auto end_of_interrupt = [&](int first, int last) {
        if ((value & 0xE0) == 0x60) {  // specific EOI for line value & 7
            isr_ &= uint16_t(~(1u << (first + (value & 7))));
            return;
        }
        if (value != kNonSpecificEoi) return;
        for (int irq : kPriority)
            if (irq >= first && irq <= last && (isr_ & (1u << irq))) {
                isr_ &= uint16_t(~(1u << irq));
                return;
            }
    };
    switch (port) {
    case kPicMasterCommand: end_of_interrupt(0, kLowestMasterLine); break;
    case kPicSlaveCommand: end_of_interrupt(8, 15); break;
    case kPicMasterData:
        imr_ = uint16_t((imr_ & 0xFF00) | value);
        service_now();
        break;
    case kPicSlaveData:
        imr_ = uint16_t((imr_ & 0x00FF) | (value << 8));
        service_now();
        break;
    case kPortB:
        // Bit 7 pulsed high acknowledges the keyboard, as the XT's BIOS does.
        if (value & 0x80) kbc_full_ = false;
        port61_ = value;
        break;
    case 0x40: case 0x41: case 0x42: case 0x43: break;  // timer programming: the tick rate is fixed
    default: {
        auto it = ports_.find(port);
        if (it == ports_.end() || !it->second.second) fault("out to port " + hex4(port) + "h: no device there");
        it->second.second(*this, port, value);
        return;
    }
    }
    service();
}

void Machine::halt() {
    if (!if_) fault("HLT with interrupts disabled: the PC would hang");
    uint64_t served = irqs_served_;
    host_->input_point(*this, InputPoint::halt);
    charge(kAccessCost);
    HaltGuard halting{*this};
    while (irqs_served_ == served) {
        if (!line_can_arrive(0) && !line_can_arrive(1) && !line_can_arrive(kMouseIrq)) {
            std::string where = frames_.empty() ? std::string("the program") : frame_name(frames_.back());
            char b[96];
            std::snprintf(b, sizeof b, " halts, but no interrupt line can end the wait (in service %04Xh, masked %04Xh)",
                          isr_, imr_);
            fault(where + b);
        }
        uint64_t t = next_hardware_time();
        halted_ = true;
        if (t > now_) now_ = std::max(now_, host_->wait_until(*this, t));
        halted_ = false;
        last_sync_ = now_;
        service();
    }
}

std::shared_ptr<Machine::EventSource> Machine::add_event_source(int fd, std::function<bool()> quiet) {
    auto source = std::make_shared<EventSource>();
    source->fd = fd;
    source->quiet = std::move(quiet);
    sources_.push_back(source);
    return source;
}

void Machine::remove_event_source(const std::shared_ptr<EventSource>& source) { std::erase(sources_, source); }

void Machine::halt_for_events() {
    if (!if_) fault("HLT with interrupts disabled: the PC would hang");
    auto any_ready = [this] {
        return std::any_of(sources_.begin(), sources_.end(), [](const auto& s) { return s->ready; });
    };
    uint64_t served = irqs_served_;
    host_->input_point(*this, InputPoint::halt);
    charge(kAccessCost);
    HaltGuard halting{*this};
    while (irqs_served_ == served && !any_ready()) {
        uint64_t t = next_hardware_time();
        halted_ = true;
        if (t > now_) now_ = std::max(now_, host_->wait_until(*this, t));
        halted_ = false;
        last_sync_ = now_;
        service();
    }
}

void Machine::declare_tick_quiet(FarAddress routine, QuietTest quiet) {
    tick_quiet_[routine.as_dword()] = std::move(quiet);
}

bool Machine::tick_quiet_routine(FarAddress routine) const {
    auto it = tick_quiet_.find(routine.as_dword());
    return it != tick_quiet_.end() && (!it->second || it->second(*this));
}

bool Machine::tick_quiet() const {
    return halted_ && !time_read_ && kbc_queue_.empty() && !kbc_full_ && mouse_queue_.empty() &&
           mouse_.buttons == 0 && (irr_ & ~imr_) == 0 && tick_quiet_routine(vector(kTimerVector)) &&
           tick_quiet_routine(vector(kUserTickVector));
}

bool Machine::tick_work_waiting() const {
    for (uint8_t v : {kTimerVector, kUserTickVector}) {
        auto it = tick_quiet_.find(vector(v).as_dword());
        if (it != tick_quiet_.end() && it->second && !it->second(*this)) return true;
    }
    return false;
}

void Machine::run_until(uint64_t t) {
    while (now_ < t) {
        uint64_t next = if_ ? std::min(t, next_hardware_time()) : t;
        if (next > now_) now_ = std::max(now_, host_->wait_until(*this, next));
        last_sync_ = now_;
        service();
    }
}

void Machine::raise_irq(int irq) {
    if (imr_ & (1u << irq)) return;
    irr_ |= uint16_t(1u << irq);
    service_now();
}

void Machine::key_scancode(uint8_t code) {
    kbc_queue_.push_back({now_, code});
    service_now();
}

void Machine::mouse_report(int x, int y, unsigned buttons, int wheel) {
    if (imr_ & (1u << kMouseIrq)) return;  // no driver listens
    mouse_queue_.push_back({now_, MouseHardware{x, y, buttons, wheel}});
    service_now();
}

bool Machine::take_mouse_report() {
    if (mouse_queue_.empty()) return false;
    mouse_ = mouse_queue_.front().report;
    mouse_queue_.pop_front();
    return true;
}

// True when a request on line `irq` could be delivered: the line is not masked and no line of the
// same or higher priority is in service.
bool Machine::line_can_arrive(int irq) const {
    if (imr_ & (1u << irq)) return false;
    if (irq >= 8 && (imr_ & (1u << 2))) return false;
    for (int line : kPriority) {
        if (isr_ & (1u << line)) return false;
        if (line == irq) return true;
    }
    return false;
}

// The time of the next event that can become an interrupt. A queued scan code or mouse report whose
// line is blocked waits for the line, not for time, so it does not count; the timer always counts,
// so a wait for time alone still ends.
uint64_t Machine::next_hardware_time() const {
    uint64_t t = next_tick_;
    if (!kbc_queue_.empty() && !kbc_full_ && line_can_arrive(1) && !(irr_ & 2))
        t = std::min(t, std::max(now_, kbc_queue_.front().due));
    if (!mouse_queue_.empty() && line_can_arrive(kMouseIrq) && !(irr_ & (1u << kMouseIrq)))
        t = std::min(t, std::max(now_, mouse_queue_.front().due));
    return t;
}

void Machine::step_hardware() {
    while (now_ >= next_tick_) {
        raise_irq(0);
        next_tick_ += kTickPeriod;
    }
    constexpr uint16_t kKeyboardLine = 1u << 1;
    if (!kbc_full_ && !(irr_ & kKeyboardLine) && !(isr_ & kKeyboardLine) && !kbc_queue_.empty() &&
        kbc_queue_.front().due <= now_) {
        kbc_data_ = kbc_queue_.front().code;
        kbc_queue_.pop_front();
        kbc_full_ = true;
        raise_irq(1);
    }
    constexpr uint16_t kMouseLine = 1u << kMouseIrq;
    if (!(irr_ & kMouseLine) && !(isr_ & kMouseLine) && !mouse_queue_.empty() &&
        mouse_queue_.front().due <= now_)
        raise_irq(kMouseIrq);
}

int Machine::next_deliverable_irq() const {
    uint16_t pending = uint16_t(irr_ & ~imr_);
    if (!pending) return -1;
    for (int irq : kPriority) {
        if (isr_ & (1u << irq)) return -1;  // a line of this or higher priority is being served
        if (irq != 2 && (pending & (1u << irq))) return irq;
    }
    return -1;
}

void Machine::deliver_irqs() {
    while (if_) {
        int irq = next_deliverable_irq();
        if (irq < 0) return;
        irr_ &= uint16_t(~(1u << irq));
        isr_ |= uint16_t(1u << irq);
        if (irq >= 8) isr_ |= 1u << 2;
        ++irqs_served_;
        Cpu cpu;
        activate(irq_vector(irq), irq, cpu);
        step_hardware();
    }
}

void Machine::sync_real_time() {
    last_sync_ = now_;
    now_ = std::max(now_, host_->wait_until(*this, now_));
}

// Steps the hardware, delivers what is due and keeps an interactive clock in step with real time;
// reached from charge() once service_at_ has come, and directly wherever the interrupt flag, a mask
// or a halt's wait may have made something deliverable.
void Machine::service() {
    // Even here the hardware step is mostly idle: no tick, nothing queued, nothing pending.
    const bool quiet = now_ < next_tick_ && kbc_queue_.empty() && mouse_queue_.empty() && !(irr_ & ~imr_);
    if (!quiet) {
        step_hardware();
        if (if_ && (irr_ & ~imr_)) deliver_irqs();
    }
    if (config_.clock == ClockMode::interactive && now_ - last_sync_ >= kNanosPerMs) sync_real_time();
    plan_service();
}

// Until the next tick, with nothing queued or pending, only the real-time sync of an interactive clock
// (every millisecond of virtual time) gives service() work. The clock mode is fixed when the machine
// is made (host/boot.cpp).
void Machine::plan_service() {
    if (!kbc_queue_.empty() || !mouse_queue_.empty() || (irr_ & ~imr_)) {
        service_at_ = 0;
        return;
    }
    service_at_ = next_tick_;
    if (config_.clock == ClockMode::interactive) service_at_ = std::min(service_at_, last_sync_ + kNanosPerMs);
}

}  // namespace pc
