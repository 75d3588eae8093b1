// A booted virtual PC over a temporary host directory (drive C:), with a host that types keys one at
// a time when DOS waits and records what DOS writes to the console; and helpers for DOS calls.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "pc/bda.h"
#include "pc/dos/dos.h"
#include "pc/machine.h"

namespace pc::dos::test {

namespace fs = std::filesystem;

// Types queued keys into the BIOS keyboard buffer, one each time the program waits.
class TestHost : public HostPort {
public:
    std::deque<uint16_t> keys;
    std::string console;

    void input_point(Machine& m, InputPoint p) override {
        if (p != InputPoint::halt) return;
        if (keys.empty()) throw InputExhausted{};
        push(m, keys.front());
        keys.pop_front();
    }
    void console_output(Machine&, uint8_t c) override { console.push_back(char(c)); }

    static bool push(Machine& m, uint16_t key) {
        BiosData& b = BiosData::at(m.memory());
        uint16_t next = uint16_t(b.kb_tail + 2);
        if (next >= b.kb_buffer_end) next = b.kb_buffer_start;
        if (next == b.kb_head) return false;
        m.memory().write16(kBdaSegment, b.kb_tail, key);
        b.kb_tail = next;
        return true;
    }
    // Keys of ASCII text, as int 16h gives them (a scan code in the high byte).
    void type(const std::string& text) {
        for (char c : text) keys.push_back(uint16_t((c == '\r' ? 0x1C00 : 0x1000) | uint8_t(c)));
    }
};

class DosTest : public ::testing::Test {
protected:
    // A segment well inside any program's block for strings and buffers the tests hand to DOS.
    static constexpr uint16_t kBuf = 0x9000;

    void SetUp() override {
        static int serial = 0;
        root = fs::temp_directory_path() / ("orvex-dos-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        fs::remove_all(root);
        fs::create_directories(root);
        config.drives = {{'C', root.string()}};
        config.host_cwd = root.string();
        config.mouse = false;
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root, ec);
    }

    void boot() {
        m = std::make_unique<Machine>(config);
        m->set_host(&host);
        m->boot();
    }

    // Runs `body` as the DOS program T.EXE and returns its exit code.
    int run(std::function<void(Machine&, Cpu&)> body, const std::string& tail = "") {
        if (!m) boot();
        register_program(*m, "T.EXE", std::move(body));
        return run_program(*m, "T.EXE", tail);
    }

    Cpu dos(Cpu c) {
        m->interrupt(0x21, c);
        return c;
    }
    static Cpu ah(uint8_t fn, uint8_t al = 0) {
        Cpu c;
        c.ax = uint16_t((fn << 8) | al);
        return c;
    }
    // DS:DX = a string at kBuf:off.
    Cpu with_path(Cpu c, const std::string& path, uint16_t off = 0) {
        m->memory().write_string(linear(kBuf, off), path);
        c.ds = kBuf;
        c.dx = off;
        return c;
    }
    Cpu open(const std::string& path, uint8_t mode) { return dos(with_path(ah(0x3D, mode), path)); }
    std::string read_handle(uint16_t handle, uint16_t count) {
        Cpu c = ah(0x3F);
        c.bx = handle;
        c.cx = count;
        c.ds = kBuf;
        c.dx = 0x1000;
        c = dos(c);
        EXPECT_FALSE(c.carry());
        std::string s(c.ax, ' ');
        m->memory().copy_out(linear(kBuf, 0x1000), s.data(), c.ax);
        return s;
    }
    Cpu write_handle(uint16_t handle, const std::string& data) {
        m->memory().copy_in(linear(kBuf, 0x1000), data.data(), uint32_t(data.size()));
        Cpu c = ah(0x40);
        c.bx = handle;
        c.cx = uint16_t(data.size());
        c.ds = kBuf;
        c.dx = 0x1000;
        return dos(c);
    }
    void close(uint16_t handle) {
        Cpu c = ah(0x3E);
        c.bx = handle;
        dos(c);
    }

    void put_file(const std::string& rel, const std::string& content) {
        fs::create_directories((root / rel).parent_path());
        std::ofstream(root / rel, std::ios::binary) << content;
    }
    std::string host_file(const std::string& rel) {
        std::ifstream in(root / rel, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Row `row` of the text screen.
    std::string screen_row(int row) {
        std::string s;
        for (int col = 0; col < 80; ++col) s.push_back(char(m->memory().read8(linear(0xB800, uint16_t((row * 80 + col) * 2)))));
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }

    fs::path root;
    MachineConfig config;
    TestHost host;
    std::unique_ptr<Machine> m;
};

}  // namespace pc::dos::test
