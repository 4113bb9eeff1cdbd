#!/usr/bin/env bash
# Builds the fuzz targets of the loaders (statistics file, side file, the side file's
# records, font, sprites, the message catalogue) with
# clang's libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer, and runs
# each of them: RUNS inputs (default 2000, with a fixed seed, so the short run does
# the same every time), or whatever libFuzzer options follow.
# Usage: scripts/fuzz.sh [RUNS] [libFuzzer options...]
#   scripts/fuzz.sh -1 -max_total_time=3600    about an hour for each loader
# The inputs found are kept in build-fuzz/corpus/ for the next run; a crash leaves
# its input in build-fuzz/ and ends the script with a failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-2000}
[ $# -gt 0 ] && shift
build="$root/build-fuzz"
ZIRPEL_TARGET=fuzz "$root/scripts/setup.sh" --fuzz "$build"

# The targets write each input to a file of their own in TMPDIR: a directory of this
# run, in memory where possible (the statistics target saves every input), removed
# at the end.
scratch=/tmp
[ -w /dev/shm ] && scratch=/dev/shm
TMPDIR=$(mktemp -d "$scratch/zirpel-fuzz-run-XXXXXX")
export TMPDIR
trap 'rm -rf "$TMPDIR"' EXIT
data="$build/share/zirpel"
# The records target starts from what the program writes in each record.
records_seeds="$TMPDIR/records-seeds"
mkdir -p "$records_seeds"
"$build/fuzz/records_seeds" "$records_seeds"
# The statistics loader starts from the default file and a full one (256 tests, 256
# progress points), and its inputs may grow to the largest file the program writes
# (both strings and 256 combinations of 255 characters each, both lists full:
# 256 + 6 + 256 + 2 + 256 * 512 + 648 + 4 + 2 + 256 * 4 + 2 + 256 * 7 bytes).
declare -A seeds=([statistics]="$root/fuzz/seeds/ZIRPEL.STS $root/fuzz/seeds/full-ZIRPEL.STS"
  [sidefile]="$root/fuzz/seeds/ZIRPEL.EXT" [records]="$records_seeds/*"
  [font]="$data/system.chr" [sprite]="$data/std256.spr"
  [catalogue]="$build/share/locale/en/LC_MESSAGES/zirpel.mo")
declare -A max_len=([statistics]=135064 [sidefile]=70000 [records]=70000 [font]=70000
  [sprite]=70000 [catalogue]=70000)
# libFuzzer lets the length grow slowly from the seeds' by itself (in 75 s the
# statistics inputs stayed at the full seed's 3731 bytes); allowed up to max_len at
# once, inputs of 15 KB with lists and combinations beyond the tables came within
# 40 s at the same speed.
declare -A len_control=([statistics]=0 [sidefile]=100 [records]=100 [font]=100 [sprite]=100
  [catalogue]=100)
for name in statistics sidefile records font sprite catalogue; do
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  # shellcheck disable=SC2086 # a list of seed files
  cp ${seeds[$name]} "$corpus/"
  echo "fuzz_$name:"
  log="$build/fuzz_$name.log"
  if ! ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$build/fuzz/fuzz_$name" -runs="$runs" -seed=1 -max_len="${max_len[$name]}" \
    -len_control="${len_control[$name]}" -rss_limit_mb=4096 -artifact_prefix="$build/" \
    -print_final_stats=1 "$@" "$corpus" >"$log" 2>&1; then
    tail -n 60 "$log"
    exit 1
  fi
  grep -E '^(#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units)' "$log" || true
done
