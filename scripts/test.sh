#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through ctest.
#   scripts/test.sh             the whole suite, with a short run of the fuzz targets
#   scripts/test.sh --quick     everyday runs: the whole suite but the soak and the fuzz targets
#   scripts/test.sh --sanitize  the same under AddressSanitizer and UndefinedBehaviorSanitizer
#                               (the fuzz targets run under both in their own build already)
# Further arguments go to ctest.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

sanitize=OFF
selection=()
if [ "${1:-}" = "--quick" ]; then
  selection=(-LE '^(soak|fuzz)$')
  shift
elif [ "${1:-}" = "--sanitize" ]; then
  sanitize=ON
  build="${HOURVEX_BUILD:-$top/build-sanitize}"
  selection=(-LE '^fuzz$')
  # Every report with its stack, and the checks that are off by default.
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
  export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$top/tests/lsan.supp:print_suppressions=0}"
  shift
fi

install_missing "${run_packages[@]}" "${test_packages[@]}"
configure_and_build -DBUILD_TESTING=ON -DHOURVEX_SANITIZE=$sanitize
cd "$build"
ctest --output-on-failure -j "$(nproc)" --test-load "$(nproc)" "${selection[@]}" "$@"
