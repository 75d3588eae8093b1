#!/usr/bin/env bash
# Start-up against the number of names beside the working directory: for each count N, a temporary
# directory whose parent holds N files with long names (not 8.3 names, so each would need an alias),
# and a headless look-up of "grep" in the bundled manuals run from it until the viewer first waits
# for a key. Prints one line per count: the names, the median and the fastest wall time of RUNS runs
# in milliseconds, and the difference of the median from that of the first count (the empty parent).
#
#   bench/startup_names.sh BUILD_DIR [RUNS] [COUNT...]     (default: 15 runs; 0 1000 2000 8000 20000)
#
# WHERE=work puts the names in the working directory itself, which the search for *.OX reads (the
# floor of that search is the kernel's reading of the directory, printed beside it as `ls -f`).
#
# The whole-program benchmark script calls it for its "start-up against names in a parent" figures.
set -euo pipefail
build=$(cd "${1:?usage: startup_names.sh BUILD_DIR [RUNS] [COUNT...]}" && pwd)
runs=${2:-15}
shift $(( $# >= 2 ? 2 : 1 ))
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(0 1000 2000 8000 20000)

orvex=$build/orvex
manuals=$build/manuals
[ -x "$orvex" ] && [ -d "$manuals" ] || { echo "startup_names.sh: build $build first" >&2; exit 2; }

work=$(mktemp -d /tmp/orvex-startup-names-XXXXXX)
trap 'rm -rf "$work"' EXIT

now_ns() { date +%s%N; }

# The median and the minimum of the numbers on standard input.
stats() { sort -n | awk '{ v[NR] = $1 } END { printf "%.2f %.2f\n", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2, v[1] }'; }

where=${WHERE:-parent}
for n in "${counts[@]}"; do
  mkdir -p "$work/parent-$n/work"
  if [ "$where" = work ]; then names_dir="$work/parent-$n/work"; else names_dir="$work/parent-$n"; fi
  (cd "$names_dir" && seq -f 'a long host file name %06g.text' 1 "$n" | tr '\n' '\0' | xargs -0 -r touch)
done

# One run, its wall time in microseconds on standard output.
run_once() {
  local t0 t1
  t0=$(now_ns)
  (cd "$work/parent-$1/work" && HELPPATH=$manuals "$orvex" --headless --screen /dev/null grep) >/dev/null 2>&1 || [ $? -eq 3 ]
  t1=$(now_ns)
  echo $(( (t1 - t0) / 1000 ))
}

# `ls -f` of the directory with the names: what reading it costs by itself, in microseconds.
ls_once() {
  local t0 t1
  t0=$(now_ns)
  if [ "$where" = work ]; then ls -f "$work/parent-$1/work" > /dev/null; else ls -f "$work/parent-$1" > /dev/null; fi
  t1=$(now_ns)
  echo $(( (t1 - t0) / 1000 ))
}

# The counts take turns, so that a change in the machine's load falls on all of them alike; one run
# of each first warms the caches.
declare -A times lists
for n in "${counts[@]}"; do run_once "$n" >/dev/null; done
for ((i = 0; i < runs; i++)); do
  for n in "${counts[@]}"; do
    times[$n]+="$(run_once "$n") "
    lists[$n]+="$(ls_once "$n") "
  done
done

base=""
echo "names in the $where directory"
printf '%8s %10s %10s %10s %10s %12s\n' names median_ms min_ms vs_empty ratio ls_f_ms
for n in "${counts[@]}"; do
  read -r median min < <(printf '%s\n' ${times[$n]} | awk '{ print $1 / 1000 }' | stats)
  read -r ls_median _ < <(printf '%s\n' ${lists[$n]} | awk '{ print $1 / 1000 }' | stats)
  [ -n "$base" ] || base=$median
  printf '%8d %10s %10s %+10.2f %10.2f %12s\n' "$n" "$median" "$min" "$(awk -v a="$median" -v b="$base" 'BEGIN { print a - b }')" \
    "$(awk -v a="$median" -v b="$base" 'BEGIN { print a / b }')" "$ls_median"
done
