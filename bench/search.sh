#!/usr/bin/env bash
# The search's figures on a library of converted man pages:
#   - a full-text query answered and drawn, from process start (orvex --headless --search);
#   - orvex --apropos against man -k (apropos -l, the same matching) for the same words;
#   - the index's size against the manuals', and the time to build it against the conversion's.
# usage: bench/search.sh BUILD_DIR LIBRARY_DIR
# LIBRARY_DIR holds manuals oximport wrote (oximport man 1 8 -o LIBRARY_DIR); its SEARCH.IDX is
# built again here once, timed. Nothing is written outside LIBRARY_DIR.
set -euo pipefail
build=${1:?build directory}
lib=${2:?library directory}
orvex="$build/orvex"
words=("tar" "compress files" "network interface" "kernel module" "regular expression")

best_of() {  # best wall time in seconds of 5 runs of "$@"
    local best=999
    for _ in 1 2 3 4 5; do
        local t0 t1
        t0=$(date +%s.%N)
        "$@" >/dev/null 2>&1 || true
        t1=$(date +%s.%N)
        best=$(echo "if ($t1 - $t0 < $best) $t1 - $t0 else $best" | bc -l)
    done
    printf '%.3f' "$best"
}

echo "== index"
manuals=$(du -cb "$lib"/*.OX | tail -1 | cut -f1)
rm -f "$lib/SEARCH.IDX"
t0=$(date +%s.%N)
"$build/tools/oximport" index "$lib" >/dev/null 2>&1 || { echo "oximport index not available"; exit 1; }
t1=$(date +%s.%N)
index=$(stat -c %s "$lib/SEARCH.IDX")
printf 'manuals %d bytes, index %d bytes (%.1f %%), built in %.2f s\n' "$manuals" "$index" \
    "$(echo "100 * $index / $manuals" | bc -l)" "$(echo "$t1 - $t0" | bc -l)"

echo "== full-text query, answered and drawn from process start (best of 5)"
for w in "${words[@]}"; do
    # shellcheck disable=SC2086
    printf '%-22s %s s\n' "$w" "$(best_of env HELPPATH="$lib" "$orvex" --headless --no-mouse --search $w --screen /dev/null)"
done

echo "== --apropos against man -k (best of 5)"
for w in tar compress network printf; do
    ours=$(best_of env HELPPATH="$lib" "$orvex" --apropos "$w")
    theirs=$(best_of apropos -l "$w")
    printf '%-10s orvex %s s  man -k %s s  ratio %.2f\n' "$w" "$ours" "$theirs" "$(echo "$ours / $theirs" | bc -l)"
done
