#!/usr/bin/env python3
"""A request's page against Alt-H's, in one run of orvex /X on an 80x25 pseudo-terminal.

Usage: request_latency.py [--runs N] ORVEX [ORVEX ARGS...]

The size is set before orvex starts. Once the shell's prompt is quiet, each round (interleaved):
  alt_h    Alt-H typed on the terminal: ms from the key to the last byte of the pop-up's picture;
  request  `ORVEX --request topic Esc` started by this script (same user, the shell's socket):
           ms from the client's fork to the last byte of the pop-up's picture;
  client   ms from that fork until the client has ended;
  line     the request line sent over the socket by this script itself: ms from the send to the last
           byte of the picture (the engine's part, without the client's own start);
each followed by F9, which closes the pop-up from any page. Prints the median and the range of each, and the
ratio of the medians. The picture's end is its last byte before 30 ms without output (after its first byte).
"""
import fcntl, os, pty, select, signal, socket as sock, struct, subprocess, sys, termios, time

QUIET = 0.03
F9 = b"\x1b[20~"


def read_until_quiet(fd, quiet_s, limit_s=10.0, process=None):
    """Reads until nothing came for quiet_s after the first byte (waiting up to limit_s for it);
    returns (bytes, time of the last byte, time `process` was seen ended or None)."""
    data, last, ended = bytearray(), time.monotonic(), None
    end = last + limit_s
    while True:
        if process is not None and ended is None and process.poll() is not None:
            ended = time.monotonic()
        alive = process is not None and ended is None
        wait = 0.001 if alive else quiet_s if data else max(0.0, end - time.monotonic())
        r, _, _ = select.select([fd], [], [], wait)
        now = time.monotonic()
        if now > end or (not r and data and now - last >= quiet_s and not alive):
            return bytes(data), last, ended
        if not r:
            continue
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            return bytes(data), last, ended
        if not chunk:
            return bytes(data), last, ended
        data += chunk
        last = time.monotonic()


def median(xs):
    s = sorted(xs)
    return s[len(s) // 2]


def main():
    args = sys.argv[1:]
    runs = 11
    if args[:1] == ["--runs"]:
        runs = int(args[1])
        args = args[2:]
    orvex, rest = args[0], args[1:]
    runtime = os.environ.get("XDG_RUNTIME_DIR")
    if not runtime:
        sys.exit("request_latency.py: set XDG_RUNTIME_DIR to a directory of the run's own")
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.environ.setdefault("TERM", "xterm-256color")
        os.execvp(orvex, [orvex] + rest + ["/Q", "/X"])
    read_until_quiet(fd, 0.5)
    read_until_quiet(fd, 0.5, 0.5)
    socket = os.path.join(runtime, "orvex", "socket")
    env = dict(os.environ, ORVEX_SOCKET=socket)
    alt_h, request, client, line = [], [], [], []
    for _ in range(runs):
        t0 = time.monotonic()
        os.write(fd, b"\x1bh")
        out, last, _ = read_until_quiet(fd, QUIET)
        alt_h.append(1000 * (last - t0))
        os.write(fd, F9)
        read_until_quiet(fd, 0.2)
        read_until_quiet(fd, 0.2, 0.2)

        t0 = time.monotonic()
        p = subprocess.Popen([orvex, "--request", "topic", "Esc"], env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE)
        out, last, t1 = read_until_quiet(fd, QUIET, process=p)
        err = p.communicate()[1]
        t1 = t1 or time.monotonic()
        if p.returncode != 0:
            sys.exit(f"request_latency.py: the request failed ({p.returncode}): {err.decode().strip()}")
        request.append(1000 * (last - t0))
        client.append(1000 * (t1 - t0))
        os.write(fd, F9)
        read_until_quiet(fd, 0.2)
        read_until_quiet(fd, 0.2, 0.2)

        with sock.socket(sock.AF_UNIX, sock.SOCK_STREAM) as c:
            c.connect(socket)
            t0 = time.monotonic()
            c.sendall(b"topic\tEsc\t\t0\t65535\n")
            out, last, _ = read_until_quiet(fd, QUIET)
            answer = c.recv(256)
        if not answer.startswith(b"ok"):
            sys.exit(f"request_latency.py: the request line was answered {answer!r}")
        line.append(1000 * (last - t0))
        os.write(fd, F9)
        read_until_quiet(fd, 0.2)
        read_until_quiet(fd, 0.2, 0.2)
    for name, xs in (("alt_h", alt_h), ("request", request), ("client", client), ("line", line)):
        print(f"{name}_ms median {median(xs):.2f} range {min(xs):.2f}-{max(xs):.2f}")
    print(f"request/alt_h {median(request) / median(alt_h):.2f}   line/alt_h {median(line) / median(alt_h):.2f}")
    os.write(fd, b"exit\r")
    read_until_quiet(fd, 0.3, 3.0)
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    os.waitpid(pid, 0)


if __name__ == "__main__":
    main()
