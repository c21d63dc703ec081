#!/usr/bin/env bash
# Two Palvo programs on a private X display, driven as two players drive
# them: menus by their access keys, boxes closed with Return, picks by
# double clicks on the card. What the windows show is read back from
# screenshots, pixel by pixel, and a whole game is played to its end.
#
#   two_players.sh PATH/TO/palvo
#
# PALVO_E2E_SHOTS  directory that keeps the screenshots (default: a new
#                  temporary directory; the paths are printed at the end)
# PALVO_E2E_SEED   seed of the players' cell choices (default: random; it is
#                  printed, so that a failing game can be played again)
#
# Exit status: 0 when the game played through, 1 on a failure (with the
# reason), 77 when a tool it needs is missing.
set -uo pipefail

palvo=${1:-}
here=$(cd "$(dirname "$0")" && pwd)
suppressions=$here/../lsan.supp

for tool in Xvfb xdotool import convert python3 timeout; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "two_players: '$tool' is not installed (tools/deps.sh test installs it); skipped"
    exit 77
  fi
done
if [ -z "$palvo" ] || [ ! -x "$palvo" ]; then
  echo "two_players: usage: two_players.sh PATH/TO/palvo (no program at '$palvo')"
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/palvo-e2e.XXXXXX")
source "$here/x_display.sh"
shots=${PALVO_E2E_SHOTS:-$(mktemp -d "${TMPDIR:-/tmp}/palvo-e2e-shots.XXXXXX")}
mkdir -p "$shots" || { echo "two_players: cannot create $shots"; exit 1; }
seed=${PALVO_E2E_SEED:-$(( ($$ + $(date +%s)) % 32768 ))}
RANDOM=$seed

# The parent is "Oya", the child "Ko". Both windows sit at the same top,
# far enough apart that the large display size does not make them overlap.
readonly Top=20
declare -A pid=() win=() left=([Oya]=20 [Ko]=400) px=() py=() menu_h=()
declare -A card=() picks_by=([Oya]=0 [Ko]=0) boxes_seen=([Oya]=0 [Ko]=0)
declare -A box_names=() seen_window=() game_boxes=() refusals=([Oya]=0 [Ko]=0)
declare -A boxes_at_deal=() boxes_before_pick=()
box_shots=""  # set: every new box is kept in a screenshot
xvfb_pid=""
shot_list=()
shot_no=0
last_shot=""

log() { printf '[two_players %s] %s\n' "$(date +%T)" "$*"; }

dump_logs() {
  local s
  for s in Oya Ko; do
    if [ -s "$work/$s.log" ]; then
      echo "---- output of $s's program (last lines)"
      tail -n 30 "$work/$s.log"
    fi
  done
}

fail() {
  log "FAIL: $*"
  grab_shot "failure" 2>/dev/null
  dump_logs
  [ ${#shot_list[@]} -gt 0 ] && printf 'screenshot: %s\n' "${shot_list[@]}"
  exit 1
}

now_ms() { date +%s%3N; }

cleanup() {
  local s p i
  for s in Oya Ko; do
    p=${pid[$s]:-}
    [ -n "$p" ] && kill "$p" 2>/dev/null
  done
  for s in Oya Ko; do
    p=${pid[$s]:-}
    [ -z "$p" ] && continue
    for ((i = 0; i < 30; i++)); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$p" 2>/dev/null
  done
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    for ((i = 0; i < 30; i++)); do kill -0 "$xvfb_pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'log "interrupted"; exit 130' INT TERM

# xdotool with a time bound: a --sync that never completes must not hang us.
xdo() { timeout 5 xdotool "$@"; }

# --- The display ---------------------------------------------------------------


# --- Screenshots and pixels ------------------------------------------------------





# The side's card as 25 letters in row order. Each cell is sampled one
# pixel in from its bottom-left corner, below the digits.
read_card() {
  local s=$1 file=$2 size=${3:-normal} ox oy side step margin i pts=() c out=""
  if [ "$size" = large ]; then
    ox=$((left[$s] + 15)); oy=$((Top + menu_h[$s] + 40)); side=50; step=55; margin=10
  else
    ox=${px[$s]}; oy=${py[$s]}; side=28; step=30; margin=4
  fi
  for ((i = 0; i < 25; i++)); do
    pts+=("$((ox + margin + (i % 5) * step + 2)),$((oy + margin + (i / 5) * step + side - 3))")
  done
  while read -r c; do out+=$(letter_of "$c"); done < <(pixels "$file" "${pts[@]}")
  echo "$out"
}

# The digits of a cell as a black-and-white mask: the pixels nearer the
# cell's own colour (read below the digits, near its bottom-left corner)
# than its digits' colour (white on the blue, black on the rest) go white,
# the digits black, so that a number reads the same on any colour.
cell_mask() {  # file side index out
  local x y r g b fuzz
  read -r x y < <(cell_centre "$2" "$3")
  IFS=, read -r r g b < <(convert "$1" -crop "1x1+$((x - 12))+$((y + 11))" +repage \
    -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info:)
  local ink=0
  [ "$b" -gt 200 ] && [ "$r" -lt 60 ] && [ "$g" -lt 60 ] && ink=255
  # Half the way from the cell's colour to the digits', in percent of the
  # largest distance there is.
  fuzz=$(awk -v r="$r" -v g="$g" -v b="$b" -v k="$ink" \
    'BEGIN { printf "%.1f", 50 * sqrt((r-k)^2 + (g-k)^2 + (b-k)^2) / sqrt(3 * 255^2) }')
  convert "$1" -crop "28x28+$((x - 14))+$((y - 14))" +repage \
    -fuzz "$fuzz%" -fill magenta -opaque "rgb($r,$g,$b)" -fuzz 0 \
    -fill black +opaque magenta -fill white -opaque magenta "$4"
}

# Whether two cells show the same number (their digit masks match).
same_number() {  # file side index side index
  local diff
  cell_mask "$1" "$2" "$3" "$work/mask-a.png"
  cell_mask "$1" "$4" "$5" "$work/mask-b.png"
  diff=$(compare -metric AE "$work/mask-a.png" "$work/mask-b.png" null: 2>&1)
  [[ "$diff" =~ ^[0-9]+$ ]] && [ "$diff" -le 8 ]
}

count_of() { local t=${1//[^$2]/}; echo ${#t}; }

# Lines of five opponent's picks on a card.
full_lines() {
  local c=$1 n=0 line i ok
  local lines=("0 1 2 3 4" "5 6 7 8 9" "10 11 12 13 14" "15 16 17 18 19" "20 21 22 23 24"
               "0 5 10 15 20" "1 6 11 16 21" "2 7 12 17 22" "3 8 13 18 23" "4 9 14 19 24"
               "0 6 12 18 24" "4 8 12 16 20")
  for line in "${lines[@]}"; do
    ok=1
    for i in $line; do [ "${c:$i:1}" = B ] || ok=0; done
    n=$((n + ok))
  done
  echo $n
}

# Status panel n of the normal size: whether it shows any text (dark
# pixels inside its sunken box).
panel_box() {
  local s=$1 n=$2 x0
  x0=$(( n == 0 ? 0 : 120 + (n - 1) * 50 ))
  echo "$(( (n == 0 ? 116 : 46) ))x14+$((left[$s] + x0 + 2))+$((Top + menu_h[$s] + 182 + 5))"
}
large_panel_box() {
  local s=$1 n=$2 x0
  x0=$(( n == 0 ? 0 : 120 + (n - 1) * 50 ))
  echo "$(( (n == 0 ? 116 : 46) ))x14+$((left[$s] + x0 + 2))+$((Top + menu_h[$s] + 352 + 5))"
}
has_text_in() {  # file geometry
  local m
  m=$(convert "$1" -crop "$2" +repage -colorspace gray -format '%[fx:minima<0.5?1:0]' info:)
  [ "$m" = 1 ]
}
panel_sig() { convert "$1" -crop "$2" +repage -format '%#' info:; }

# --- Programs and windows ------------------------------------------------------------

free_port() {
  python3 -c 'import socket
s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

prepare() {  # side port
  local s=$1 dir=$work/$1
  mkdir -p "$dir"
  cp "$palvo" "$dir/palvo"
  printf '[Form]\r\nTop=%d\r\nLeft=%d\r\n[User]\r\nHostAddress=127.0.0.1\r\nPort=%d\r\nUserName=%s\r\n' \
    "$Top" "${left[$s]}" "$2" "$s" >"$dir/Palvo.ini"
}

start_program() {
  local s=$1
  (
    cd "$work/$s" || exit 1
    export QT_QPA_PLATFORM=xcb
    export LSAN_OPTIONS="suppressions=$suppressions${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
    export UBSAN_OPTIONS="print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
    exec ./palvo
  ) >"$work/$s.log" 2>&1 &
  pid[$s]=$!
}

# Xvfb now and then refuses a new client while others poll it: the
# program then ends at once, and is started again.
find_main_window() {
  local s=$1 deadline w attempt=1
  deadline=$(( $(now_ms) + 30000 ))
  while [ "$(now_ms)" -lt "$deadline" ]; do
    if ! kill -0 "${pid[$s]}" 2>/dev/null; then
      wait "${pid[$s]}" 2>/dev/null
      if [ $attempt -lt 5 ] && grep -qi "could not connect to display" "$work/$s.log"; then
        log "the display refused $s's program (attempt $attempt); starting it again"
        attempt=$((attempt + 1))
        sleep 0.5
        start_program "$s"
        continue
      fi
      fail "$s's program ended at start"
    fi
    w=$(xdo search --all --onlyvisible --pid "${pid[$s]}" --name '^Palvo  Nodu$' 2>/dev/null | head -n 1)
    if [ -n "$w" ]; then win[$s]=$w; return 0; fi
    sleep 0.2
  done
  fail "$s's main window \"Palvo  Nodu\" did not appear"
}

# Finds the card panel (olive) below the menu bar: the client area starts at
# the window's own origin horizontally and below the menu bar vertically.
find_panel() {
  local s=$1 file=$2 x y i c pts=()
  x=$((left[$s] + 20))
  for ((y = Top; y < Top + 100; y++)); do pts+=("$x,$y"); done
  i=0; py[$s]=""
  while read -r c; do
    if [ "$c" = 808000 ]; then py[$s]=$((Top + i)); break; fi
    i=$((i + 1))
  done < <(pixels "$file" "${pts[@]}")
  [ -n "${py[$s]}" ] || fail "$s: no olive card panel below the menu bar"
  pts=(); y=$((py[$s] + 10))
  for ((x = left[$s]; x < left[$s] + 40; x++)); do pts+=("$x,$y"); done
  i=0; px[$s]=""
  while read -r c; do
    if [ "$c" = 808000 ]; then px[$s]=$((left[$s] + i)); break; fi
    i=$((i + 1))
  done < <(pixels "$file" "${pts[@]}")
  menu_h[$s]=$((py[$s] - Top - 20))
  [ "${px[$s]}" = $((left[$s] + 7)) ] ||
    fail "$s: the card panel starts at x ${px[$s]}, not 7 pixels into the window (${left[$s]})"
  [ "${menu_h[$s]}" -ge 10 ] && [ "${menu_h[$s]}" -le 40 ] ||
    fail "$s: the card panel is ${menu_h[$s]} pixels below where 20 pixels under a menu bar would put it"
  # The panel is 156 square: olive at its far corner, not beyond.
  local far
  far=$(pixels "$file" "$((px[$s] + 155)),$((py[$s] + 155))" "$((px[$s] + 157)),$((py[$s] + 100))")
  [ "$(echo "$far" | head -n 1)" = 808000 ] && [ "$(echo "$far" | tail -n 1)" != 808000 ] ||
    fail "$s: the card panel is not 156 pixels square"
}

check_window_size() {  # side width client-height
  local s=$1 WIDTH HEIGHT X Y
  eval "$(xdo getwindowgeometry --shell "${win[$s]}" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  [ "$X" = "${left[$s]}" ] && [ "$Y" = "$Top" ] ||
    fail "$s's window is at $X,$Y, not at ${left[$s]},$Top from its settings file"
  [ "$WIDTH" = "$2" ] && [ "$HEIGHT" = $(( $3 + menu_h[$s] )) ] ||
    fail "$s's window is ${WIDTH}x$HEIGHT, not $2 wide and $3 high below its menu bar"
}

# --- Boxes ------------------------------------------------------------------------------

# Visible windows of a side other than its main window ("id<TAB>name").
other_windows() {
  local s=$1 w
  for w in $(xdo search --all --onlyvisible --pid "${pid[$s]}" 2>/dev/null); do
    [ "$w" = "${win[$s]}" ] && continue
    printf '%s\t%s\n' "$w" "$(xdo getwindowname "$w" 2>/dev/null)"
  done
}

# Closes every box open on either side with Return, as a player would, and
# counts them; returns when a round finds none open.
close_boxes() {
  local deadline s w name found
  deadline=$(( $(now_ms) + 15000 ))
  while :; do
    found=0
    for s in Ko Oya; do
      while IFS=$'\t' read -r w name; do
        [ -z "$w" ] && continue
        found=1
        if [ -z "${seen_window[$w]:-}" ]; then
          seen_window[$w]=1
          boxes_seen[$s]=$((boxes_seen[$s] + 1))
          box_names[$s]+="[$name]"
          log "$s shows a box \"$name\""
          [ "$name" = "確　認" ] || fail "$s shows a window \"$name\"; boxes are captioned \"確　認\""
          if [ -n "$box_shots" ]; then
            sleep 0.3
            grab_shot "box-$s"
          fi
        fi
        # A box under another modal box ignores keys: it is tried again
        # once the one above has gone.
        xdo windowfocus --sync "$w" >/dev/null 2>&1
        xdo key Return >/dev/null 2>&1
        sleep 0.2
      done < <(other_windows "$s")
    done
    [ "$found" = 0 ] && return 0
    [ "$(now_ms)" -lt "$deadline" ] || fail "boxes stay open after Return"
  done
}

# Waits until boxes have stopped coming: two quiet rounds in a row.
settle() {
  local quiet=0 before
  while [ $quiet -lt 2 ]; do
    before=$((boxes_seen[Oya] + boxes_seen[Ko]))
    sleep 0.3
    close_boxes
    if [ $((boxes_seen[Oya] + boxes_seen[Ko])) = "$before" ]; then
      quiet=$((quiet + 1))
    else
      quiet=0
    fi
  done
}

# Waits for a box on a side, up to the given milliseconds; leaves it open.
wait_box() {
  local s=$1 deadline
  deadline=$(( $(now_ms) + $2 ))
  while [ "$(now_ms)" -lt "$deadline" ]; do
    [ -n "$(other_windows "$s")" ] && return 0
    sleep 0.1
  done
  return 1
}

# --- Player's actions ------------------------------------------------------------------------

# A menu command by its access keys: Alt+<menu letter>, then the item letter.
menu() {
  local s=$1
  xdo windowfocus --sync "${win[$s]}" || fail "cannot focus $s's window"
  xdo key alt+"$2" || fail "cannot type on $s's window"
  sleep 0.4
  xdo key "$3" || fail "cannot type on $s's window"
  sleep 0.3
}

open_menu() {  # side letter
  xdo windowfocus --sync "${win[$1]}" || fail "cannot focus $1's window"
  xdo key alt+"$2" || fail "cannot type on $1's window"
  sleep 0.5
}

# Escape closes the menu, a second one leaves the menu bar.
close_menu() {
  xdo key Escape
  sleep 0.2
  xdo key Escape
  sleep 0.3
  [ -z "$(other_windows "$1")" ] || fail "$1: a menu stays open after Escape"
}

# Waits until a side shows nothing but its main window.
wait_closed() {  # side message
  local deadline
  deadline=$(( $(now_ms) + 5000 ))
  while [ -n "$(other_windows "$1")" ]; do
    [ "$(now_ms)" -lt "$deadline" ] || fail "$2"
    sleep 0.1
  done
}

cell_centre() {  # side index -> "x y"
  local s=$1 i=$2
  echo "$((px[$s] + 4 + (i % 5) * 30 + 14)) $((py[$s] + 4 + (i / 5) * 30 + 14))"
}

double_click() {
  local x y
  read -r x y < <(cell_centre "$1" "$2")
  xdo mousemove "$x" "$y" || fail "cannot move the pointer"
  sleep 0.1
  xdo click --repeat 2 --delay 80 1 || fail "cannot click"
}

# Reads both cards from a fresh screenshot into card[Oya], card[Ko].
look() {
  grab "$work/now.png" || fail "cannot take a screenshot"
  card[Oya]=$(read_card Oya "$work/now.png")
  card[Ko]=$(read_card Ko "$work/now.png")
}

other() { [ "$1" = Oya ] && echo Ko || echo Oya; }

# Every pick is on both cards: own picks red on the picker's, blue on the
# other's. True when both cards show exactly the picks made so far.
cards_agree() {
  local s o
  for s in Oya Ko; do
    o=$(other "$s")
    [[ "${card[$s]}" =~ ^[WRB]{25}$ ]] || return 1
    [ "$(count_of "${card[$s]}" R)" = "${picks_by[$s]}" ] || return 1
    [ "$(count_of "${card[$s]}" B)" = "${picks_by[$o]}" ] || return 1
  done
}

white_cells() {  # card -> indexes of its free cells
  local c=$1 i out=()
  for ((i = 0; i < 25; i++)); do [ "${c:$i:1}" = W ] && out+=("$i"); done
  echo "${out[@]}"
}

# A double click that must change nothing and show the given number of
# boxes on the side that clicked (1: a refusal box; 0: ignored silently).
expect_refused() {  # side index boxes what
  local s=$1 before_o=${card[Oya]} before_k=${card[Ko]} before_boxes=${boxes_seen[$1]}
  double_click "$s" "$2"
  if [ "$3" = 1 ]; then
    wait_box "$s" 5000 || fail "$s: $4 shows no box"
    [ "$(other_windows "$(other "$s")")" = "" ] || fail "$s: $4 shows a box on the other side"
  else
    sleep 2
  fi
  close_boxes
  refusals[$s]=$((refusals[$s] + $3))
  [ $((boxes_seen[$s] - before_boxes)) = "$3" ] ||
    fail "$s: $4 showed $((boxes_seen[$s] - before_boxes)) boxes, expected $3"
  look
  [ "${card[Oya]}" = "$before_o" ] && [ "${card[Ko]}" = "$before_k" ] ||
    fail "$s: $4 changed the cards (Oya ${card[Oya]}, Ko ${card[Ko]})"
}

# One pick: the side double-clicks a free cell of its own card; the cell
# turns red there and the same number turns blue on the other card.
# Returns 1 when the pick was ignored (nothing changed, no box).
pick() {
  local s=$1 o i free deadline
  o=$(other "$s")
  read -r -a free <<<"$(white_cells "${card[$s]}")"
  [ ${#free[@]} -gt 0 ] || fail "$s has no free cell left to pick"
  i=${free[$((RANDOM % ${#free[@]}))]}
  local before_o=${card[Oya]} before_k=${card[Ko]} boxes_before=${boxes_seen[$s]}
  double_click "$s" "$i"
  deadline=$(( $(now_ms) + 8000 ))
  while [ "$(now_ms)" -lt "$deadline" ]; do
    close_boxes
    look
    if [ "${card[$s]:$i:1}" = R ]; then
      picks_by[$s]=$((picks_by[$s] + 1))
      deadline=$(( $(now_ms) + 8000 ))
      while ! cards_agree; do
        [ "$(now_ms)" -lt "$deadline" ] ||
          fail "after $s's pick of cell $i the cards disagree: Oya ${card[Oya]}, Ko ${card[Ko]}"
        sleep 0.2
        close_boxes
        look
      done
      local before=$before_k j
      [ "$o" = Oya ] && before=$before_o
      for ((j = 0; j < 25; j++)); do
        [ "${card[$o]:$j:1}" = B ] && [ "${before:$j:1}" != B ] && break
      done
      # A box that has just opened may hide part of a cell: look again.
      local tries=0
      until same_number "$work/now.png" "$s" "$i" "$o" "$j"; do
        tries=$((tries + 1))
        [ $tries -lt 4 ] || fail "$s picked cell $i, but $o's cell $j turned blue and shows another number"
        settle
        grab "$work/now.png" || fail "cannot take a screenshot"
      done
      log "$s picked cell $i, $o's cell $j: Oya ${card[Oya]}  Ko ${card[Ko]}"
      return 0
    fi
    if [ "${card[Oya]}" != "$before_o" ] || [ "${card[Ko]}" != "$before_k" ]; then
      [[ "${card[Oya]}${card[Ko]}" == *'?'* ]] || fail "$s's pick of cell $i changed other cells"
    fi
    # Ignored: no box came and nothing changed after a while.
    if [ $((deadline - $(now_ms))) -lt 4000 ] && [ "${boxes_seen[$s]}" = "$boxes_before" ] &&
       [ "${card[Oya]}" = "$before_o" ] && [ "${card[Ko]}" = "$before_k" ]; then
      log "$s's pick of cell $i was ignored"
      return 1
    fi
    sleep 0.2
  done
  fail "$s's pick of cell $i neither showed nor was ignored"
}

# --- The session -------------------------------------------------------------------------------

log "seed $seed (PALVO_E2E_SEED=$seed plays the same cells again)"
start_xvfb 90 1024x768 || fail "no free X display among :90 to :99"
log "X display $DISPLAY"

port=$(free_port) || fail "no free port"
for s in Oya Ko; do prepare "$s" "$port"; done
log "port $port"

for s in Oya Ko; do start_program "$s"; done
for s in Oya Ko; do find_main_window "$s"; done
sleep 0.5
grab_shot start || fail "cannot take a screenshot"
start_shot=$last_shot
for s in Oya Ko; do
  find_panel "$s" "$start_shot"
  check_window_size "$s" 172 204
  card[$s]=$(read_card "$s" "$start_shot")
  [ "${card[$s]}" = "$(printf 'O%.0s' {1..25})" ] || fail "$s: cells shown before any game: ${card[$s]}"
  for n in 0 1; do
    has_text_in "$start_shot" "$(panel_box "$s" "$n")" && fail "$s: status panel $n is not empty at start"
  done
done
empty_sig=$(panel_sig "$start_shot" "$(panel_box Oya 1)")
log "windows found; menu bar ${menu_h[Oya]} pixels high; card panels at ${px[Oya]},${py[Oya]} and ${px[Ko]},${py[Ko]}"

# The three menus as the player opens them with their access keys.
for m in o c s; do
  open_menu Oya "$m"
  grab_shot "menu-$m"
  close_menu Oya
done

# 開始 cannot be chosen before a game can start: its key does nothing.
open_menu Oya o
xdo key s
sleep 0.5
close_menu Oya
[ -z "$(other_windows Oya)" ] || fail "開始 before a role opened a window"
grab "$work/now.png"
[ "$(read_card Oya "$work/now.png")" = "$(printf 'O%.0s' {1..25})" ] || fail "開始 before a role dealt a card"

# Opens a dialog of the parent's window from a menu ($1 $2: menu and item
# keys), keeps a screenshot ($3) and closes it with Alt+$4 (button $5).
dialog_round_trip() {
  local menu_key=$1 item_key=$2 shot=$3 close_key=$4 button=$5 dialog
  menu Oya "$menu_key" "$item_key"
  wait_box Oya 5000 || fail "menu $menu_key → $item_key opened no dialog"
  dialog=$(other_windows Oya)
  log "$shot: \"$(cut -f2 <<<"$dialog")\""
  grab_shot "$shot"
  xdo windowfocus --sync "$(cut -f1 <<<"$dialog" | head -n 1)"
  xdo key "alt+$close_key"
  wait_closed Oya "$shot does not close with Alt+${close_key^^} ($button)"
}

# The version dialog, from 操作 → ﾊﾞｰｼﾞｮﾝ, closes with its OK button; the
# settings dialog, from 設定 → 入力, with its Cancel button.
dialog_round_trip o a version-dialog o OK
dialog_round_trip s i settings-dialog c Cancel

# Parent first, then the child connects; both see the connection box.
menu Oya c s
sleep 0.5
[ -z "$(other_windows Oya)" ] || fail "becoming parent showed a box: $(other_windows Oya)"
menu Ko c c
wait_box Ko 10000 || fail "the child shows no box after connecting"
wait_box Oya 10000 || fail "the parent shows no box after the child connected"
sleep 0.3
grab_shot connected || fail "cannot take a screenshot"
settle
[ "${boxes_seen[Oya]}" = 1 ] && [ "${boxes_seen[Ko]}" = 1 ] ||
  fail "connecting showed ${boxes_seen[Oya]} box(es) to the parent and ${boxes_seen[Ko]} to the child, not one each"
look
for s in Oya Ko; do
  has_text_in "$work/now.png" "$(panel_box "$s" 1)" || fail "$s: status panel 1 shows nothing after connecting"
  has_text_in "$work/now.png" "$(panel_box "$s" 0)" && fail "$s: status panel 0 shows text before a game"
done
connected_sig=$(panel_sig "$work/now.png" "$(panel_box Oya 1)")
# The child's 通信 menu now carries the check mark of its role.
open_menu Ko c
grab_shot menu-c-child
close_menu Ko

# The child starts the game: both cards are dealt, all cells white.
menu Ko o s
deadline=$(( $(now_ms) + 10000 ))
while :; do
  close_boxes
  look
  [ "${card[Oya]}" = "$(printf 'W%.0s' {1..25})" ] && [ "${card[Ko]}" = "${card[Oya]}" ] && break
  [ "$(now_ms)" -lt "$deadline" ] || fail "after Start the cards are not dealt: Oya ${card[Oya]}, Ko ${card[Ko]}"
  sleep 0.2
done
[ "${boxes_seen[Oya]}" = 1 ] && [ "${boxes_seen[Ko]}" = 1 ] || fail "starting the game showed a box"
for s in Oya Ko; do
  has_text_in "$work/now.png" "$(panel_box "$s" 0)" || fail "$s: status panel 0 shows nothing after Start"
done
grab_shot dealt
boxes_at_deal=([Oya]=${boxes_seen[Oya]} [Ko]=${boxes_seen[Ko]})
box_shots=1

# The game: the child picks first, then the two take turns.
mover=Ko
picks=0
ended=""
while [ $picks -lt 25 ]; do
  settle
  look
  if [ $picks = 2 ]; then
    # Out of turn, and on a used cell: each is refused with a box.
    read -r -a free <<<"$(white_cells "${card[Oya]}")"
    expect_refused Oya "${free[0]}" 1 "a pick out of turn"
    used=${card[Ko]%%R*}
    used=${#used}
    expect_refused Ko "$used" 1 "a pick of a used cell"
  fi
  boxes_before_pick=([Oya]=${boxes_seen[Oya]} [Ko]=${boxes_seen[Ko]})
  pick "$mover" || { ended=ignored; break; }
  picks=$((picks + 1))
  o=$(other "$mover")
  if [ "$(full_lines "${card[$o]}")" = 0 ] && [ $picks -lt 25 ]; then
    grab "$work/now.png"
    has_text_in "$work/now.png" "$(panel_box "$mover" 0)" &&
      fail "$mover: status panel 0 keeps a text after the own pick"
    has_text_in "$work/now.png" "$(panel_box "$o" 0)" ||
      fail "$o: status panel 0 shows no turn text after the opponent's pick"
  fi
  [ $picks = 6 ] && grab_shot mid-game
  mover=$o
  if [ "$(full_lines "${card[Oya]}")" != 0 ] || [ "$(full_lines "${card[Ko]}")" != 0 ]; then
    ended=line
    break
  fi
done

# The result, as far as the cards and boxes show it. A win is a line of
# five blue cells on the winner's card; the loser was told of the winner's
# ready line one pick before, and both were shown the result in a box.
settle
look
grab_shot end || fail "cannot take a screenshot"
end_shot=$last_shot
oya_lines=$(full_lines "${card[Oya]}")
ko_lines=$(full_lines "${card[Ko]}")
for s in Oya Ko; do
  game_boxes[$s]=$((boxes_seen[$s] - boxes_at_deal[$s] - refusals[$s]))
  [ "${boxes_seen[$s]}" -gt "${boxes_before_pick[$s]}" ] ||
    fail "$s was shown no box for the end of the game"
done
if [ "$ended" = ignored ]; then
  fail "a pick was ignored after $picks picks with no completed line (Oya ${card[Oya]}, Ko ${card[Ko]})"
elif [ "$oya_lines" != 0 ] && [ "$ko_lines" != 0 ]; then
  fail "both cards show a completed line"
elif [ "$oya_lines" != 0 ] || [ "$ko_lines" != 0 ]; then
  winner=$([ "$oya_lines" != 0 ] && echo Oya || echo Ko)
  loser=$(other "$winner")
  outcome="$winner won after $picks picks ($((oya_lines + ko_lines)) completed line(s))"
  [ "${game_boxes[$loser]}" = 2 ] ||
    fail "$loser lost and was shown ${game_boxes[$loser]} box(es) in the game, not a ready box and a result box"
  [ "${game_boxes[$winner]}" -ge 1 ] && [ "${game_boxes[$winner]}" -le 2 ] ||
    fail "$winner won and was shown ${game_boxes[$winner]} box(es) in the game"
  # Both status panels 0 name the winner.
  expect_text=(Oya Ko)
else
  [ $picks = 25 ] || fail "the game stopped after $picks picks without a result"
  [[ "${card[Oya]}${card[Ko]}" != *W* ]] || fail "25 picks and free cells left"
  outcome="drawn after 25 picks"
  # The parent found the draw and says so; the child's panel stays empty
  # after its own last pick.
  expect_text=(Oya)
fi
for s in "${expect_text[@]}"; do
  has_text_in "$end_shot" "$(panel_box "$s" 0)" || fail "$s: status panel 0 shows no result"
done
log "result: $outcome"

box_shots=""

# After the end every double click is ignored, without a box.
if [ "$ended" = line ]; then
  for s in "$mover" "$(other "$mover")"; do
    read -r -a free <<<"$(white_cells "${card[$s]}")"
    [ ${#free[@]} -gt 0 ] && expect_refused "$s" "${free[0]}" 0 "a pick after the end"
  done
fi

# The large display size on both sides: cells, colours and the win counts.
for s in Oya Ko; do menu "$s" s l; done
sleep 0.5
grab_shot large || fail "cannot take a screenshot"
large_shot=$last_shot
for s in Oya Ko; do
  check_window_size "$s" 322 374
  large=$(read_card "$s" "$large_shot" large)
  [ "$large" = "${card[$s]}" ] || fail "$s: the large card shows $large, the normal one showed ${card[$s]}"
  for n in 2 3; do
    has_text_in "$large_shot" "$(large_panel_box "$s" "$n")" ||
      fail "$s: status panel $n shows no win count in the large size"
  done
done
for s in "${expect_text[@]}"; do
  has_text_in "$large_shot" "$(large_panel_box "$s" 0)" || fail "$s: status panel 0 shows nothing in the large size"
done
for s in Oya Ko; do menu "$s" s l; done
sleep 0.5
end_oya=${card[Oya]} end_ko=${card[Ko]}
look
for s in Oya Ko; do check_window_size "$s" 172 204; done
[ "${card[Oya]}" = "$end_oya" ] && [ "${card[Ko]}" = "$end_ko" ] ||
  fail "back in the normal size the cards show Oya ${card[Oya]}, Ko ${card[Ko]}"
grab_shot normal-again

# The next game. After a win both sides may start it; the child's Start
# deals both cards afresh.
open_menu Ko o
grab_shot menu-o-child-after-end
close_menu Ko
menu Ko o s
[ -n "$(other_windows Ko)" ] && close_menu Ko  # a disabled item leaves its menu open
all_white=$(printf 'W%.0s' {1..25})
deadline=$(( $(now_ms) + 8000 ))
redealt=""
while [ "$(now_ms)" -lt "$deadline" ]; do
  close_boxes
  look
  if [ "${card[Oya]}" = "$all_white" ] && [ "${card[Ko]}" = "$all_white" ]; then redealt=1; break; fi
  sleep 0.3
done
# After a win and after a draw alike, the child goes on to the next game.
[ -n "$redealt" ] || fail "after the game ($outcome) the child's 開始 does not deal the next game (Oya ${card[Oya]}, Ko ${card[Ko]})"
grab_shot second-deal
log "the child started the next game; both cards dealt afresh"

# Chooses 操作 → 終了 on side $1 ($2 names it) and waits for its program to
# end with status 0.
exit_side() {
  local side=$1 who=$2 deadline rc
  menu "$side" o x
  deadline=$(( $(now_ms) + 15000 ))
  while kill -0 "${pid[$side]}" 2>/dev/null; do
    [ "$(now_ms)" -lt "$deadline" ] || fail "$who program does not end after 終了"
    sleep 0.1
  done
  wait "${pid[$side]}"; rc=$?
  pid[$side]=""
  [ $rc = 0 ] || fail "$who program ended with status $rc"
}

# The child leaves with 操作 → 終了; the parent sees the link end.
exit_side Ko "the child's"
sleep 0.5
close_boxes
grab "$work/now.png"
left_sig=$(panel_sig "$work/now.png" "$(panel_box Oya 1)")
[ "$left_sig" != "$connected_sig" ] && [ "$left_sig" != "$empty_sig" ] ||
  fail "the parent's status panel 1 did not change when the child left"
grab_shot child-left
exit_side Oya "the parent's"

for s in Oya Ko; do
  if grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$work/$s.log"; then
    fail "$s's program reported a sanitizer error"
  fi
done

log "boxes: Oya ${box_names[Oya]}  Ko ${box_names[Ko]}"
printf 'screenshot: %s\n' "${shot_list[@]}"
log "PASS: $outcome"
exit 0
