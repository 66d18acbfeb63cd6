#!/usr/bin/env bash
# What a packager and a software centre look at, on the tree the suite built:
#   package_test.sh deb    SOURCE_DIR BUILD_DIR VERSION RELEASE_DATE
#     the Debian package: its files, its control fields, Depends from dpkg-shlibdeps, lintian,
#     the packaged program's --version and --help, and its clock program started from it
#   package_test.sh files  SOURCE_DIR BUILD_DIR VERSION RELEASE_DATE
#     the desktop entry, the metainfo, the changelog and the manual through their checkers, and
#     the icons: every size unblurred, whole-pixel scaled where the size allows
#   package_test.sh notests SOURCE_DIR BUILD_DIR
#     the program configures with tests off without any test framework
set -uo pipefail

what=${1:?usage: package_test.sh deb|files|notests SOURCE_DIR BUILD_DIR [VERSION RELEASE_DATE]}
source_dir=${2:?} build=${3:?} version=${4:-} release_date=${5:-}
id=org.hourvex.hourvex
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
need() { command -v "$1" >/dev/null || { echo "FAILED: $1 is not installed (apt-get install $2)"; exit 1; }; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# expect NAME EXPECTED ACTUAL
expect() { [ "$2" = "$3" ] || fail "$1: expected [$2], got [$3]"; }

check_deb() {
  need dpkg-shlibdeps dpkg-dev
  need lintian lintian
  local deb
  deb=$(bash "$source_dir/packaging/deb.sh" "$build" "$work/out") || { fail "deb.sh failed"; return; }
  expect "package name" "$work/out/hourvex_${version}_$(dpkg --print-architecture).deb" "$deb"

  local files
  files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | LC_ALL=C sort)
  local expected="./usr/bin/hourvex
./usr/libexec/hourvex/hourvex-clock
./usr/share/applications/$id.desktop
./usr/share/doc/hourvex/README.md
./usr/share/doc/hourvex/changelog.gz
./usr/share/doc/hourvex/copyright"
  for size in 128 16 22 24 256 32 48 64; do
    expected+=$'\n'"./usr/share/icons/hicolor/${size}x$size/apps/hourvex.png"
  done
  expected+=$'\n'"./usr/share/man/man1/hourvex.1.gz
./usr/share/metainfo/$id.metainfo.xml"
  expect "files" "$expected" "$files"

  expect Package hourvex "$(dpkg-deb -f "$deb" Package)"
  expect Version "$version" "$(dpkg-deb -f "$deb" Version)"
  expect Section utils "$(dpkg-deb -f "$deb" Section)"
  [ -n "$(dpkg-deb -f "$deb" Description | sed -n 2p)" ] || fail "no long description"
  # Edit/view log file opens the log through the desktop's opener where one is installed.
  expect Recommends xdg-utils "$(dpkg-deb -f "$deb" Recommends)"
  # What a crash loses is told the same way wherever the program is described.
  local description
  description=$(dpkg-deb -f "$deb" Description | tr -s ' \n' ' ')
  for claim in "a crash loses at most the time since the last save" "loses the running session"; do
    case $description in *"$claim"*) ;; *) fail "the package description does not say \"$claim\"" ;; esac
  done
  case $description in *"loses nothing"*) fail "the package description says a crash loses nothing" ;; esac

  # The libraries the program links, each with the lowest version dpkg-shlibdeps found, and the
  # Qt platform plugins; nothing the tests link.
  local depends names
  depends=$(dpkg-deb -f "$deb" Depends)
  names=$(echo "$depends" | tr ',' '\n' | awk '{print $1}' | LC_ALL=C sort | tr '\n' ' ')
  expect "Depends" "libc6 libgcc-s1 libglib2.0-0 libqt6core6 libqt6dbus6 libqt6gui6 libqt6widgets6 libstdc++6 libxcb-sync1 libxcb1 qt6-qpa-plugins " "$names"
  for library in libc6 libqt6core6 libqt6widgets6 libstdc++6; do
    echo "$depends" | grep -q "$library (>= " || fail "Depends has no version for $library: $depends"
  done

  local tags
  tags=$(lintian "$deb" 2>&1 | grep -E '^[EW]: ')
  [ -z "$tags" ] || fail "lintian: $tags"

  dpkg-deb -x "$deb" "$work/root"
  local program="$work/root/usr/bin/hourvex"
  expect "--version" "hourvex $version
$(grep -m1 '^Copyright (c) ' "$source_dir/LICENSE")
Released under the MIT licence." "$("$program" --version)"
  "$program" --help | tail -2 | grep -q '"Reporting problems and contributing"' \
    || fail "--help does not end with where to report problems"
  # The command the package installs links no Qt; the clock program it starts from the
  # package's own folders does.
  readelf -d "$program" | grep -i 'NEEDED.*libQt' && fail "usr/bin/hourvex links Qt"
  readelf -d "$work/root/usr/libexec/hourvex/hourvex-clock" | grep -q 'NEEDED.*libQt6Widgets' \
    || fail "the clock program links no Qt Widgets"
  local said
  said=$(env -u DISPLAY "$program" work.log 2>&1)
  expect "the packaged clock started without a display" \
    "hourvex: cannot open the display (DISPLAY is not set) 1" "$said $?"
  grep -q '^## Reporting problems and contributing' "$work/root/usr/share/doc/hourvex/README.md" \
    || fail "the README that --help names has no section \"Reporting problems and contributing\""
  grep -q '^License: Expat' "$work/root/usr/share/doc/hourvex/copyright" \
    || fail "the copyright file names no licence"
}

check_files() {
  need desktop-file-validate desktop-file-utils
  need appstreamcli appstream
  need mandoc mandoc
  need compare imagemagick
  local packaging="$source_dir/packaging"

  local out
  out=$(desktop-file-validate "$packaging/$id.desktop" 2>&1) || fail "desktop-file-validate: $out"
  [ -z "$out" ] || fail "desktop-file-validate: $out"
  # Registered for no file type: opening a text file with Hourvex would append a session line
  # to it unasked.
  grep -q '^MimeType=' "$packaging/$id.desktop" && fail "the desktop entry registers a MIME type"
  out=$(appstreamcli validate --no-net --pedantic "$packaging/$id.metainfo.xml" 2>&1) \
    || fail "appstreamcli: $out"
  echo "$out" | grep -E '^[EWIP]: ' && fail "appstreamcli: $out"
  grep -q "<id>$id</id>" "$packaging/$id.metainfo.xml" || fail "the metainfo's id is not $id"
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$packaging/$id.metainfo.xml" \
    || fail "the metainfo launches no $id.desktop"

  local text claim
  text=$(tr -s ' \n' ' ' <"$packaging/$id.metainfo.xml")
  for claim in "a crash loses at most the time since the last save" "loses the running session"; do
    case $text in *"$claim"*) ;; *) fail "the metainfo does not say \"$claim\"" ;; esac
  done
  case $text in *"loses nothing"*) fail "the metainfo says a crash loses nothing" ;; esac

  # The newest release in the metainfo and the changelog is this version, released that day.
  grep -m1 '<release ' "$packaging/$id.metainfo.xml" | grep -q "version=\"$version\" date=\"$release_date\"" \
    || fail "the metainfo's newest release is not $version of $release_date"
  expect "changelog version" "$version" "$(dpkg-parsechangelog -l "$packaging/debian/changelog" -S Version)"
  expect "changelog date" "$release_date" \
    "$(date -u -d "$(dpkg-parsechangelog -l "$packaging/debian/changelog" -S Date)" +%F)"

  out=$(mandoc -T lint -W warning "$build/packaging/hourvex.1" 2>&1) || fail "mandoc: $out"
  [ -z "$out" ] || fail "mandoc: $out"

  # No blur: each icon has the resource's two colours only. At a multiple of 32 it is the 32 px
  # icon with each pixel repeated; at the other sizes the 32 px icon's reading is in it whole.
  local icons="$build/packaging/icons" size
  convert "$icons/32x32/apps/hourvex.png" -shave 1x1 -trim +repage "$work/reading.png"
  for size in 16 22 24 32 48 64 128 256; do
    local icon="$icons/${size}x$size/apps/hourvex.png"
    expect "icon $size" "${size}x$size 2" "$(identify -format '%wx%h %k' "$icon")"
    if [ $((size % 32)) -eq 0 ]; then
      convert "$icons/32x32/apps/hourvex.png" -scale "${size}x$size" "$work/scaled.png"
      expect "icon $size scaled" 0 "$(compare -metric AE "$icon" "$work/scaled.png" null: 2>&1)"
    else
      local scale=$(((size + 16) / 32)); [ $scale -lt 1 ] && scale=1
      convert "$work/reading.png" -scale "$((scale * 100))%" "$work/part.png"
      local found
      found=$(compare -metric AE -subimage-search "$icon" "$work/part.png" null: 2>&1 | awk '{print $1}')
      expect "icon $size holds the reading at ${scale}x" 0 "$found"
    fi
  done
}

check_notests() {
  # Qt Test and GoogleTest must not even be looked for.
  cmake -S "$source_dir" -B "$work/build" -G Ninja -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    >"$work/configure.log" 2>&1 || { fail "configuring with tests off: $(tail -20 "$work/configure.log")"; return; }
  grep -q '^Qt6Test_DIR:' "$work/build/CMakeCache.txt" && fail "Qt Test was looked for with tests off"
  [ -e "$work/build/tests" ] && fail "the tests are configured with tests off"
}

case "$what" in
  deb) check_deb ;;
  files) check_files ;;
  notests) check_notests ;;
  *) echo "unknown check: $what"; exit 2 ;;
esac
[ $failures -eq 0 ] && echo "PASSED" || exit 1
