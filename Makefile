# The two commands that do everything on a fresh Debian 12 machine:
#   make play   installs what is missing, builds, starts the game
#   make test   installs what is missing, builds, runs every test through ctest
JOBS ?= $(shell nproc)
PRESET ?= default

.PHONY: deps configure build play screenshots test test-asan soak fuzz fuzz-build bench format clean web serve

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS)

play: build
	@bash scripts/play.sh

# The README's pictures in docs/, taken under a virtual display while the game plays itself.
screenshots: build
	@bash scripts/screenshots.sh

# The bot plays SOAK_LEVELS levels headless: every level ends, no error in the log, memory stays flat.
SOAK_LEVELS ?= 300

soak: build
	@python3 scripts/soak.py --levels $(SOAK_LEVELS)

FUZZ_SECONDS ?= 60

# The web build in build-web: Bullet and SDL2 built once into build-web/cache (kept across builds), then the
# page, the wasm, the JS and the packed assets in build-web/bin, and the headless program for Node beside them.
web: deps
	@bash scripts/web/build-libs.sh $(JOBS)
	@cmake --preset web >/dev/null
	@cmake --build --preset web -j $(JOBS)

# Serves build-web/bin on 127.0.0.1 (SERVE_PORT); SERVE_HOST=0.0.0.0 opens it to the local network, for a
# phone on the same network.
SERVE_HOST ?= 127.0.0.1
SERVE_PORT ?= 8025

serve: web
	@python3 scripts/web/serve.py --host $(SERVE_HOST) --port $(SERVE_PORT) build-web/bin

test: build fuzz-build web
	@ctest --preset $(PRESET) -j $(JOBS)
	@ctest --preset fuzz -j $(JOBS)

# Every test again under the address and undefined-behaviour sanitizers (the debug preset, build-debug, the
# tree of the fuzz targets too: after make test only the tests are left to compile; the fuzz rounds are not
# run again), then the program itself headless, playing every level of the build on its own (ASAN_PLAY_ARGS).
ASAN_PLAY_ARGS ?= --autoplay

test-asan: deps
	@cmake --preset debug >/dev/null
	@cmake --build --preset debug -j $(JOBS)
	@ctest --preset debug -j $(JOBS)
	@rm -rf build-debug/play && mkdir -p build-debug/play
	@LSAN_OPTIONS=suppressions=$(CURDIR)/tests/support/lsan.supp build-debug/bin/formhand --headless \
	  --data-dir build-debug/play --report build-debug/play/report.json $(ASAN_PLAY_ARGS)

# The fuzz targets (clang, libFuzzer, sanitizers) in the sanitizer tree, build-debug, and the libraries they
# need, none of the tests; make test runs a short round of each.
fuzz-build: deps
	@cmake --preset debug >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)

# Each target for FUZZ_SECONDS, its new inputs kept in build-debug/fuzz-long/<target>/new.
fuzz: fuzz-build
	@for t in build-debug/bin/fuzz_*; do n=$${t##*/fuzz_}; echo "== $$n"; \
	  bash scripts/fuzz-run.sh $$t tests/corpus/$$n build-debug/fuzz-long/$$n $(FUZZ_SECONDS) || exit 1; done

# Each benchmark program, five repetitions of each benchmark (the renderer's on a virtual display of its own),
# its figures kept in build/bench/<program>.json, then each goal beside the best of its figures and their
# spread (the README's "Benchmarks" says what each measures), the web page's among them: its first level's
# first frame in the browser at a phone's viewport, and the wall-clock time of a frame's step that the page
# reports there. Then the web build's headless autoplay under Node against the desktop's.
bench: build web
	@bash scripts/bench-run.sh
	@cd tests/web && node browser_test.mjs --bench --bench-out $(CURDIR)/build/bench/web_page.json
	@python3 scripts/bench-summary.py build/bench/*.json
	@python3 scripts/web/compare_headless.py --desktop build/bin/formhand --web-node build-web/bin/formhand-node.js \
	  --ratio --no-compare --repeat 5

format:
	@find engine framework game ui app tests bench \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format -i

clean:
	@rm -rf build build-debug $(filter-out build-web/cache,$(wildcard build-web/*))
