#!/bin/bash
# Measures the terminal front end in tmux (not a test: it prints figures).
#   CPU use of the host process while the program waits for a key, over ten seconds (PAINT.COM, which
#   waits with halt or polls busily, and COMMAND.COM at its prompt, which waits through DOS);
#   bytes written to the terminal for one changed cell and for a full-screen change (tmux pipe-pane);
#   time from start to the first complete screen.
#   The engine on the bundled manuals (BUILD_DIR/manuals): CPU during the title screen's animation and
#   while the viewer waits on the Main Menu, bytes for one cursor move and one page change, and the
#   time from start to the complete title screen and, with /Q, to the complete Main Menu.
# Usage: tests/host_terminal/measure.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: measure.sh BUILD_DIR}
fixture="$build/tests/host_terminal/terminal_fixture"
orvex="$build/orvex"
sock="orvex-measure-$$-0"
n=0
tmp=$(mktemp -d)
t() { tmux -L "$sock" "$@"; }
kill_server() {  # tmux leaves the socket file of a killed server behind
    local path; path=$(t display -p '#{socket_path}' 2>/dev/null) || true
    t kill-server 2>/dev/null || true
    if [ -n "$path" ]; then rm -f "$path"; fi
}
cleanup() { kill_server; rm -rf "$tmp"; }
trap cleanup EXIT

start() {  # start COMMAND...: a fresh server with one 80 x 25 pane
    kill_server
    n=$((n + 1))
    sock="orvex-measure-$$-$n"
    t -f /dev/null new-session -d -x 80 -y 25 "env LANG=C.UTF-8 TERM=tmux-256color $*; exec sleep 600"
    t set -g escape-time 0
}
wait_for() {  # wait_for TEXT: until the pane shows it (10 s at most)
    for _ in $(seq 1000); do
        t capture-pane -p | grep -qF -- "$1" && return 0
        sleep 0.01
    done
    echo "timed out waiting for: $1" >&2
    return 1
}
child() { pgrep -P "$(t display -p '#{pane_pid}')" | head -1; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
idle_cpu() {  # idle_cpu LABEL: CPU of the pane's program over ten seconds
    local pid; pid=$(child)
    sleep 1
    local a; a=$(cpu_ticks "$pid")
    sleep 10
    local b; b=$(cpu_ticks "$pid")
    local hz; hz=$(getconf CLK_TCK)
    awk -v d=$((b - a)) -v hz="$hz" -v l="$1" 'BEGIN { printf "%s: %.2f%% of one core while waiting for a key (10 s)\n", l, 100 * d / (10 * hz) }'
}
bytes_for() {  # bytes_for KEY: bytes the program writes after the key
    : > "$tmp/out"
    t pipe-pane -o "cat >> $tmp/out"
    sleep 0.3
    t send-keys "$1"
    sleep 0.5
    t pipe-pane
    wc -c < "$tmp/out"
}

s0=$(date +%s%N)
start "$fixture --program PAINT.COM"
wait_for "ROWS 25"
s1=$(date +%s%N)
echo "start to first complete screen: $(( (s1 - s0) / 1000000 )) ms (including tmux start and polling every 10 ms)"
idle_cpu "PAINT.COM (int 16h)"
t send-keys w
idle_cpu "PAINT.COM (busy poll of int 16h 01h and int 33h 03h)"
t send-keys w
echo "one changed cell: $(bytes_for c) bytes"
echo "full-screen change: $(bytes_for f) bytes"

start "$orvex --program COMMAND.COM"
wait_for ">"
idle_cpu "COMMAND.COM prompt (DOS input)"

ms_since() { echo $(( ($(date +%s%N) - $1) / 1000000 )); }
engine="$orvex --drive M=$build/manuals --env HELPPATH=M:\\\\"
if [ -f "$build/manuals/ORVEX.OX" ]; then
    s0=$(date +%s%N)
    start "$engine"
    wait_for "Press any key to continue"
    echo "engine: start to the complete title screen: $(ms_since "$s0") ms"
    idle_cpu "engine, title screen animation"
    t send-keys Enter
    wait_for "Main Menu"
    idle_cpu "engine, viewer waiting on the Main Menu"
    echo "engine: one cursor move (Down): $(bytes_for Down) bytes"
    t send-keys Up
    sleep 0.3
    echo "engine: one page change (Enter on a link): $(bytes_for Enter) bytes"

    s0=$(date +%s%N)
    start "$engine /Q"
    wait_for "Leave the viewer"
    echo "engine /Q: start to the complete Main Menu: $(ms_since "$s0") ms"
fi
