#!/usr/bin/env bash
# palvo-bot on a LAN of the test's own (run by CTest inside
# tests/discovery/lan.sh): a parent is announced while it listens and no
# more once it has gone; a child without --address joins the first parent
# found and says which, --find joins the one of that name, and with the
# Avahi daemon stopped the child says at once that it cannot look.
#
#   lan.sh find_parent.sh PATH/TO/palvo-bot
#
# Exit status 0 when all went as expected, 1 otherwise (with the reason).
set -uo pipefail

bot=${1:-}
name=find_parent
. "$(dirname "$0")/scaffold.sh"

if [ -z "${PALVO_AVAHI_CONF:-}" ] || ! command -v avahi-browse >/dev/null; then
  echo "find_parent: needs the network namespace of tests/discovery/lan.sh and avahi-browse; skipped"
  exit 77
fi
now_ms() { date +%s%3N; }

announced() { avahi-browse -tp _palvo._tcp 2>/dev/null | awk -F';' '$1 == "+" {print $4}' | sort -u | tr '\n' ' '; }
wait_announced() {  # expected ("A B " sorted, space after each)
  local deadline=$(( $(now_ms) + 10000 ))
  while [ "$(now_ms)" -lt "$deadline" ]; do
    [ "$(announced)" = "$1" ] && return 0
    sleep 0.2
  done
  fail "announced: '$(announced)' instead of '$1'"
}

# --- A parent comes and goes -----------------------------------------------------
"$bot" --parent --port 50201 --name Oya >"$work/oya.out" 2>"$work/oya.err" &
oya=$!
pids+=("$oya")
wait_announced "Oya "
kill "$oya"
wait "$oya" 2>/dev/null
wait_announced ""

# --- A child without an address plays the first parent found -------------------------
"$bot" --parent --port 50202 --name Oya --games 2 >"$work/parent.out" 2>"$work/parent.err" &
parent=$!
pids+=("$parent")
wait_announced "Oya "
timeout 60 "$bot" --child --name Ko --games 2 >"$work/child.out" 2>"$work/child.err" ||
  fail "the child ended with status $?"
wait "$parent" || fail "the parent ended with status $?"
[ "$(head -n 1 "$work/child.out")" = "joining Oya on palvo-lan.local (10.254.0.1) port 50202" ] ||
  fail "the child's first line: $(head -n 1 "$work/child.out")"
[ "$(grep -c '^game [12]: ' "$work/child.out")" = 2 ] || fail "the child did not play two games"
[ "$(grep -c '^game [12]: ' "$work/parent.out")" = 2 ] || fail "the parent did not play two games"

# --- --find joins the parent of that name ------------------------------------------------
"$bot" --parent --port 50203 --name Ichi --games 1 >"$work/ichi.out" 2>"$work/ichi.err" &
ichi=$!
"$bot" --parent --port 50204 --name Ni --games 1 >"$work/ni.out" 2>"$work/ni.err" &
ni=$!
pids+=("$ichi" "$ni")
wait_announced "Ichi Ni "
timeout 60 "$bot" --child --find Ni --games 1 >"$work/find.out" 2>"$work/find.err" ||
  fail "the child of Ni ended with status $?"
grep -qx 'joining Ni on palvo-lan.local (10.254.0.1) port 50204' "$work/find.out" ||
  fail "the child of Ni joined another: $(head -n 1 "$work/find.out")"
wait "$ni" || fail "Ni ended with status $?"
wait_announced "Ichi "
kill "$ichi"

# --- No Avahi: said at once --------------------------------------------------------------
avahi-daemon -k
# Gone once its name on the bus has no owner.
for ((i = 0; i < 50; i++)); do
  dbus-send --system --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Avahi | grep -q 'boolean false' && break
  sleep 0.1
done
start=$(now_ms)
timeout 20 "$bot" --child >"$work/none.out" 2>"$work/none.err"
status=$?
[ $status = 1 ] || fail "without Avahi the child ended with status $status"
grep -q '^palvo-bot: cannot look for a parent on the LAN: ' "$work/none.err" ||
  fail "without Avahi the child said: $(cat "$work/none.err")"
[ $(( $(now_ms) - start )) -lt 5000 ] || fail "without Avahi the child took $(( $(now_ms) - start )) ms"

echo "find_parent: passed"
