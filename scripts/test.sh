#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through ctest.
#   scripts/test.sh             the whole suite
#   scripts/test.sh --sanitize  the same under AddressSanitizer and UndefinedBehaviorSanitizer
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

sanitize=OFF
if [ "${1:-}" = "--sanitize" ]; then
  sanitize=ON
  build="${HOURVEX_BUILD:-$top/build-sanitize}"
  shift
fi

install_missing
configure_and_build -DHOURVEX_SANITIZE=$sanitize
cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
