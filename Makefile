# The two commands that do everything on a fresh Debian 12 machine:
#   make play   installs what is missing, builds, starts the game
#   make test   installs what is missing, builds, runs every test through ctest
JOBS ?= $(shell nproc)
PRESET ?= default

.PHONY: deps configure build play test bench format clean

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS)

play: build
	@bash scripts/play.sh

test: build
	@ctest --preset $(PRESET) -j $(JOBS)

bench: build
	@for b in build/bin/bench_*; do echo "== $$b"; $$b; done

format:
	@find engine framework game ui app tests bench \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format -i

clean:
	@rm -rf build
