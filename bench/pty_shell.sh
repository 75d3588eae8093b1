#!/usr/bin/env bash
# The Linux shell inside the PC (orvex /X) against the same bash straight in tmux: cat of a 2 MB text
# file until the prompt is back, keystroke to echoed character, and the host CPU orvex takes while the
# shell waits. Each tmux server is private (-L) and everything lives in one temporary directory.
#
#   bench/pty_shell.sh [BUILD_DIR]     (default: build)
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
orvex="$build/orvex"
dir=$(mktemp -d /tmp/orvex-bench-shell-XXXXXX)
servers=()
cleanup() {
    for s in "${servers[@]}"; do tmux -L "$s" kill-server 2>/dev/null || true; done
    rm -rf "$dir"
}
trap cleanup EXIT

seq -f 'line %g of a two-megabyte text file for the benchmark of the shell' 1 30000 | head -c 2097152 > "$dir/big.txt"

now_ms() { date +%s%3N; }

# start NAME COMMAND: a detached 80x25 session running COMMAND in $dir.
start() {
    servers+=("$1")
    tmux -L "$1" -f /dev/null new-session -d -x 80 -y 25 \
        "cd '$dir'; env LANG=C.UTF-8 TERM=tmux-256color HOME='$dir' XDG_RUNTIME_DIR='$dir' SHELL=/bin/bash PS1='P> ' $2; sleep 600"
    tmux -L "$1" set -g escape-time 0
}
screen() { tmux -L "$1" capture-pane -p; }
wait_for() {  # NAME PATTERN
    for _ in $(seq 1 20000); do
        screen "$1" | grep -q -- "$2" && return 0
        sleep 0.001
    done
    echo "timed out waiting for $2 in $1" >&2
    screen "$1" >&2
    return 1
}

# cat_time NAME: seconds for `cat big.txt` and the prompt after it, as the shell's `time` says.
cat_time() {
    tmux -L "$1" send-keys "clear; TIMEFORMAT=%R; time cat big.txt; echo CAT-DONE" Enter
    wait_for "$1" 'CAT-DONE$'
    screen "$1" | grep -E '^[0-9]+\.[0-9]+$' | tail -1
}

# echo_latency NAME: mean milliseconds from send-keys of a character to its echo on the screen.
echo_latency() {
    local total=0 n=20
    tmux -L "$1" send-keys "clear" Enter
    sleep 0.2
    for i in $(seq 1 $n); do
        local c=$(( i % 10 ))
        local t0=$(now_ms)
        tmux -L "$1" send-keys -l "$c"
        for _ in $(seq 1 5000); do
            local line
            line=$(tmux -L "$1" capture-pane -p | grep '^P> ' | tail -1)
            [ "${#line}" -ge $(( 3 + i )) ] && break
        done
        total=$(( total + $(now_ms) - t0 ))
    done
    tmux -L "$1" send-keys C-u
    echo "scale=1; $total / $n" | bc
}

# idle_cpu NAME PID: percent of one core used by PID over 10 s while the shell waits.
idle_cpu() {
    local ticks=$(getconf CLK_TCK)
    local a b
    a=$(awk '{print $14 + $15}' "/proc/$2/stat")
    sleep 10
    b=$(awk '{print $14 + $15}' "/proc/$2/stat")
    echo "scale=2; ($b - $a) * 100 / ($ticks * 10)" | bc
}

start plain-$$ "bash --norc"
wait_for plain-$$ '^P>'
start orvex-$$ "$orvex --drive C=/ --drive 'M=$build/manuals' --env 'HELPPATH=M:\\' /X"
wait_for orvex-$$ 'EXIT to remove'
tmux -L orvex-$$ send-keys "PS1='P> '" Enter
wait_for orvex-$$ '^P>'

echo "cat of a 2 MB file to the prompt, seconds (bash in tmux | bash in orvex /X in tmux):"
echo "  $(cat_time plain-$$) | $(cat_time orvex-$$)"
echo "keystroke to echo, mean ms over 20 keys (tmux capture polling included in both):"
echo "  $(echo_latency plain-$$) | $(echo_latency orvex-$$)"
pid=$(pgrep -n -f "$orvex --drive C=/")
echo "host CPU of orvex while the shell waits, % of one core over 10 s:"
echo "  $(idle_cpu orvex-$$ "$pid")"
