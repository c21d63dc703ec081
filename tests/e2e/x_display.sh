# Shared by the tests that drive programs on a private X display: the
# display itself, screenshots and the colours of the card's cells.
# Source it after setting $work (a folder for logs); it sets $xvfb_pid and
# exports DISPLAY.

# start_xvfb FIRST SIZE: an Xvfb of SIZE (WIDTHxHEIGHT) on the first free
# display of FIRST to FIRST+9. A number another server takes meanwhile is
# passed over.
start_xvfb() {
  local first=$1 size=$2 n i
  for ((n = first; n < first + 10; n++)); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for ((i = 0; i < 50; i++)); do
      kill -0 "$xvfb_pid" 2>/dev/null || break  # lost the number to another server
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

grab() { timeout 15 import -window root "$1" 2>>"$work/import.log"; }

# Keeps a screenshot of a key moment in $last_shot (needs $shots,
# $shot_no and the array shot_list).
grab_shot() {
  shot_no=$((shot_no + 1))
  last_shot=$(printf '%s/%02d-%s.png' "$shots" "$shot_no" "$1")
  grab "$last_shot" || return 1
  shot_list+=("$last_shot")
}

# Hex colours (RRGGBB) of the points "x,y" of a screenshot, one a line.
pixels() {
  local file=$1 fmt="" p
  shift
  for p in "$@"; do fmt+="%[hex:p{$p}]\n"; done
  convert "$file" -format "$fmt" info:
}

# A cell's colour as one letter.
letter_of() {
  case $1 in
    FFFFFF) echo W ;;  # free
    FF0000) echo R ;;  # own pick
    0000FF) echo B ;;  # opponent's pick
    C0C0C0) echo S ;;  # created, not dealt
    808000) echo O ;;  # the panel itself
    *) echo '?' ;;
  esac
}
