#!/usr/bin/env bash
# Benchmark of oximport on the machine's own man pages (the only place they are used): converts the
# given sections (default 1) into a temporary directory and reports pages a second and the size of
# the manuals against the plain text of the pages.
#
#   bench/oximport_man.sh [BUILD_DIR] [SECTION...]     (JOBS=N limits the formatting processes;
#                                                     VIA_MAN=1 formats with man(1) itself)
#
# Each run starts from an empty directory, so every page is formatted; a second run into the same
# directory (the cache) takes the pages unchanged, which AGAIN=1 times as well.
set -euo pipefail
build=${1:-build}
shift || true
sections=("$@")
[ ${#sections[@]} -eq 0 ] && sections=(1)
tool="$build/tools/oximport"
[ -x "$tool" ] || { echo "no $tool: build first" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
jobs=()
[ -n "${JOBS:-}" ] && jobs=(--jobs "$JOBS")
[ -n "${VIA_MAN:-}" ] && jobs+=(--via-man)
start=$(date +%s.%N)
"$tool" man "${sections[@]}" "${jobs[@]}" --quiet -o "$out" 2> "$out/summary.txt" || true
end=$(date +%s.%N)
if [ -n "${AGAIN:-}" ]; then
    again_start=$(date +%s.%N)
    "$tool" man "${sections[@]}" "${jobs[@]}" --quiet -o "$out" 2> "$out/again.txt" || true
    again_end=$(date +%s.%N)
    awk -v s="$again_start" -v e="$again_end" 'BEGIN { printf "second run, nothing changed: %.2f s\n", e - s }'
fi
cat "$out/summary.txt"
pages=$(sed -n 's/^oximport: \([0-9]*\) man pages converted.*/\1/p' "$out/summary.txt")
plain=$(sed -n 's/.* \([0-9]*\) bytes of plain text in \([0-9]*\) bytes of manuals.*/\1/p' "$out/summary.txt")
packed=$(sed -n 's/.* \([0-9]*\) bytes of plain text in \([0-9]*\) bytes of manuals.*/\2/p' "$out/summary.txt")
awk -v p="$pages" -v s="$start" -v e="$end" -v a="$plain" -v b="$packed" -v j="${JOBS:-all}" 'BEGIN {
    printf "oximport man %s: %d pages in %.1f s = %.1f pages a second (jobs: %s)\n", "'"${sections[*]}"'", p, e - s, p / (e - s), j;
    printf "plain text %d bytes, manuals %d bytes: %.1f%% of the plain text\n", a, b, 100.0 * b / a }'
