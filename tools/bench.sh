#!/usr/bin/env bash
# Builds Palvo in Release (build-bench) and runs every benchmark, each beside
# a baseline measured in the same run: start-up, processor time and peak
# memory against the least program that draws the same first window (and a
# bare Qt Widgets window), a pick's round trip against a plain-socket and a
# flushing Qt-socket ping-pong, a failed send against a busy loop, memory
# after many games against after ten, the computer player's levels and
# games per second, and start-up with a 10 MB settings file. Not part of
# tools/test.sh.
#
#   bash tools/bench.sh
# PALVO_BENCH_JOBS: build jobs (default: the number of processors).
# PALVO_BENCH_QUICK=1: fewer runs and games, for a quick look.
set -euo pipefail
cd "$(dirname "$0")/.."
# Start-up is timed on Xvfb under a private session bus, as on a desktop.
tools/deps.sh bench
dir=build-bench
launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPALVO_BENCH=ON "${launcher[@]}" >/dev/null
benches=(palvo bench_same_pixels_window bench_baseline_window bench_startup bench_round_trip bench_send_wait bench_many_games
  bench_bot bench_settings_startup)
cmake --build "$dir" -j "${PALVO_BENCH_JOBS:-$(nproc)}" --target "${benches[@]}"

runs=11 trips=200 games=10000 botGames=20000
if [ "${PALVO_BENCH_QUICK:-}" = 1 ]; then runs=5 trips=50 games=1000 botGames=2000; fi

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR="$work/runtime"
# The Japanese window whatever the machine's language: the same-pixels
# program draws that one.
export LANGUAGE=ja
mkdir -m 700 "$XDG_RUNTIME_DIR"

# Start-up is measured on a real X display when Xvfb is there: a private
# one, so nothing else draws on it.
start_xvfb() {
  local n i
  command -v Xvfb >/dev/null 2>&1 || return 1
  for n in 71 72 73 74 75 76 77 78 79; do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for ((i = 0; i < 50; i++)); do
      kill -0 "$xvfb_pid" 2>/dev/null || break
      [ -e "/tmp/.X11-unix/X$n" ] && { display=":$n"; return 0; }
      sleep 0.1
    done
    kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; xvfb_pid=""
  done
  return 1
}

echo "== machine: $(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg), $(date -u '+%Y-%m-%d %H:%M UTC')"
status=0
# The same-pixels program is a fair baseline only while it draws what palvo
# draws: both first windows are compared pixel for pixel before timing.
same_pixels() {
  local which pid shot
  for which in palvo bench_same_pixels_window; do
    rm -f "$dir/Palvo.ini"
    (cd "$work" && exec env HOME="$work" XDG_CONFIG_HOME="$work/config" DISPLAY="$display" QT_QPA_PLATFORM=xcb \
      "$OLDPWD/$dir/$which") 2>/dev/null &
    pid=$!
    DISPLAY="$display" timeout 10 xdotool search --sync --onlyvisible --name Palvo >/dev/null 2>&1 || true
    sleep 1
    shot="$work/$which.png"
    DISPLAY="$display" import -window root -crop 400x400+0+0 "$shot" 2>/dev/null || true
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
  done
  compare -metric AE "$work/palvo.png" "$work/bench_same_pixels_window.png" /dev/null 2>&1
}

startup() {
  rm -f "$dir/Palvo.ini"
  (cd "$work" && HOME="$work" XDG_CONFIG_HOME="$work/config" dbus-run-session -- \
    "$OLDPWD/$dir/bench_startup" "$OLDPWD/$dir/palvo" "$OLDPWD/$dir/bench_same_pixels_window" \
    "$OLDPWD/$dir/bench_baseline_window" $runs) 2> >(grep -v "Failed to set fd limit" >&2)
}

if start_xvfb; then
  echo "== 1, 2. start-up and peak memory (Xvfb $display, private session bus)"
  differing=$(same_pixels) || true
  if [ "$differing" = 0 ]; then
    echo "first windows of palvo and the same-pixels program: identical"
  else
    echo "first windows of palvo and the same-pixels program DIFFER ($differing pixels): its ratio means little"
    status=1
  fi
  # The program keeps Palvo.ini beside itself: a run starts without one.
  DISPLAY="$display" QT_QPA_PLATFORM=xcb startup || status=1
else
  echo "== 1, 2. start-up and peak memory (offscreen: no Xvfb)"
  QT_QPA_PLATFORM=offscreen startup || status=1
fi
export QT_QPA_PLATFORM=offscreen
echo "== 3. a pick's round trip"
"$dir/bench_round_trip" $trips || status=1
echo "== 4. a failed send"
"$dir/bench_send_wait" || status=1
echo "== 5. many games"
"$dir/bench_many_games" $games || status=1
echo "== 6. the computer player"
"$dir/bench_bot" $botGames || status=1
echo "== 6. start-up with a 10 MB settings file"
# The offscreen platform says at every window that it ignores size hints.
"$dir/bench_settings_startup" 2> >(grep -v "does not support propagateSizeHints" >&2) || status=1
exit $status
