#!/usr/bin/env bash
# Starts the game. With no display the program says so and plays headless.
set -euo pipefail
cd "$(dirname "$0")/.."
exec build/bin/formhand "$@"
