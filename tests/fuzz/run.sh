#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer, under AddressSanitizer and
# UndefinedBehaviorSanitizer, in a build folder of their own, and runs each for a while.
#   tests/fuzz/run.sh [SECONDS]    each target runs SECONDS (default 60)
# HOURVEX_FUZZ_BUILD names the build folder (default build-fuzz at the top of the tree). The
# corpus each target grows from its seeds (seeds/<target>/) is kept there, and so is any input
# that breaks a target.
# Exits 77, which ctest counts as skipped, where clang or its fuzzer runtime is missing.
set -euo pipefail
seconds="${1:-60}"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(cd "$here/../.." && pwd)
build="${HOURVEX_FUZZ_BUILD:-$top/build-fuzz}"

compiler=""
for candidate in "${HOURVEX_FUZZ_CXX:-}" clang++ clang++-14; do
  if [ -n "$candidate" ] && command -v "$candidate" >/dev/null; then compiler=$(command -v "$candidate"); break; fi
done
if [ -z "$compiler" ]; then
  echo "fuzzing skipped: no clang++ (install clang and libclang-rt-14-dev)"
  exit 77
fi
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' >"$probe/probe.cpp"
if ! "$compiler" -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" 2>"$probe/errors"; then
  echo "fuzzing skipped: $compiler cannot link libFuzzer (install libclang-rt-14-dev)"
  exit 77
fi

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" >/dev/null
cmake --build "$build" ${HOURVEX_FUZZ_JOBS:+-j "$HOURVEX_FUZZ_JOBS"} | tail -n 1

# The targets' scratch files go to memory where there is some: the incremental log file is
# flushed to the disk on every write.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

failed=()
for target in "$build"/*_fuzz; do
  name=$(basename "$target")
  mkdir -p "$build/corpus/$name" "$build/found"
  options=(-max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048
           -artifact_prefix="$build/found/$name-" -print_final_stats=1)
  [ -f "$here/$name.dict" ] && options+=(-dict="$here/$name.dict")
  # New inputs go to the first folder only: the seeds stay as they are.
  seeds=()
  [ -d "$here/seeds/$name" ] && seeds=("$here/seeds/$name")
  if "$target" "${options[@]}" "$build/corpus/$name" "${seeds[@]}" >"$build/$name.log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/$name.log")
    coverage=$(grep -o 'cov: [0-9]*' "$build/$name.log" | tail -n 1)
    echo "$name: ${runs:-?} inputs tried in ${seconds}s, $coverage, nothing broke"
  else
    echo "$name: FAILED; the input that broke it is in $build/found/"
    tail -n 40 "$build/$name.log"
    failed+=("$name")
  fi
done
[ ${#failed[@]} -eq 0 ]
