# Shared by run.sh, test.sh and package.sh: install what is missing, configure and build.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${HOURVEX_BUILD:-$top/build}"

# Debian 12 packages. Building and running Hourvex needs only the first list (Qt 6 brings its
# platform plugins and fonts); the tests need the second as well, the package the third.
run_packages=(cmake ninja-build g++ pkgconf qt6-base-dev libxcb-sync-dev libglib2.0-dev)
test_packages=(libgtest-dev libgmock-dev
               xvfb xdotool imagemagick trayer faketime twm xfwm4 dbus-daemon x11-utils procps python3 strace
               python3-dbus python3-gi xfce4-panel
               clang libclang-rt-dev locales
               dpkg-dev lintian appstream desktop-file-utils mandoc)
package_packages=(dpkg-dev)

# install_missing PACKAGE...
install_missing() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    # Another install (a second build, the desktop's updater) holds the lock for a while: wait
    # for it rather than fail.
    local apt=(apt-get -o DPkg::Lock::Timeout=900)
    "${apt[@]}" install -y --no-install-recommends "${missing[@]}" >/dev/null \
      || { "${apt[@]}" update >/dev/null && "${apt[@]}" install -y --no-install-recommends "${missing[@]}" >/dev/null; }
  else
    echo "Missing packages. Run:"
    echo "  sudo apt-get install -y --no-install-recommends ${missing[*]}"
    exit 1
  fi
}

configure_and_build() {
  cmake -S "$top" -B "$build" -G Ninja "$@" >/dev/null
  # On a machine others build on too, start no new compiler while the load is above the
  # number of processors, so that several builds at once don't exhaust its memory.
  cmake --build "$build" -- -l "$(nproc)"
}
