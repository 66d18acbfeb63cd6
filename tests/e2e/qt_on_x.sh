#!/usr/bin/env bash
# Desktop tests that run on the offscreen platform otherwise, run on a private X server with
# Qt's xcb platform: there the fallback window sends its own pixels to the server.
#   qt_on_x.sh PATH_OF_QT_TESTS GTEST_FILTER
# Exits 77 (skipped) when no X server can start.
set -uo pipefail
source "$(dirname "$0")/xserver.sh"

tests=${1:?usage: qt_on_x.sh PATH_OF_QT_TESTS GTEST_FILTER}
filter=${2:?usage: qt_on_x.sh PATH_OF_QT_TESTS GTEST_FILTER}

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

start_private_display "$work"
export HOME="$work" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
"$tests" --gtest_filter="$filter"
