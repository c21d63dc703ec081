#!/usr/bin/env bash
# One Palvo window on a private X display plays a whole match against the
# computer, as a player alone would: 通信 → コンピュータと対戦 by its access
# keys with no name and no port set, boxes closed with Return, picks by
# double clicks, the second game with 開始, and the same menu item again to
# end the match. What the window shows is read back from screenshots.
#
#   play_computer.sh PATH/TO/palvo
#
# PALVO_E2E_SHOTS  directory that keeps the screenshots (default: a new
#                  temporary directory; the paths are printed at the end)
# PALVO_E2E_SEED   seed of the cell choices (default: random; printed)
#
# Exit status: 0 when the match played through, 1 on a failure (with the
# reason), 77 when a tool it needs is missing.
set -uo pipefail

palvo=${1:-}
here=$(cd "$(dirname "$0")" && pwd)
suppressions=$here/../lsan.supp

for tool in Xvfb xdotool import convert python3 timeout; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "play_computer: '$tool' is not installed (tools/deps.sh test installs it); skipped"
    exit 77
  fi
done
if [ -z "$palvo" ] || [ ! -x "$palvo" ]; then
  echo "play_computer: usage: play_computer.sh PATH/TO/palvo (no program at '$palvo')"
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/palvo-e2e-computer.XXXXXX")
source "$here/x_display.sh"
shots=${PALVO_E2E_SHOTS:-$(mktemp -d "${TMPDIR:-/tmp}/palvo-e2e-computer-shots.XXXXXX")}
mkdir -p "$shots" || { echo "play_computer: cannot create $shots"; exit 1; }
seed=${PALVO_E2E_SEED:-$(( ($$ + $(date +%s)) % 32768 ))}
RANDOM=$seed

readonly Top=20 Left=40
pid="" win="" px="" py="" xvfb_pid="" shot_no=0 last_shot="" boxes_seen=0
shot_list=()
declare -A seen_window=()

log() { printf '[play_computer %s] %s\n' "$(date +%T)" "$*"; }
now_ms() { date +%s%3N; }

fail() {
  log "FAIL: $*"
  grab_shot failure 2>/dev/null
  [ -s "$work/palvo.log" ] && { echo "---- output of the program (last lines)"; tail -n 30 "$work/palvo.log"; }
  [ ${#shot_list[@]} -gt 0 ] && printf 'screenshot: %s\n' "${shot_list[@]}"
  exit 1
}

cleanup() {
  local p i
  for p in "$pid" "$xvfb_pid"; do
    [ -z "$p" ] && continue
    kill "$p" 2>/dev/null
    for ((i = 0; i < 30; i++)); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$p" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'log "interrupted"; exit 130' INT TERM

xdo() { timeout 5 xdotool "$@"; }


# --- Screenshots ------------------------------------------------------------------

# The card as 25 letters in row order, each cell sampled below its digits.
read_card() {
  local i pts=() c out=""
  for ((i = 0; i < 25; i++)); do pts+=("$((px + 4 + (i % 5) * 30 + 2)),$((py + 4 + (i / 5) * 30 + 25))"); done
  while read -r c; do out+=$(letter_of "$c"); done < <(pixels "$1" "${pts[@]}")
  echo "$out"
}
look() {
  grab "$work/now.png" || fail "cannot take a screenshot"
  card=$(read_card "$work/now.png")
}
count_of() { local t=${1//[^$2]/}; echo ${#t}; }
full_lines() {
  local c=$1 n=0 line i ok
  for line in "0 1 2 3 4" "5 6 7 8 9" "10 11 12 13 14" "15 16 17 18 19" "20 21 22 23 24" \
              "0 5 10 15 20" "1 6 11 16 21" "2 7 12 17 22" "3 8 13 18 23" "4 9 14 19 24" \
              "0 6 12 18 24" "4 8 12 16 20"; do
    ok=1
    for i in $line; do [ "${c:$i:1}" = B ] || ok=0; done
    n=$((n + ok))
  done
  echo $n
}
# Status panel n: whether it shows any text.
panel_box() {
  local n=$1 x0
  x0=$(( n == 0 ? 0 : 120 + (n - 1) * 50 ))
  echo "$(( (n == 0 ? 116 : 46) ))x14+$((Left + x0 + 2))+$((py - 20 + 182 + 5))"
}
has_text_in() {
  local m
  m=$(convert "$1" -crop "$2" +repage -colorspace gray -format '%[fx:minima<0.5?1:0]' info:)
  [ "$m" = 1 ]
}
panel_sig() { convert "$1" -crop "$2" +repage -format '%#' info:; }

# --- The program --------------------------------------------------------------------

# Starts palvo and finds its main window. Xvfb now and then refuses a new
# client: the program then ends at once, and is started again.
start_palvo() {
  local attempt deadline w
  mkdir -p "$work/me"
  cp "$palvo" "$work/me/palvo"
  # No name and no port: the computer needs neither.
  printf '[Form]\r\nTop=%d\r\nLeft=%d\r\n' "$Top" "$Left" >"$work/me/Palvo.ini"
  for attempt in 1 2 3 4 5; do
    (
      cd "$work/me" || exit 1
      export QT_QPA_PLATFORM=xcb
      export LSAN_OPTIONS="suppressions=$suppressions${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
      exec ./palvo
    ) >"$work/palvo.log" 2>&1 &
    pid=$!
    deadline=$(( $(now_ms) + 30000 ))
    while [ "$(now_ms)" -lt "$deadline" ]; do
      if ! kill -0 "$pid" 2>/dev/null; then
        grep -qi "could not connect to display" "$work/palvo.log" || fail "the program ended at start"
        log "the display refused the program (attempt $attempt); starting it again"
        pid=""
        sleep 1
        continue 2
      fi
      w=$(xdo search --all --onlyvisible --pid "$pid" --name '^Palvo  Nodu$' 2>/dev/null | head -n 1)
      if [ -n "$w" ]; then win=$w; return 0; fi
      sleep 0.2
    done
    fail "the main window \"Palvo  Nodu\" did not appear"
  done
  fail "the display refused the program five times"
}

find_panel() {
  local x y i c pts=()
  x=$((Left + 20))
  for ((y = Top; y < Top + 100; y++)); do pts+=("$x,$y"); done
  i=0
  while read -r c; do
    if [ "$c" = 808000 ]; then py=$((Top + i)); break; fi
    i=$((i + 1))
  done < <(pixels "$1" "${pts[@]}")
  [ -n "$py" ] || fail "no olive card panel below the menu bar"
  px=$((Left + 7))
}

other_windows() {
  local w
  for w in $(xdo search --all --onlyvisible --pid "$pid" 2>/dev/null); do
    [ "$w" = "$win" ] && continue
    printf '%s\t%s\n' "$w" "$(xdo getwindowname "$w" 2>/dev/null)"
  done
}

# Closes every open box with Return, counting the new ones.
close_boxes() {
  local deadline w name found
  deadline=$(( $(now_ms) + 15000 ))
  while :; do
    found=0
    while IFS=$'\t' read -r w name; do
      [ -z "$w" ] && continue
      found=1
      if [ -z "${seen_window[$w]:-}" ]; then
        seen_window[$w]=1
        boxes_seen=$((boxes_seen + 1))
        log "a box \"$name\""
        [ "$name" = "確　認" ] || fail "a window \"$name\"; boxes are captioned \"確　認\""
        sleep 0.3
        grab_shot box
      fi
      xdo windowfocus --sync "$w" >/dev/null 2>&1
      xdo key Return >/dev/null 2>&1
      sleep 0.2
    done < <(other_windows)
    [ "$found" = 0 ] && return 0
    [ "$(now_ms)" -lt "$deadline" ] || fail "boxes stay open after Return"
  done
}

wait_box() {
  local deadline=$(( $(now_ms) + $1 ))
  while [ "$(now_ms)" -lt "$deadline" ]; do
    [ -n "$(other_windows)" ] && return 0
    sleep 0.1
  done
  return 1
}

menu() {
  xdo windowfocus --sync "$win" || fail "cannot focus the window"
  xdo key alt+"$1" || fail "cannot type on the window"
  sleep 0.4
  xdo key "$2" || fail "cannot type on the window"
  sleep 0.3
}

double_click() {
  local x=$((px + 4 + ($1 % 5) * 30 + 14)) y=$((py + 4 + ($1 / 5) * 30 + 14))
  xdo mousemove "$x" "$y" || fail "cannot move the pointer"
  sleep 0.1
  xdo click --repeat 2 --delay 80 1 || fail "cannot click"
}

# Plays one game to its end: a free cell at random whenever it is the
# player's turn (as many own picks as the computer's: the child moves
# first); the computer answers each pick at once. Sets $result.
play_game() {
  local n=$1 r b free i deadline boxes_before
  while :; do
    close_boxes
    look
    [[ "$card" =~ ^[WRB]{25}$ ]] || fail "game $n: the card reads $card"
    r=$(count_of "$card" R)
    b=$(count_of "$card" B)
    if [ "$(full_lines "$card")" != 0 ]; then result=win; break; fi
    [ "$r" = "$b" ] || fail "game $n: $r own picks against $b of the computer's on the player's turn"
    free=()
    for ((i = 0; i < 25; i++)); do [ "${card:$i:1}" = W ] && free+=("$i"); done
    i=${free[$((RANDOM % ${#free[@]}))]}
    boxes_before=$boxes_seen
    double_click "$i"
    # The pick turns red, and the computer's answer turns a cell blue, or
    # the game ended with the pick (a box tells the result).
    deadline=$(( $(now_ms) + 8000 ))
    while :; do
      sleep 0.3
      close_boxes
      look
      [ "${card:$i:1}" = R ] && [ "$(count_of "$card" B)" -gt "$b" ] && break
      if [ "${card:$i:1}" = R ] && [ $(( $(now_ms) + 5000 )) -gt "$deadline" ] &&
         [ "$boxes_seen" -gt "$boxes_before" ]; then
        # No answer, and a box came: the pick ended the game.
        [ $((r + b + 1)) = 25 ] && result=draw || result=loss
        break 2
      fi
      [ "$(now_ms)" -lt "$deadline" ] || fail "game $n: the pick of cell $i got no answer (card $card)"
    done
    log "game $n: picked cell $i; card $card"
  done
  local picks=$(( $(count_of "$card" R) + $(count_of "$card" B) ))
  log "game $n: $result after $picks picks"
  grab_shot "game-$n-end"
  # After the end a double click is ignored, without a box.
  free=()
  for ((i = 0; i < 25; i++)); do [ "${card:$i:1}" = W ] && free+=("$i"); done
  if [ ${#free[@]} -gt 0 ]; then
    boxes_before=$boxes_seen
    double_click "${free[0]}"
    sleep 1
    close_boxes
    look
    [ "$boxes_seen" = "$boxes_before" ] && [ "${card:${free[0]}:1}" = W ] ||
      fail "game $n: a pick after the end was not ignored"
  fi
}

# --- The match -----------------------------------------------------------------------

log "seed $seed (PALVO_E2E_SEED=$seed plays the same cells again)"
start_xvfb 80 800x600 || fail "no free X display among :80 to :89"
log "X display $DISPLAY"
start_palvo
sleep 0.5
grab_shot start || fail "cannot take a screenshot"
find_panel "$last_shot"
[ "$(read_card "$last_shot")" = "$(printf 'O%.0s' {1..25})" ] || fail "cells shown before any game"

# The item is in the Communication menu, after the child's.
xdo windowfocus --sync "$win"
xdo key alt+c
sleep 0.5
grab_shot menu-c
xdo key Escape; sleep 0.2; xdo key Escape; sleep 0.3

# One choice: the computer connects, names are exchanged, the first game is dealt.
menu c p
wait_box 10000 || fail "choosing the computer showed no box (the names exchanged)"
sleep 0.3
grab_shot connected
close_boxes
[ "$boxes_seen" = 1 ] || fail "connecting showed $boxes_seen boxes, not one"
deadline=$(( $(now_ms) + 10000 ))
while :; do
  look
  [ "$card" = "$(printf 'W%.0s' {1..25})" ] && break
  [ "$(now_ms)" -lt "$deadline" ] || fail "the first game was not dealt at once: $card"
  sleep 0.2
done
has_text_in "$work/now.png" "$(panel_box 1)" || fail "status panel 1 shows nothing after connecting"
has_text_in "$work/now.png" "$(panel_box 0)" || fail "status panel 0 shows no turn text"
connected_sig=$(panel_sig "$work/now.png" "$(panel_box 1)")
xdo windowfocus --sync "$win"
xdo key alt+c
sleep 0.5
grab_shot menu-c-playing
xdo key Escape; sleep 0.2; xdo key Escape; sleep 0.3

play_game 1
first=$result
# The next game with 開始, as against a person.
menu o s
deadline=$(( $(now_ms) + 10000 ))
while :; do
  close_boxes
  look
  [ "$card" = "$(printf 'W%.0s' {1..25})" ] && break
  [ "$(now_ms)" -lt "$deadline" ] || fail "開始 did not deal the second game: $card"
  sleep 0.2
done
play_game 2
second=$result

# The item again ends the match like a disconnect: "切断", no box.
boxes_before=$boxes_seen
menu c p
sleep 1
[ -z "$(other_windows)" ] || fail "ending the match showed a box"
grab_shot ended
[ "$(panel_sig "$last_shot" "$(panel_box 1)")" != "$connected_sig" ] ||
  fail "status panel 1 still shows the connection"
xdo windowfocus --sync "$win"
xdo key alt+c
sleep 0.5
grab_shot menu-c-after
xdo key Escape; sleep 0.2; xdo key Escape; sleep 0.3

# 終了 ends the program with status 0.
menu o x
for ((i = 0; i < 100; i++)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "終了 did not end the program"
wait "$pid"
status=$?
pid=""
[ $status = 0 ] || fail "the program ended with status $status"
log "match played: game 1 $first, game 2 $second"
printf 'screenshot: %s\n' "${shot_list[@]}"
exit 0
