#!/usr/bin/env bash
# Two palvo-bot programs play whole games against each other over
# loopback, the child finding the parent by the computer's name, and the
# program's answers to what it cannot do: a refused connection, a port
# already in use. (Its answers to arguments are in test_command_lines.)
#
#   two_programs.sh PATH/TO/palvo-bot
#
# Exit status 0 when all went as expected, 1 otherwise (with the reason).
set -uo pipefail

bot=${1:-}
name=two_programs
. "$(dirname "$0")/scaffold.sh"

# A port of 127.0.0.1 that refuses connections right now (bash's own
# /dev/tcp tries it).
free_port() {
  local p
  while :; do
    p=$((20000 + RANDOM % 40000))
    (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null || { echo "$p"; return; }
  done
}

# --- Whole games ------------------------------------------------------------------
games=4
for round in 1 2 3; do
  port=$(free_port)
  "$bot" --parent --port "$port" --name Oya --level careful >"$work/parent.out" 2>"$work/parent.err" &
  parent=$!
  pids+=("$parent")
  # The parent may not listen yet: a refused child tries again.
  ok=0
  for ((i = 0; i < 50; i++)); do
    timeout 60 "$bot" --child --address localhost --port "$port" --name Ko --level random \
      --games "$games" >"$work/child.out" 2>"$work/child.err"
    status=$?
    [ $status -eq 0 ] && { ok=1; break; }
    grep -q "cannot connect" "$work/child.err" || break
    sleep 0.1
  done
  [ $ok -eq 1 ] && break
  kill "$parent" 2>/dev/null
  wait "$parent" 2>/dev/null
  # Another program may have taken the port between choosing and listening.
  grep -q "cannot listen" "$work/parent.err" || fail "the child exited with $status"
done
[ $ok -eq 1 ] || fail "the child never played"
# The parent plays on until the child leaves, then exits 0 by itself.
for ((i = 0; i < 100; i++)); do kill -0 "$parent" 2>/dev/null || break; sleep 0.1; done
kill -0 "$parent" 2>/dev/null && fail "the parent did not exit after the child left"
wait "$parent"
[ $? -eq 0 ] || fail "the parent exited with status $?"

line='^game ([0-9]+): (win|loss|draw), ([0-9]+) picks$'
[ "$(wc -l <"$work/child.out")" -eq $games ] || fail "the child did not print $games lines"
[ "$(wc -l <"$work/parent.out")" -eq $games ] || fail "the parent did not print $games lines"
declare -A opposite=([win]=loss [loss]=win [draw]=draw)
n=0
while IFS= read -r c <&3 && IFS= read -r p <&4; do
  n=$((n + 1))
  [[ $c =~ $line ]] || fail "child's line '$c'"
  c_no=${BASH_REMATCH[1]} c_res=${BASH_REMATCH[2]} c_picks=${BASH_REMATCH[3]}
  [[ $p =~ $line ]] || fail "parent's line '$p'"
  p_no=${BASH_REMATCH[1]} p_res=${BASH_REMATCH[2]} p_picks=${BASH_REMATCH[3]}
  [ "$c_no" -eq $n ] && [ "$p_no" -eq $n ] || fail "game $n numbered $c_no / $p_no"
  [ "${opposite[$c_res]}" = "$p_res" ] || fail "game $n: child $c_res, parent $p_res"
  [ "$c_picks" -eq "$p_picks" ] || fail "game $n: $c_picks picks against $p_picks"
  if [ "$c_res" = draw ]; then
    [ "$c_picks" -eq 25 ] || fail "game $n: a draw after $c_picks picks"
  else
    [ "$c_picks" -ge 9 ] && [ "$c_picks" -le 25 ] || fail "game $n: $c_picks picks"
  fi
done 3<"$work/child.out" 4<"$work/parent.out"
[ -s "$work/child.err" ] && fail "the child wrote to stderr"
echo "two_programs: $games games played: $(tr '\n' ' ' <"$work/child.out")"

# --- What it cannot do ----------------------------------------------------------
# expect STATUS WHAT HINT ARGS...: the exit status, a line on stderr saying
# what went wrong and one saying which option mends it
expect() {
  local want=$1 what=$2 hint=$3
  shift 3
  timeout 20 "$bot" "$@" >"$work/case.out" 2>"$work/case.err"
  local got=$?
  [ $got -eq "$want" ] || fail "palvo-bot $*: exit status $got, not $want"
  grep -q -- "$what" "$work/case.err" || fail "palvo-bot $*: no '$what' on stderr"
  grep -qF -- "$hint" "$work/case.err" || fail "palvo-bot $*: no '$hint' on stderr"
  [ -s "$work/case.out" ] && fail "palvo-bot $*: wrote to stdout"
}
# Nobody listens on a port just given up.
expect 1 'cannot connect to 127.0.0.1 port' '(--address, --port)' --child --address 127.0.0.1 --port "$(free_port)"
# A port another program listens on: a parent of our own.
for round in 1 2 3; do
  port=$(free_port)
  "$bot" --parent --port "$port" >"$work/holder.out" 2>"$work/holder.err" &
  holder=$!
  pids+=("$holder")
  for ((i = 0; i < 50; i++)); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    kill -0 "$holder" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$holder" 2>/dev/null && break
done
kill -0 "$holder" 2>/dev/null || fail "no parent to hold a port"
expect 1 'cannot listen on port' 'Choose another port with --port' --parent --port "$port"
echo "two_programs: passed"
exit 0
