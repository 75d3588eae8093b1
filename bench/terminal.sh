#!/bin/bash
# Measures the terminal front end in one run (prints figures; not a test):
#   1. the look-up's time to page in an 80x25 pseudo-terminal (its size set before the program
#      starts) against GNU info's --index-search on the same content (coreutils' info manual
#      converted with build/tools/oximport; skipped with a note when oximport or info is missing), and
#      against the floor: bench/lookup_floor.c, a bare C program that opens the manual, reads its
#      header and two page records and writes one screen;
#   2. start-up against the number of long names in the parent directory of the working directory;
#   3. wake-ups and CPU while the viewer waits for a key, and during the title screen's animation;
#   4. bytes per cursor move, page change and one-line scroll on a 256-colour and an 8-colour terminal,
#      against the fewest bytes that draw the changed cells in the same colours (bench/min_bytes.py on
#      headless dumps), and write() calls per frame;
#   5. the engine's page change at its host CPU cost (bench_viewer_bench).
# Usage: bench/terminal.sh [BUILD_DIR [ORVEX]]   (RUNS=N sets the number of interleaved runs, 11)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
orvex=$(realpath "${2:-$build/orvex}")
runs=${RUNS:-11}
py=/usr/bin/python3
[ -x "$py" ] || py=python3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
manuals="$build/manuals"
run() { "$py" "$here/pty_run.py" "$@"; }
field() { awk -v k="$1" '$1 == k { print $2 }'; }
median() { sort -g | awk '{ a[NR] = $1 } END { if (NR) print a[int((NR + 1) / 2)]; else print "-" }'; }
export TERM=xterm-256color LANG=C.UTF-8

echo "== 1. look-up to page (median of $runs interleaved runs, ms)"
info_manual=/usr/share/info/coreutils.info.gz
if [ -x "$build/tools/oximport" ] && command -v info > /dev/null && [ -f "$info_manual" ]; then
    mkdir -p "$tmp/cu"
    "$build/tools/oximport" info "$info_manual" -o "$tmp/cu" --quiet
    cc -O2 -o "$tmp/lookup_floor" "$here/lookup_floor.c"
    manual_file=$(ls "$tmp"/cu/*.OX | head -1)
    : > "$tmp/o"; : > "$tmp/i"; : > "$tmp/f"
    for _ in $(seq "$runs"); do
        (cd "$tmp" && run -- "$orvex" --drive "M=$tmp/cu" --env 'HELPPATH=M:\' chmod /E) > "$tmp/or"
        field page_ms < "$tmp/or" >> "$tmp/o"
        (cd "$tmp" && run -- info -f "$info_manual" --index-search=chmod) > "$tmp/ir"
        field page_ms < "$tmp/ir" >> "$tmp/i"
        (cd "$tmp" && run -- "$tmp/lookup_floor" "$manual_file") > "$tmp/fr"
        field page_ms < "$tmp/fr" >> "$tmp/f"
    done
    o=$(median < "$tmp/o"); i=$(median < "$tmp/i"); f=$(median < "$tmp/f")
    echo "orvex chmod /E: $o   info --index-search=chmod: $i   ratio: $(awk -v o="$o" -v i="$i" 'BEGIN { printf "%.2f", o / i }')"
    echo "C floor (lookup_floor): $f   orvex/floor: $(awk -v o="$o" -v f="$f" 'BEGIN { printf "%.2f", o / f }')"
    echo "bytes of that first page: orvex $(field page_bytes < "$tmp/or")   info $(field page_bytes < "$tmp/ir")"
else
    echo "skipped: needs build/tools/oximport, GNU info and $info_manual"
fi

echo "== 2. start-up with N long names in the parent directory (median of $runs, ms)"
for n in 0 1000 5000 20000; do
    dir="$tmp/parent$n"
    mkdir -p "$dir/work"
    (cd "$dir" && seq -f "a-rather-long-file-name-number-%g.txt" "$n" | xargs -r touch)
    : > "$tmp/s"
    for _ in $(seq "$runs"); do
        (cd "$dir/work" && run -- "$orvex" --drive "M=$manuals" --env 'HELPPATH=M:\' /Q) | field page_ms >> "$tmp/s"
    done
    echo "names=$n: $(median < "$tmp/s")"
    rm -rf "$dir"
done

echo "== 3. waiting (10 s each)"
out=$(cd "$tmp" && run --idle 10 -- "$orvex" --drive "M=$manuals" --env 'HELPPATH=M:\' /Q)
echo "viewer on the Main Menu: cpu $(field idle_cpu_pct <<< "$out")%, wake-ups $(field idle_wakeups_per_s <<< "$out")/s"
out=$(cd "$tmp" && run --idle 10 -- "$orvex" --drive "M=$manuals" --env 'HELPPATH=M:\')
echo "title screen animation: cpu $(field idle_cpu_pct <<< "$out")%, wake-ups $(field idle_wakeups_per_s <<< "$out")/s"

echo "== 4. bytes on the terminal (Main Menu: Down moves the cursor, Enter opens a page, Down scrolls it)"
# The fewest bytes for the same changes, from headless dumps after each key script.
dump() { (cd "$tmp" && "$orvex" --headless --drive "M=$manuals" --env 'HELPPATH=M:\' --keys "$1" --screen "$tmp/$2.s" --attrs "$tmp/$2.a" /Q > /dev/null) || true; }  # the run ends when its script is spent
dump "" k0; dump "Down" k1; dump "Down Enter" k2; dump "Down Enter Down" k3
# xterm-256color: the VGA palette from the colour cube; xterm: 8 colours, bold for bright.
for term in xterm-256color:256 xterm:8; do
    colours=${term#*:}
    out=$(cd "$tmp" && TERM=${term%:*} run --strace "$tmp/trace" --keys Down,Enter,Down -- "$orvex" --drive "M=$manuals" --env 'HELPPATH=M:\' /Q)
    writes_after() {  # write() calls to the terminal within 250 ms of key N
        local mark; mark=$(field "key_mark_$1" <<< "$out")
        awk -v m="$mark" '$2 ~ /^write\(1,/ && $1 >= m && $1 < m + 0.25 { n++ } END { print n + 0 }' "$tmp/trace"
    }
    echo "TERM=${term%:*} ($colours colours); first picture $(field page_bytes <<< "$out") bytes"
    for k in 1 2 3; do
        name=$(sed -n "${k}p" <<< $'cursor move\npage change\none-line scroll')
        bytes=$(field "key_bytes_$k" <<< "$out")
        min=$("$py" "$here/min_bytes.py" --colours "$colours" "$tmp/k$((k - 1)).s" "$tmp/k$((k - 1)).a" "$tmp/k$k.s" "$tmp/k$k.a" | cut -d' ' -f1)
        echo "  $name: $bytes bytes (fewest for the changed cells in these colours: $min, ratio $(awk -v b="$bytes" -v m="$min" 'BEGIN { printf "%.2f", m ? b / m : 0 }')), $(writes_after $k) write() calls"
    done
done
echo "(the page change includes every step of its zoom effect; the fewest bytes count only the final picture)"

echo "== 5. engine page change, host CPU"
if [ -x "$build/bench/bench_viewer_bench" ]; then
    "$build/bench/bench_viewer_bench" --benchmark_filter='PageChange|CursorMove' 2>/dev/null | grep -E '^BM_'
else
    echo "skipped: $build/bench/bench_viewer_bench not built"
fi
