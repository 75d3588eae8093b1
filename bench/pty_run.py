#!/usr/bin/env python3
"""Runs a program on an 80x25 pseudo-terminal and measures what it writes.

Usage: pty_run.py [--keys K1,K2,...] [--idle SECONDS] [--quiet MS] [--strace LOG] -- COMMAND...

Prints one line per measurement, "name value":
  page_ms      time from the fork to the last byte of the first picture (the output then stays
               quiet for --quiet ms)
  page_bytes   bytes of that first picture
  key_bytes_N  bytes written in answer to the N-th key of --keys (names: Down, Up, Enter, PgDn, Esc,
               or a literal text)
  idle_cpu_pct, idle_wakeups_per_s  over --idle seconds after the last key: CPU of the process
               (utime + stime) and its context switches (voluntary + involuntary) per second
The program is then ended with SIGTERM. With --strace LOG the command runs under strace, which
writes its write() calls into LOG (the bench counts those per key).
"""
import os, pty, select, signal, struct, sys, time, fcntl, termios

KEYS = {"Down": b"\x1b[B", "Up": b"\x1b[A", "Enter": b"\r", "PgDn": b"\x1b[6~", "PgUp": b"\x1b[5~",
        "Esc": b"\x1b", "Tab": b"\t", "CtrlDown": b"\x1b[1;5B"}


def read_until_quiet(fd, quiet_s, limit_s=10.0):
    """Reads until nothing came for quiet_s; returns (bytes, time of the last byte)."""
    data = bytearray()
    last = time.monotonic()
    end = last + limit_s
    while True:
        r, _, _ = select.select([fd], [], [], quiet_s)
        now = time.monotonic()
        if not r or now > end:
            return bytes(data), last
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            return bytes(data), last
        if not chunk:
            return bytes(data), last
        data += chunk
        last = time.monotonic()


def proc_times(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = int(fields[11]) + int(fields[12])
    switches = 0
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                switches += int(line.split()[1])
    return ticks / os.sysconf("SC_CLK_TCK"), switches


def main():
    args = sys.argv[1:]
    keys, idle, quiet, strace = [], 0.0, 0.3, None
    while args and args[0] != "--":
        opt = args.pop(0)
        if opt == "--keys":
            keys = [k for k in args.pop(0).split(",") if k]
        elif opt == "--idle":
            idle = float(args.pop(0))
        elif opt == "--quiet":
            quiet = float(args.pop(0)) / 1000
        elif opt == "--strace":
            strace = args.pop(0)
        else:
            sys.exit(f"pty_run.py: unknown option {opt}")
    command = args[1:]
    if strace:
        command = ["strace", "-qq", "-ttt", "-s", "400", "-e", "trace=write", "-e", "signal=none", "-o", strace] + command
    start = time.monotonic()
    pid, fd = pty.fork()
    if pid == 0:
        # The size is set before the program starts, as a terminal window has it: set afterwards it
        # races the program's first look at it.
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.environ.setdefault("TERM", "xterm-256color")
        os.execvp(command[0], command)
    target = pid
    out, last = read_until_quiet(fd, quiet)
    print(f"page_ms {1000 * (last - start):.2f}")
    print(f"page_bytes {len(out)}")
    if strace:  # measure the traced program, not strace
        try:
            target = int(open(f"/proc/{pid}/task/{pid}/children").read().split()[0])
        except (OSError, IndexError, ValueError):
            pass
    for n, key in enumerate(keys, 1):
        mark = time.time()
        os.write(fd, KEYS.get(key, key.encode()))
        out, _ = read_until_quiet(fd, quiet)
        print(f"key_bytes_{n} {len(out)}")
        if strace:
            print(f"key_mark_{n} {mark:.6f}")
    if idle > 0:
        time.sleep(1.0)
        read_until_quiet(fd, 0.01, 0.5)
        cpu0, sw0 = proc_times(target)
        t0 = time.monotonic()
        drained = 0
        end = t0 + idle
        while time.monotonic() < end:  # keep the pty drained so that the program never blocks
            r, _, _ = select.select([fd], [], [], max(0.0, end - time.monotonic()))
            if r:
                try:
                    drained += len(os.read(fd, 65536))
                except OSError:
                    break
        cpu1, sw1 = proc_times(target)
        span = time.monotonic() - t0
        print(f"idle_cpu_pct {100 * (cpu1 - cpu0) / span:.3f}")
        print(f"idle_wakeups_per_s {(sw1 - sw0) / span:.2f}")
        print(f"idle_bytes_per_s {drained / span:.0f}")
    os.kill(target, signal.SIGTERM)  # under strace: the traced program, whose end ends strace
    try:
        read_until_quiet(fd, 0.2, 2.0)
    finally:
        os.waitpid(pid, 0)


if __name__ == "__main__":
    main()
