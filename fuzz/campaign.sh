#!/usr/bin/env bash
# Runs one fuzzer of an ORVEX_FUZZ=ON build for a while and reports what it reached.
#
#   fuzz/campaign.sh BUILD_DIR HARNESS SECONDS [libFuzzer flags...]
#
# New inputs go to BUILD_DIR/fuzz-runs/HARNESS (the checked-in seeds of fuzz/corpus/HARNESS are read,
# never written), crashes to BUILD_DIR/fuzz-runs/HARNESS-artifacts/. At the end it prints the
# executions per second, libFuzzer's edge coverage, and the edges reached in the files the harness
# is for (summed over their functions; the sanitizers' own checks count as edges, so no file reaches
# 100%). A crash is minimised with -minimize_crash=1; copy the result into fuzz/corpus/HARNESS/.
set -euo pipefail
build=${1:?usage: campaign.sh BUILD_DIR HARNESS SECONDS [flags...]}
harness=${2:?harness name}
seconds=${3:?seconds}
shift 3
source_dir=$(cd "$(dirname "$0")/.." && pwd)

case $harness in
  database) files="src/engine/database/loader.cpp src/engine/database/header.cpp src/engine/database/discovery.cpp src/engine/database/lookup.cpp src/engine/database/page_record.cpp src/engine/database/decode_line.cpp" ;;
  page) files="src/engine/database/page_record.cpp src/engine/database/decode_line.cpp src/engine/viewer/page_display.cpp src/engine/viewer/cursor.cpp" ;;
  command_line) files="src/engine/startup/entry.cpp src/engine/startup/options.cpp src/engine/startup/key_names.cpp" ;;
  ox_source) files="tools/ox/source_parser.cpp tools/ox/writer.cpp tools/ox/dictionary.cpp tools/ox/line_codec.cpp" ;;
  ox_database) files="tools/ox/reader.cpp tools/ox/source_printer.cpp" ;;
  key_script) files="src/host/key_script.cpp" ;;
  pc_keys) files="src/host/pc_keys.cpp" ;;
  term_keys) files="src/host/term_keys.cpp" ;;
  dos_names) files="src/pc/dos/names.cpp" ;;
  host_options) files="src/host/options.cpp src/host/key_script.cpp" ;;
  command_com) files="src/pc/programs/command_com.cpp src/pc/dos/process.cpp src/pc/dos/files.cpp src/pc/dos/find.cpp" ;;
  environment) files="src/pc/dos/environment.cpp src/pc/dos/drives.cpp" ;;
  request_line) files="src/host/requests.cpp" ;;
  setup_save) files="src/engine/screens/setup_save.cpp src/pc/dos/critical.cpp src/engine/screens/critical.cpp" ;;
  *) echo "campaign.sh: no harness $harness" >&2; exit 2 ;;
esac

runs=$build/fuzz-runs
mkdir -p "$runs/$harness" "$runs/$harness-artifacts"
log=$runs/$harness.log
"$build/fuzz/fuzz_$harness" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$runs/$harness-artifacts/" "$@" "$runs/$harness" "$source_dir/fuzz/corpus/$harness" >"$log" 2>&1 || true

echo "$harness: $(grep -E '^stat::average_exec_per_sec' "$log" | tail -1 | awk '{print $2}') executions per second"
grep -E '^#[0-9]+' "$log" | tail -1 | sed -E 's/.*(cov: [0-9]+ ft: [0-9]+ corp: [^ ]+).*/  libFuzzer: \1/' || true
cov=$runs/$harness.coverage
"$build/fuzz/fuzz_$harness" -runs=0 -print_coverage=1 "$runs/$harness" "$source_dir/fuzz/corpus/$harness" >/dev/null 2>"$cov" || true
for f in $files; do
  grep -E "^(UN)?COVERED_FUNC: .* $source_dir/$f:" "$cov" |
    sed -E 's/.* edges: ([0-9]+)\/([0-9]+) .*/\1 \2/' |
    awk -v f="$f" '{ c += $1; t += $2 } END { if (t) printf "  %-32s %5d of %5d edges (%d%%)\n", f, c, t, 100 * c / t; else printf "  %-32s not instrumented\n", f }'
done
crashes=$(find "$runs/$harness-artifacts" -type f | wc -l)
echo "  crashes kept: $crashes (in $runs/$harness-artifacts)"
