#!/usr/bin/env bash
# Installs what is missing, builds the program alone (no tests), and starts Hourvex on the
# desktop.
#   scripts/run.sh [LOGFILE]
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing "${run_packages[@]}"
configure_and_build -DBUILD_TESTING=OFF
exec "$build/hourvex" "$@"
