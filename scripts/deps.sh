#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the application need, when any is missing.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config
  googletest libgtest-dev libbenchmark-dev
  libsqlite3-dev libzip-dev zlib1g-dev libcurl4-openssl-dev nlohmann-json3-dev libicu-dev
  libstb-dev libavformat-dev libavcodec-dev libswscale-dev libavutil-dev libswresample-dev
  libsdl2-dev libimgui-dev fonts-dejavu-core libssl-dev libmicrohttpd-dev nginx-light libvalijson-dev
  xvfb xdotool x11-utils xfonts-base
  desktop-file-utils appstream dpkg-dev file
  clang-format-14 clang-tidy-14
  libharfbuzz-dev libfreetype-dev libfontconfig-dev
  fonts-noto-ui-core fonts-wqy-zenhei fonts-vlgothic
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing: ${missing[*]}" >&2
SUDO=""
if [[ $(id -u) -ne 0 ]]; then
  SUDO="sudo"
fi
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
