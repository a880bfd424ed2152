#!/usr/bin/env bash
# Builds Bullet's four libraries and SDL2 for the web, from the Debian sources that scripts/install-deps.sh
# unpacked into build-web/cache/src, once: into build-web/cache/bullet and build-web/cache/sdl2, each with a
# stamp naming what it was built from. Usage: build-libs.sh [JOBS]
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=${1:-4}
cache=$PWD/build-web/cache
# emcc's optimiser runs under node and needs Debian's node modules when the node on PATH is not Debian's.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
# The same optimisation as the game, without debug info.
flags="-O2 -fwasm-exceptions"

bullet_src=$(ls -d "$cache"/src/bullet-*/ 2>/dev/null | head -1)
sdl_src=$(ls -d "$cache"/src/libsdl2-*/ 2>/dev/null | head -1)
if [ -z "$bullet_src" ] || [ -z "$sdl_src" ]; then
    echo "build-libs: the sources of Bullet and SDL2 are missing from $cache/src (run scripts/install-deps.sh)" >&2
    exit 1
fi

# Bullet: its own CMake build, only the four libraries the game links, single precision as Debian's.
stamp="$(basename "$bullet_src") $flags"
if [ "$(cat "$cache/bullet/stamp" 2>/dev/null)" != "$stamp" ]; then
    echo "build-libs: building Bullet for the web ($(basename "$bullet_src"))"
    rm -rf "$cache/bullet"
    emcmake cmake -S "$bullet_src" -B "$cache/bullet/build" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_FLAGS_RELEASE="$flags -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="$flags -DNDEBUG" \
        -DCMAKE_INSTALL_PREFIX="$cache/bullet" -DUSE_DOUBLE_PRECISION=OFF -DBUILD_SHARED_LIBS=OFF \
        -DBUILD_BULLET2_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_EXTRAS=OFF \
        -DBUILD_BULLET3=OFF -DBUILD_PYBULLET=OFF -DBUILD_UNIT_TESTS=OFF -DINSTALL_LIBS=ON \
        -DUSE_GLUT=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF >"$cache/bullet-configure.log"
    cmake --build "$cache/bullet/build" -j "$jobs" \
        --target BulletSoftBody BulletDynamics BulletCollision LinearMath >"$cache/bullet-build.log"
    mkdir -p "$cache/bullet/lib" "$cache/bullet/include"
    for l in BulletSoftBody BulletDynamics BulletCollision LinearMath; do
        cp "$(find "$cache/bullet/build" -name "lib$l.a" | head -1)" "$cache/bullet/lib/"
    done
    # The headers, as the desktop finds them under /usr/include/bullet.
    (cd "$bullet_src/src" && find . -name '*.h' -print0 | tar --null -cf - -T -) | tar -xf - -C "$cache/bullet/include"
    rm -rf "$cache/bullet/build"
    echo "$stamp" >"$cache/bullet/stamp"
fi

# SDL2: its sources for this platform compiled against its own SDL_config_emscripten.h (faster than its
# configure), into one static library; the headers under include/SDL2 as the desktop includes them.
stamp="$(basename "$sdl_src") $flags"
if [ "$(cat "$cache/sdl2/stamp" 2>/dev/null)" != "$stamp" ]; then
    echo "build-libs: building SDL2 for the web ($(basename "$sdl_src"))"
    rm -rf "$cache/sdl2"
    mkdir -p "$cache/sdl2/obj" "$cache/sdl2/lib" "$cache/sdl2/include/SDL2"
    cp "$sdl_src"/include/*.h "$cache/sdl2/include/SDL2/"
    cp "$sdl_src/include/SDL_config_emscripten.h" "$cache/sdl2/include/SDL2/SDL_config.h"
    s=$sdl_src/src
    sources=$(ls "$s"/*.c "$s"/atomic/*.c "$s"/audio/*.c "$s"/audio/disk/*.c "$s"/audio/dummy/*.c \
        "$s"/audio/emscripten/*.c "$s"/cpuinfo/*.c "$s"/dynapi/*.c "$s"/events/*.c "$s"/file/*.c \
        "$s"/filesystem/emscripten/*.c "$s"/haptic/*.c "$s"/haptic/dummy/*.c "$s"/joystick/*.c \
        "$s"/joystick/emscripten/*.c "$s"/joystick/virtual/*.c "$s"/libm/*.c "$s"/loadso/dlopen/*.c \
        "$s"/locale/*.c "$s"/locale/emscripten/*.c "$s"/misc/*.c "$s"/misc/emscripten/*.c "$s"/power/*.c \
        "$s"/power/emscripten/*.c "$s"/render/*.c "$s"/render/opengles2/*.c "$s"/render/software/*.c \
        "$s"/sensor/*.c "$s"/sensor/dummy/*.c "$s"/stdlib/*.c "$s"/thread/*.c "$s"/thread/generic/*.c \
        "$s"/timer/*.c "$s"/timer/unix/*.c "$s"/video/*.c "$s"/video/emscripten/*.c "$s"/video/yuv2rgb/*.c \
        "$s"/hidapi/SDL_hidapi.c 2>/dev/null)
    echo "$sources" | tr ' ' '\n' | grep . | xargs -P "$jobs" -I{} sh -c \
        'f={}; o="$0/$(echo "${f#$1/}" | tr / _).o"; emcc '"$flags"' -DNDEBUG \
            -I"$0/../include/SDL2" -c "$f" -o "$o"' "$cache/sdl2/obj" "$s"
    emar rcs "$cache/sdl2/lib/libSDL2.a" "$cache/sdl2/obj"/*.o
    rm -rf "$cache/sdl2/obj"
    echo "$stamp" >"$cache/sdl2/stamp"
fi
