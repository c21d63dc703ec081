#!/usr/bin/env bash
# Palvo installed as a desktop program: `cmake --install` into a fresh
# prefix puts every file in its place, the menu entry and the AppStream data
# pass their validators, the manual pages format cleanly, and the installed
# palvo, started by an ordinary user on a private X display, saves its
# settings into that user's configuration folder.
#
#   installed.sh BUILD_DIR
#
# Exit status: 0 passed, 1 failed (with the reason), 77 when a tool it
# needs is missing.
set -uo pipefail

build=${1:?usage: installed.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
suppressions=$here/../lsan.supp

for tool in desktop-file-validate appstreamcli man Xvfb xdotool import identify setpriv timeout; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "installed: '$tool' is not installed (tools/deps.sh test installs it); skipped"
    exit 77
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/palvo-install.XXXXXX")
prefix=$work/prefix
xvfb_pid=""
palvo_pid=""
cleanup() {
  [ -n "$palvo_pid" ] && kill "$palvo_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# An Xvfb of SIZE on the first free display of FIRST to FIRST+9 (a number
# another server takes meanwhile is passed over); sets $xvfb_pid and
# exports DISPLAY.
start_xvfb() {
  local first=$1 size=$2 n i
  for ((n = first; n < first + 10; n++)); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for ((i = 0; i < 50; i++)); do
      kill -0 "$xvfb_pid" 2>/dev/null || break
      if DISPLAY=":$n" timeout 2 xdotool getdisplaygeometry >/dev/null 2>&1; then
        export DISPLAY=":$n"
        return 0
      fi
      sleep 0.1
    done
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
  done
  return 1
}

log() { printf '[installed %s] %s\n' "$(date +%T)" "$*"; }
fail() {
  log "FAIL: $*"
  if [ -n "$xvfb_pid" ]; then
    mkdir -p "$build/test-shots"
    timeout 15 import -window root "$build/test-shots/installed-failure.png" 2>/dev/null &&
      echo "screenshot: $build/test-shots/installed-failure.png"
  fi
  [ -s "$work/palvo.log" ] && { echo "---- palvo's output"; tail -n 30 "$work/palvo.log"; }
  exit 1
}

# --- The files ----------------------------------------------------------------------
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "cmake --install failed"; }

expected=(
  bin/palvo
  share/applications/palvo.desktop
  share/metainfo/jp.palvo.Palvo.metainfo.xml
  share/man/man6/palvo.6.gz
  share/man/ja/man6/palvo.6.gz
  share/doc/palvo/copyright
)
# The icon comes with the sources that have it.
if [ -e "$here/../../src/app/icons/palvo.svg" ]; then
  expected+=(share/icons/hicolor/scalable/apps/palvo.svg share/icons/hicolor/48x48/apps/palvo.png
             share/icons/hicolor/256x256/apps/palvo.png)
fi
# The computer player comes with the build that has it.
if [ -x "$build/palvo-bot" ]; then
  expected+=(bin/palvo-bot share/man/man6/palvo-bot.6.gz share/man/ja/man6/palvo-bot.6.gz)
fi
# So does the browser guest's program.
if [ -x "$build/palvo-web" ]; then
  expected+=(bin/palvo-web share/man/man6/palvo-web.6.gz share/man/ja/man6/palvo-web.6.gz)
fi
for f in "${expected[@]}"; do
  [ -e "$prefix/$f" ] || fail "not installed: $f"
done
[ -x "$prefix/bin/palvo" ] || fail "bin/palvo is not executable"
for size in 16 32 48 256; do
  png=$prefix/share/icons/hicolor/${size}x$size/apps/palvo.png
  [ -e "$png" ] || continue
  got=$(identify -format '%wx%h' "$png" 2>/dev/null)
  [ "$got" = "${size}x$size" ] || fail "the ${size}x$size icon is $got"
done

# --- Validators -----------------------------------------------------------------------
desktop-file-validate "$prefix/share/applications/palvo.desktop" ||
  fail "desktop-file-validate rejects the menu entry"
appstreamcli validate --no-net "$prefix/share/metainfo/jp.palvo.Palvo.metainfo.xml" ||
  fail "appstreamcli rejects the metainfo file"
grep -q '^Icon=palvo$' "$prefix/share/applications/palvo.desktop" || fail "the entry names no icon 'palvo'"
# The Japanese pages head their synopsis 書式.
for page in "$prefix"/share/man/man6/*.6.gz "$prefix"/share/man/ja/man6/*.6.gz; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$page: $warnings"
  LC_ALL=C.UTF-8 man -E UTF-8 -l "$page" 2>/dev/null | grep -q -e 'SYNOPSIS' -e '書式' ||
    fail "$page shows no synopsis"
done

# --- Settings of an ordinary user -------------------------------------------------------
if [ "$(id -u)" -ne 0 ]; then
  log "not root: the ordinary user's run is left out"
  exit 0
fi
user=65534
chmod 755 "$work" "$prefix"
home=$work/home
mkdir -p "$home"
chown "$user:$user" "$home"

start_xvfb 50 800x600 || fail "no free X display among :50 to :59"

# Started as the user would start it: by name from the menu, with the
# user's own home. Xvfb now and then refuses a new client: start again.
win=""
for attempt in 1 2 3; do
  setpriv --reuid=$user --regid=$user --clear-groups \
    env -i HOME="$home" DISPLAY="$DISPLAY" PATH="$prefix/bin:/usr/bin:/bin" \
    QT_QPA_PLATFORM=xcb LSAN_OPTIONS="suppressions=$suppressions" \
    palvo >"$work/palvo.log" 2>&1 &
  palvo_pid=$!
  for ((i = 0; i < 100; i++)); do
    win=$(xdotool search --onlyvisible --pid "$palvo_pid" --name '^Palvo' 2>/dev/null | head -n 1)
    [ -n "$win" ] && break
    kill -0 "$palvo_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$win" ] && break
  kill "$palvo_pid" 2>/dev/null
  wait "$palvo_pid" 2>/dev/null
  palvo_pid=""
  grep -q "could not connect to display" "$work/palvo.log" || fail "palvo did not open its window"
  log "the display refused palvo; starting it again"
done
[ -n "$win" ] || fail "palvo did not open its window"

# 設定(&S) → 保存(&S); keys sent before the window takes them are lost, so
# the menu is opened again until the file is there. Save writes its keys
# one after the other: the file is whole once the last, UserName, is in.
ini=$home/.config/Palvo/Palvo.ini
for attempt in 1 2 3; do
  timeout 5 xdotool windowfocus --sync "$win" || fail "cannot focus palvo's window"
  timeout 5 xdotool key --clearmodifiers alt+s
  sleep 0.5
  timeout 5 xdotool key s
  for ((i = 0; i < 50; i++)); do
    grep -qs '^UserName=' "$ini" && break 2
    sleep 0.1
  done
  log "no settings file after try $attempt; the menu again"
  timeout 5 xdotool key Escape Escape
done
[ -s "$ini" ] || fail "no $ini after 設定 → 保存"
grep -q '^Port=1000' "$ini" || fail "$ini holds no port: $(cat "$ini")"
[ "$(stat -c %u "$ini")" = "$user" ] || fail "$ini is not the user's own"
[ ! -e "$prefix/bin/Palvo.ini" ] || fail "a Palvo.ini beside the installed program"
log "installed files in place; the user's settings went to ~/.config/Palvo/Palvo.ini"
exit 0
