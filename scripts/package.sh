#!/usr/bin/env bash
# Installs what is missing and builds the Debian package hourvex_VERSION_ARCH.deb into OUT_DIR
# (by default the top of the tree), from a build of its own: the program alone, under /usr,
# with Debian's build and hardening flags.
#   scripts/package.sh [OUT_DIR]
#   sudo apt-get install ./hourvex_*.deb
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
build="${HOURVEX_BUILD:-$top/build-package}"

install_missing "${run_packages[@]}" "${package_packages[@]}"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
configure_and_build -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
bash "$top/packaging/deb.sh" "$build" "${1:-$top}"
