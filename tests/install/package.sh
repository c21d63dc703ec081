#!/usr/bin/env bash
# The Debian package from an existing build: CPack makes
# palvo_<version>_<arch>.deb, which holds the programs and their desktop
# files under /usr, depends on the Qt libraries its programs link and on the
# fonts the window asks for, and draws no error from lintian.
#
#   package.sh BUILD_DIR VERSION
#
# Exit status: 0 passed, 1 failed (with the reason), 77 when a tool it
# needs is missing.
set -uo pipefail

build=${1:?usage: package.sh BUILD_DIR VERSION}
version=${2:?usage: package.sh BUILD_DIR VERSION}
for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "package: '$tool' is not installed (tools/deps.sh test installs it); skipped"
    exit 77
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/palvo-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "package: FAIL: $*"; exit 1; }

(cd "$build" && cpack -B "$work") >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$work/palvo_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb"); cpack made: $(ls "$work"/*.deb 2>/dev/null)"

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/contents"
expected=(
  /usr/bin/palvo
  /usr/share/applications/palvo.desktop
  /usr/share/metainfo/jp.palvo.Palvo.metainfo.xml
  /usr/share/man/man6/palvo.6.gz
  /usr/share/doc/palvo/copyright
)
[ -e "$(dirname "$0")/../../src/app/icons/palvo.svg" ] &&
  expected+=(/usr/share/icons/hicolor/scalable/apps/palvo.svg /usr/share/icons/hicolor/48x48/apps/palvo.png)
[ -x "$build/palvo-bot" ] && expected+=(/usr/bin/palvo-bot /usr/share/man/man6/palvo-bot.6.gz)
[ -x "$build/palvo-web" ] && expected+=(/usr/bin/palvo-web /usr/share/man/man6/palvo-web.6.gz)
for f in "${expected[@]}"; do
  grep -qx "$f" "$work/contents" || fail "$f is not in the package"
done
grep -q '^/usr/local' "$work/contents" && fail "files under /usr/local"

depends=$(dpkg-deb -f "$deb" Depends)
for d in fonts-ipafont-gothic fonts-ipafont-mincho libqt6widgets6 libqt6core6 libc6; do
  grep -qw -- "$d" <<<"$depends" || fail "Depends lacks $d: $depends"
done
# Finding games on the LAN wants Avahi, which the game does without.
grep -qw avahi <<<"$depends" && fail "Depends names Avahi: $depends"
[ "$(dpkg-deb -f "$deb" Recommends)" = avahi-daemon ] || fail "Recommends is not avahi-daemon"

lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1
status=$?
cat "$work/lintian.log"
[ $status -eq 0 ] || fail "lintian reports errors"
echo "package: $(basename "$deb") ($(stat -c %s "$deb") bytes) passed"
