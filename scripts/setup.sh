#!/usr/bin/env bash
# Installs every Debian package Tessaly needs to build, test and run.
# Idempotent: when everything is already there it only asks dpkg and returns.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config mold ccache
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev qt6-svg-dev libqt6opengl6-dev
  qt6-multimedia-dev libqt6svg6 qt6-qpa-plugins
  qt6-httpserver-dev qt6-websockets-dev
  xvfb xauth x11vnc novnc websockify python3
  libgl-dev libsqlite3-dev zlib1g-dev libfontconfig-dev libssl-dev
  fonts-wqy-microhei
  clang libclang-rt-14-dev
  locales
)

# One question to dpkg for all of them.
installed=" $(dpkg-query -W -f='${Package}:${Status}\n' "${PACKAGES[@]}" 2>/dev/null \
  | sed -n 's/^\([^:]*\):install ok installed$/\1/p' | tr '\n' ' ' || true)"
missing=()
for p in "${PACKAGES[@]}"; do
  case "$installed" in *" $p "*) ;; *) missing+=("$p") ;; esac
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# A locale that writes numbers with a decimal comma, for the test that the
# screens' figures keep their point whatever the user's locale.
if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
