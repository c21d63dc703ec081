#!/usr/bin/env bash
# Installs the Debian packages Palvo needs to build, run and test, if missing.
# Usage: tools/deps.sh [test|package|bench]   ("test" adds what the window
# tests need; "package" what the Debian package is made with; "test"
# includes it; "bench" what tools/bench.sh needs)
set -euo pipefail
# qt6-l10n-tools: lrelease builds the translations, lupdate checks them.
packages=(cmake g++ ninja-build pkg-config qt6-base-dev qt6-l10n-tools fonts-ipafont-gothic fonts-ipafont-mincho)
# palvo-web serves the guest's page (Qt HTTP Server, Qt WebSockets); the
# window draws the invitation's QR code (libqrencode).
packages+=(qt6-httpserver-dev qt6-websockets-dev libqrencode-dev)
if [ "${1:-}" = test ]; then
  packages+=(xvfb xauth xdotool imagemagick python3 clang libclang-rt-14-dev)
  # The installed program's checks: menu entry, AppStream data, manuals, package.
  packages+=(desktop-file-utils appstream man-db lintian)
  # Finding parents on a LAN of the test's own (a network namespace with
  # its own system bus and Avahi daemon).
  packages+=(avahi-daemon avahi-utils dbus iproute2)
  # The guest's page in a real browser, driven over its DevTools protocol;
  # the invitation's QR code read back as a phone's camera does.
  packages+=(chromium chromium-driver python3-selenium zbar-tools)
fi
# The benchmarks time start-up on Xvfb under a private session bus and
# compare the first windows' pixels.
if [ "${1:-}" = bench ]; then
  packages+=(xvfb xauth xdotool imagemagick dbus-daemon)
fi
if [ "${1:-}" = test ] || [ "${1:-}" = package ]; then
  packages+=(librsvg2-bin dpkg-dev file)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
