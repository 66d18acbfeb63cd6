#!/bin/bash
# Compiles the locales the tests run under into a folder of the build, so no test depends on
# the locales this machine happens to have installed. Always succeeds: a test whose locale
# could not be made skips and says why.
set -u
folder=$1
shift
mkdir -p "$folder"
if ! command -v localedef >/dev/null; then
  echo "localedef is missing (package locales): the tests that need a locale will skip"
  exit 0
fi
for name in "$@"; do
  [ -d "$folder/$name.UTF-8" ] && continue
  # Made beside its place and moved in whole, so a test never meets half a locale.
  partial="$folder/.$name.$$"
  if localedef -i "$name" -f UTF-8 "$partial" 2>/dev/null || [ -f "$partial/LC_TIME" ]; then
    mv -T "$partial" "$folder/$name.UTF-8" 2>/dev/null || rm -rf "$partial"
  else
    rm -rf "$partial"
    echo "cannot make the locale $name.UTF-8: the tests that need it will skip"
  fi
done
exit 0
