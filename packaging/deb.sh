#!/usr/bin/env bash
# Makes hourvex_VERSION_ARCH.deb from a built tree: installs it under /usr into a folder laid out
# as Debian's tools expect, compresses what Debian keeps compressed, and writes the control file,
# whose Depends dpkg-shlibdeps finds from the libraries the two programs link. Prints the package's
# path. scripts/package.sh configures the tree for it (under /usr, Debian's build flags).
#   deb.sh BUILD_DIR OUT_DIR
set -euo pipefail
umask 022

build=$(cd "${1:?usage: deb.sh BUILD_DIR OUT_DIR}" && pwd)
mkdir -p "${2:?usage: deb.sh BUILD_DIR OUT_DIR}"
out=$(cd "$2" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root="$work/debian/hourvex"
DESTDIR="$root" cmake --install "$build" --prefix /usr --strip >/dev/null
# The front and the clock program it starts.
programs=(usr/bin/hourvex usr/libexec/hourvex/hourvex-clock)
# As Debian's own packaging strips: the compilers' names are no use in the programs.
for program in "${programs[@]}"; do strip --remove-section=.comment "$root/$program"; done

doc="$root/usr/share/doc/hourvex"
gzip -9n "$root/usr/share/man/man1/hourvex.1"
gzip -9nc "$here/debian/changelog" >"$doc/changelog.gz"

# dpkg-shlibdeps reads the source's control file, which only needs to name the package, and
# finds the package's folder by its DEBIAN folder.
mkdir -p "$root/DEBIAN"
printf 'Source: hourvex\n\nPackage: hourvex\nArchitecture: any\n' >"$work/debian/control"
depends=$(cd "$work" && dpkg-shlibdeps -O "${programs[@]/#/-edebian/hourvex/}")
depends=${depends#shlibs:Depends=}
architecture=$(dpkg --print-architecture)
size=$(du -sk --apparent-size "$root/usr" | cut -f1)

grep -v '^#' "$build/packaging/debian/control" \
  | sed -e "s/\${Architecture}/$architecture/" -e "s/\${Installed-Size}/$size/" \
        -e "s/\${shlibs:Depends}/$depends/" >"$root/DEBIAN/control"
(cd "$root" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"

version=$(sed -n 's/^Version: //p' "$root/DEBIAN/control")
deb="$out/hourvex_${version}_${architecture}.deb"
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "$deb"
