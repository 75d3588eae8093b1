#!/usr/bin/env bash
# The Linux shell inside the PC (orvex /X) against the same bash straight in tmux: bulk output (cat of
# a 2 MB and a 20 MB text file, seq 1 2000000, yes | head -n 500000) until the prompt is back, as wall
# time and as the CPU of everything the tmux server runs, keystroke to echoed character, and the host
# CPU orvex takes while the shell waits. Each tmux server is private (-L) and everything lives in one
# temporary directory. The bulk runs alternate between the two servers, ROUNDS times (default 3), and
# the medians are printed.
#
#   bench/pty_shell.sh [BUILD_DIR]     (default: build)
#   ROUNDS=5 bench/pty_shell.sh        (more rounds)
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
orvex="$build/orvex"
dir=$(mktemp -d /tmp/orvex-bench-shell-XXXXXX)
servers=()
cleanup() {
    for s in "${servers[@]}"; do tmux -L "$s" kill-server 2>/dev/null || true; done
    sleep 0.5  # the shells' last writes (their history files) after the servers have gone
    rm -rf "$dir" 2>/dev/null || true
}
trap cleanup EXIT

text() {  # LINES BYTES: about BYTES of numbered lines of 70 characters or so, ending in a line feed
    { seq -f 'line %g of a text file for the benchmark of the shell, told apart' 1 "$1" || true; } |
        head -c "$2"
    echo
}
text 30000 2097152 > "$dir/big.txt"
text 300000 20971520 > "$dir/huge.txt"
rounds=${ROUNDS:-3}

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

# cpu_ticks NAME: user and system clock ticks of the tmux server NAME and every process below it, with
# what their ended children used (so that a cat that has come and gone is counted in its shell).
cpu_ticks() {
    local server
    server=$(tmux -L "$1" display-message -p '#{pid}')
    local pids=("$server") queue=("$server")
    while [ ${#queue[@]} -gt 0 ]; do
        local p=${queue[0]}
        queue=("${queue[@]:1}")
        for c in $(cat /proc/"$p"/task/*/children 2>/dev/null); do
            pids+=("$c")
            queue+=("$c")
        done
    done
    local total=0
    for p in "${pids[@]}"; do
        local t
        t=$(awk '{print $14 + $15 + $16 + $17}' "/proc/$p/stat" 2>/dev/null || echo 0)
        total=$(( total + t ))
    done
    echo "$total"
}

# bulk NAME COMMAND: "WALL CPU" in seconds for COMMAND and the prompt after it: wall as the shell's
# `time` gives it, CPU of the whole tmux server.
bulk() {
    local hz a b wall
    hz=$(getconf CLK_TCK)
    tmux -L "$1" send-keys "clear" Enter
    sleep 0.3
    a=$(cpu_ticks "$1")
    tmux -L "$1" send-keys "TIMEFORMAT=%R; time ($2) ; echo BULK-\$((6 * 7))" Enter
    wait_for "$1" '^BULK-42$'
    sleep 0.2  # what tmux has still to draw
    b=$(cpu_ticks "$1")
    wall=$(screen "$1" | grep -E '^[0-9]+\.[0-9]+$' | tail -1)
    echo "$wall $(echo "scale=2; ($b - $a) / $hz" | bc)"
}

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

# compare LABEL COMMAND: median wall and CPU over the rounds, both servers taking turns.
compare() {
    local pw=() pc=() ow=() oc=() r
    for _ in $(seq 1 "$rounds"); do
        r=($(bulk plain-$$ "$2")); pw+=("${r[0]}"); pc+=("${r[1]}")
        r=($(bulk orvex-$$ "$2")); ow+=("${r[0]}"); oc+=("${r[1]}")
    done
    local mpw mpc mow moc
    mpw=$(printf '%s\n' "${pw[@]}" | median); mpc=$(printf '%s\n' "${pc[@]}" | median)
    mow=$(printf '%s\n' "${ow[@]}" | median); moc=$(printf '%s\n' "${oc[@]}" | median)
    printf '  %-26s wall %6s | %6s (%sx)   CPU %6s | %6s (%sx)\n' "$1" "$mpw" "$mow" \
        "$(echo "scale=2; $mow / $mpw" | bc)" "$mpc" "$moc" "$(echo "scale=2; $moc / $mpc" | bc)"
}

start plain-$$ "bash --norc"
wait_for plain-$$ '^P>'
start orvex-$$ "$orvex --drive C=/ --drive 'M=$build/manuals' --env 'HELPPATH=M:\\' /X"
wait_for orvex-$$ 'EXIT to remove'
tmux -L orvex-$$ send-keys "PS1='P> '" Enter
wait_for orvex-$$ '^P>'

echo "bulk output to the prompt, median of $rounds, seconds (bash in tmux | bash in orvex /X in tmux):"
compare "cat of 2 MB" "cat big.txt"
compare "cat of 20 MB" "cat huge.txt"
compare "seq 1 2000000" "seq 1 2000000"
compare "yes | head -n 500000" "yes | head -n 500000"
echo "history lines tmux holds after seq 1 500 (bash in tmux | bash in orvex /X in tmux):"
for s in plain-$$ orvex-$$; do
    tmux -L "$s" send-keys "clear" Enter
    sleep 0.3
    tmux -L "$s" clear-history
    tmux -L "$s" send-keys "seq 1 500; echo SEQ-\$((6 * 7))" Enter
    wait_for "$s" '^SEQ-42$'
    sleep 0.3
    printf '  %s' "$(tmux -L "$s" display-message -p '#{history_size}')"
done
echo
echo "keystroke to echo, mean ms over 20 keys (tmux capture polling included in both):"
echo "  $(echo_latency plain-$$) | $(echo_latency orvex-$$)"
pid=$(pgrep -n -f "$orvex --drive C=/")
echo "host CPU of orvex while the shell waits, % of one core over 10 s:"
echo "  $(idle_cpu orvex-$$ "$pid")"
