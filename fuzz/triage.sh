#!/usr/bin/env bash
# Groups the crashes a campaign kept by what broke: the broken contract, or the sanitizer's summary
# and the first frame in the project's code. Prints one line per kind, with a count and the smallest
# input of that kind, which is the one to minimise.
#
#   fuzz/triage.sh BUILD_DIR HARNESS
set -euo pipefail
build=${1:?usage: triage.sh BUILD_DIR HARNESS}
harness=${2:?harness name}
dir=$build/fuzz-runs/$harness-artifacts
source_dir=$(cd "$(dirname "$0")/.." && pwd)
[ -d "$dir" ] || { echo "triage.sh: no $dir" >&2; exit 2; }

find "$dir/" -type f \( -name "crash-*" -o -name "timeout-*" -o -name "oom-*" \) | while read -r f; do
  out=$("$build/fuzz/fuzz_$harness" "$f" 2>&1 || true)
  sig=$(grep -m1 -oE 'fuzz contract broken: [^0-9]*' <<<"$out" || true)
  if [ -z "$sig" ]; then
    summary=$(grep -m1 -E '^SUMMARY: ' <<<"$out" | sed -E 's/\(.*//; s/0x[0-9a-f]+//g' || true)
    frame=$(grep -E '^ +#[0-9]+ ' <<<"$out" | grep -m1 -F "$source_dir/" | sed -E 's/.* in //; s/ \/.*\/(src|tools|fuzz)\//  \1\//' || true)
    sig="$summary | $frame"
  fi
  printf '%s\t%s\t%s\n' "$sig" "$(stat -c %s "$f")" "$f"
done | sort -t $'\t' -k1,1 -k2,2n | awk -F '\t' '
  $1 != last { if (last != "") printf "%5d  %s\n       smallest: %s\n", n, last, first; last = $1; n = 0; first = $3 " (" $2 " bytes)" }
  { n++ }
  END { if (last != "") printf "%5d  %s\n       smallest: %s\n", n, last, first }'
