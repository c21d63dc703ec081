# Sourced by the palvo-bot scripts after they set $name (the script's name
# in messages) and $bot: checks that $bot runs, and gives a work folder
# ($work), the programs started ($pids: killed at exit) and fail, which
# says why, shows what the programs wrote, and ends the script.

if [ -z "$bot" ] || [ ! -x "$bot" ]; then
  echo "$name: usage: $name.sh PATH/TO/palvo-bot"
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/palvo-$name.XXXXXX")
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "$name: FAIL: $*"
  local f
  for f in "$work"/*.out "$work"/*.err; do
    [ -s "$f" ] && { echo "---- $f"; cat "$f"; }
  done
  exit 1
}
