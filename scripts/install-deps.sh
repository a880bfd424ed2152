#!/usr/bin/env bash
# Puts every Debian package the project needs on this machine.
# Runs 'apt-get update' only when something is missing; uses sudo when not root.
set -euo pipefail

packages=(
    build-essential cmake make pkg-config
    libsdl2-dev libglew-dev libgl-dev libgl1-mesa-dri
    libbullet-dev libglm-dev nlohmann-json3-dev libstb-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    xvfb xauth
    python3
    clang-14 libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
