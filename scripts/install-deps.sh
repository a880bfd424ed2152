#!/usr/bin/env bash
# Puts every Debian package the project needs on this machine, and what the web build needs beside them:
# the sources of Bullet and SDL2 from the same Debian archive (unpacked once into build-web/cache/src) and the
# browser test's node packages (tests/web, from its lock file).
# Runs 'apt-get update' only when something is missing; uses sudo when not root.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    build-essential cmake make pkg-config
    libsdl2-dev libglew-dev libgl-dev libgl1-mesa-dri libegl-dev libegl-mesa0 libx11-dev
    libbullet-dev libglm-dev nlohmann-json3-dev libstb-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    xvfb xauth
    python3
    clang-14 libclang-rt-14-dev
    emscripten nodejs npm chromium dpkg-dev
)

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        # A node and npm from elsewhere serve as well as Debian's.
        if { [ "$p" = nodejs ] && command -v node >/dev/null; } || { [ "$p" = npm ] && command -v npm >/dev/null; }; then
            continue
        fi
        missing+=("$p")
    fi
done

# The source packages come from the archive the machine already installs from: a deb-src entry beside each
# of its Debian deb entries.
src_list=/etc/apt/sources.list.d/formhand-src.sources
src_legacy=/etc/apt/sources.list.d/formhand-src.list
need_update=0
if [ ! -f "$src_list" ] && [ ! -f "$src_legacy" ]; then
    # deb822 files: each stanza of Debian's own archive (signed by its keyring) again, as deb-src.
    entries=""
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        entries+=$(awk 'BEGIN { RS = ""; ORS = "\n\n" }
            /Types:[^\n]*deb/ && /debian-archive-keyring/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f")
    done
    if [ -n "$entries" ]; then
        printf '%s\n' "$entries" | $sudo tee "$src_list" >/dev/null
        need_update=1
    elif [ -f /etc/apt/sources.list ] && grep -qE '^deb\s.*debian' /etc/apt/sources.list; then
        # The one-line format: each Debian deb line again, as deb-src.
        grep -E '^deb\s.*debian' /etc/apt/sources.list | sed -E 's/^deb(\s)/deb-src\1/' |
            $sudo tee "$src_legacy" >/dev/null
        need_update=1
    fi
    [ $need_update -eq 1 ] && echo "install-deps: added deb-src entries for the Debian archive in use"
fi

if [ ${#missing[@]} -gt 0 ] || [ $need_update -eq 1 ]; then
    [ ${#missing[@]} -gt 0 ] && echo "install-deps: installing ${missing[*]}"
    $sudo apt-get update -qq
    if [ ${#missing[@]} -gt 0 ]; then
        $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
fi

# Bullet and SDL2 for the web build, as Debian ships them, unpacked once.
src_dir=build-web/cache/src
mkdir -p "$src_dir"
for s in bullet libsdl2; do
    if ! ls -d "$src_dir/$s"-*/ >/dev/null 2>&1; then
        echo "install-deps: fetching the source of $s into $src_dir"
        (cd "$src_dir" && apt-get source -qq "$s" >/dev/null)
    fi
done

# The browser test's node packages, exactly as its lock file names them.
if [ ! -d tests/web/node_modules ] || [ tests/web/package-lock.json -nt tests/web/node_modules/.package-lock.json ]; then
    echo "install-deps: installing the browser test's node packages"
    (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
fi
