#!/usr/bin/env bash
# Runs a command inside a LAN of its own: a new network namespace whose
# only interfaces are loopback and a veth pair (v0 10.254.0.1/24 and v1,
# both ends inside), a private /run with its own D-Bus system bus and an
# Avahi daemon on v0 alone. Multicast DNS never leaves the namespace.
#
#   lan.sh COMMAND [ARGS...]
#
# Inside, PALVO_AVAHI_CONF names the daemon's configuration, so that the
# command may stop the daemon (avahi-daemon -k) and start it again
# (avahi_start below, or: avahi-daemon --no-drop-root --no-chroot -f
# "$PALVO_AVAHI_CONF" -D). Exit status: the command's; 77 (skipped) where
# no network namespace may be made or avahi-daemon, dbus-daemon or ip is
# missing.
set -uo pipefail

if [ "${PALVO_LAN_INSIDE:-}" != 1 ]; then
  [ $# -ge 1 ] || { echo "usage: lan.sh COMMAND [ARGS...]"; exit 2; }
  for tool in unshare ip dbus-daemon dbus-send avahi-daemon; do
    if ! command -v "$tool" >/dev/null && [ ! -x "/usr/sbin/$tool" ]; then
      echo "lan: SKIP: $tool is not installed (tools/deps.sh test installs it)"
      exit 77
    fi
  done
  if ! unshare --net --mount --fork true 2>/dev/null; then
    echo "lan: SKIP: this machine refuses a new network namespace (unshare --net needs root or user namespaces)"
    exit 77
  fi
  PALVO_LAN_INSIDE=1 exec unshare --net --mount --fork bash "$0" "$@"
fi

export PATH="$PATH:/usr/sbin:/sbin"
work=$(mktemp -d "${TMPDIR:-/tmp}/palvo-lan.XXXXXX")
dbus_pid=""
cleanup() {
  avahi-daemon -k 2>/dev/null
  [ -n "$dbus_pid" ] && kill "$dbus_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

ip link set lo up
ip link add v0 type veth peer name v1
ip link set v1 up
ip link set v0 multicast on
ip addr add 10.254.0.1/24 dev v0
ip link set v0 up

# Only this namespace sees the new /run, its bus and its daemon.
mount --make-rprivate / 2>/dev/null
mount -t tmpfs tmpfs /run
mkdir -p /run/dbus /run/avahi-daemon /run/user

cat >"$work/avahi.conf" <<CONF
[server]
host-name=palvo-lan
use-ipv4=yes
use-ipv6=no
allow-interfaces=v0
enable-dbus=yes
ratelimit-interval-usec=0
[wide-area]
enable-wide-area=no
[publish]
publish-hinfo=no
publish-workstation=no
publish-addresses=yes
[reflector]
enable-reflector=no
CONF
export PALVO_AVAHI_CONF="$work/avahi.conf"

dbus_pid=$(dbus-daemon --system --fork --nopidfile --print-pid) || {
  echo "lan: FAIL: the system bus did not start"
  exit 1
}
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=/run/dbus/system_bus_socket

avahi_start() {
  avahi-daemon --no-drop-root --no-chroot --no-rlimits -f "$PALVO_AVAHI_CONF" -D 2>>"$work/avahi.log" || return 1
  # Up once it answers on the bus and runs (its host name is its own).
  local i
  for ((i = 0; i < 100; i++)); do
    dbus-send --system --print-reply --dest=org.freedesktop.Avahi / \
      org.freedesktop.Avahi.Server.GetState 2>/dev/null | grep -q 'int32 2' && return 0
    sleep 0.05
  done
  return 1
}
avahi_start || {
  echo "lan: FAIL: the Avahi daemon did not start"
  cat "$work/avahi.log"
  exit 1
}

"$@"
