#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need.
# Only what is missing is installed; re-running is cheap.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite
  qt6-charts-dev libqt6opengl6-dev qt6-svg-dev
  qt6-httpserver-dev qt6-websockets-dev qt6-translations-l10n
  qt6-qpa-plugins libgl-dev libegl-dev libvulkan-dev libxkbcommon-dev
  nlohmann-json3-dev libxlsxwriter-dev libminizip-dev zlib1g-dev
  libqrencode-dev libssl-dev openssl libicu-dev
  libzbar-dev poppler-utils libbenchmark-dev
  fonts-noto-cjk
  fonts-liberation2
  libfreexl-dev python3-xlrd python3-xlwt
  postgresql libqt6sql6-psql
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
    echo "error: missing packages (${missing[*]}) and not root; install them or run as root" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q || { echo "error: apt-get update failed" >&2; exit 1; }
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}" \
  || { echo "error: apt-get install failed for: ${missing[*]}" >&2; exit 1; }
