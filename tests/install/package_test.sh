#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Makes the Debian package and the source package from the build under umask 077, into a folder
# of their own, and checks them as a packager would: folder and file modes, owners, the
# licence files, the control fields, lintian (when installed) and the source tree's layout.
#   package_test.sh BUILD_DIR VERSION HARDENED   (HARDENED: ON when the build has the hardening flags)
set -euo pipefail
build=$1 version=$2 hardened=${3:-ON}
out=$(mktemp -d /tmp/loan-package-XXXXXX)
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(umask 077; cd "$out" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out/deb") >"$out/cpack.log" 2>&1 ||
  { cat "$out/cpack.log"; fail "cpack"; }
deb=$(ls "$out"/deb/loan_"$version"-*_*.deb) || fail "no loan_$version-*.deb"

# The ar members (debian-binary, control.tar.gz, data.tar.gz) 0644 and root's, as dpkg-deb makes
# them, whatever the umask: a package under umask 077 is byte for byte the one under 022.
members=$(ar tv "$deb")
bad=$(awk '$1 != "rw-r--r--" || $2 != "0/0"' <<<"$members")
[ -z "$bad" ] || fail "the package's ar members:"$'\n'"$bad"
# Every folder 0755, programs 0755, other files 0644, all root's.
listing=$(dpkg-deb -c "$deb")
bad=$(awk '($1 ~ /^d/ && $1 != "drwxr-xr-x") || ($1 ~ /^-/ && $6 ~ /^\.\/usr\/bin\// && $1 != "-rwxr-xr-x") ||
           ($1 ~ /^-/ && $6 !~ /^\.\/usr\/bin\// && $1 != "-rw-r--r--") || $2 != "root/root"' <<<"$listing")
[ -z "$bad" ] || fail "modes or owners in the package:"$'\n'"$bad"
for f in ./usr/share/doc/loan/copyright ./usr/share/doc/loan/changelog.Debian.gz ./usr/share/mime/packages/loan.xml \
         ./usr/share/icons/hicolor/48x48/apps/loan.png; do
  grep -q " $f\$" <<<"$listing" || fail "the package has no $f"
done
# With the pages built (make web), the package holds them and the planner page's menu entry.
if [ -f "$build/web/pages.txt" ]; then
  for f in ./usr/share/applications/loan-planner.desktop $(sed 's|^|./usr/share/loan/web/|' "$build/web/pages.txt"); do
    grep -q " $f\$" <<<"$listing" || fail "the package has no $f"
  done
  [ "$(dpkg-deb -f "$deb" Recommends)" = xdg-utils ] || fail "Recommends: $(dpkg-deb -f "$deb" Recommends)"
fi
! grep -q 'usr/share/doc/loan/COPYING' <<<"$listing" || fail "the GPL text belongs in common-licenses"
[ "$(dpkg-deb -f "$deb" Version)" = "$version-1" ] || fail "Version: $(dpkg-deb -f "$deb" Version)"
# The programs are hardened and carry no compiler notes.
mkdir "$out/x" && dpkg-deb -x "$deb" "$out/x"
# (A sanitizer build, or one configured with LOAN_HARDEN=OFF, has no hardening flags to check.)
for exe in loan loan-print loan-schedule; do
  [ "$hardened" = ON ] || break
  bin=$out/x/usr/bin/$exe
  # (Read whole first: grep -q leaving a pipe early would fail it under pipefail.)
  header=$(readelf -h "$bin") dynamic=$(readelf -d "$bin") segments=$(readelf -l "$bin")
  symbols=$(readelf -s --wide "$bin") sections=$(readelf -S "$bin")
  grep -q 'Type: *DYN' <<<"$header" || fail "$exe is not PIE"
  grep -q 'BIND_NOW' <<<"$dynamic" || fail "$exe is not bound now"
  grep -q 'GNU_RELRO' <<<"$segments" || fail "$exe has no RELRO"
  grep -q '__stack_chk_fail' <<<"$symbols" || fail "$exe has no stack protector"
  grep -q '__[a-z]*_chk@' <<<"$symbols" || fail "$exe has no fortified calls"
  ! grep -q '\.comment' <<<"$sections" || fail "$exe keeps its .comment section"
done
if command -v lintian >/dev/null; then
  # Errors and warnings fail; informational tags are shown.
  tags=$(lintian --info --pedantic "$deb" 2>&1 | grep -Ev "^N:|running with root privileges" || true)
  [ -z "$(grep -E '^(E|W):' <<<"$tags")" ] || fail "lintian:"$'\n'"$tags"
  [ -z "$tags" ] || echo "$tags"
else
  echo "note: lintian is not installed; the package was not linted"
fi

# The source package: the tree at the top of loan-VERSION-Source/, no build folders in it.
(umask 077; cd "$out" && cpack --config "$build/CPackSourceConfig.cmake" -B "$out/src") >"$out/cpack-src.log" 2>&1 ||
  { cat "$out/cpack-src.log"; fail "cpack (source)"; }
names=$(tar tzf "$out"/src/loan-"$version"-Source.tar.gz)
top=$(cut -d/ -f1 <<<"$names" | sort -u)
[ "$top" = "loan-$version-Source" ] || fail "source package tops: $top"
for f in CMakeLists.txt COPYING Makefile README.md src/app/loan_main.cpp data/loan.desktop; do
  grep -qx "loan-$version-Source/$f" <<<"$names" || fail "the source package has no $f"
done
! grep -Eq "^loan-$version-Source/(usr|build[^/]*|\.git)(/|$)" <<<"$names" || fail "the source package holds usr/, a build or .git"
echo "packages: ok"
