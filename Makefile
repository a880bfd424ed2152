# The two commands that do everything on a fresh Debian 12 machine:
#   make play   installs what is missing, builds, starts the game
#   make test   installs what is missing, builds, runs every test through ctest
JOBS ?= $(shell nproc)
PRESET ?= default

.PHONY: deps configure build play test soak fuzz fuzz-build bench format clean

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS)

play: build
	@bash scripts/play.sh

# The bot plays SOAK_LEVELS levels headless: every level ends, no error in the log, memory stays flat.
SOAK_LEVELS ?= 300

soak: build
	@python3 scripts/soak.py --levels $(SOAK_LEVELS)

FUZZ_SECONDS ?= 60

test: build fuzz-build
	@ctest --preset $(PRESET) -j $(JOBS)
	@ctest --preset fuzz -j $(JOBS)

# The fuzz targets (clang, libFuzzer, sanitizers) in build-fuzz; make test runs a short round of each.
fuzz-build: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)

# Each target for FUZZ_SECONDS, its new inputs kept in build-fuzz/fuzz-long/<target>/new.
fuzz: fuzz-build
	@for t in build-fuzz/bin/fuzz_*; do n=$${t##*/fuzz_}; echo "== $$n"; \
	  bash scripts/fuzz-run.sh $$t tests/corpus/$$n build-fuzz/fuzz-long/$$n $(FUZZ_SECONDS) || exit 1; done

bench: build
	@for b in build/bin/bench_*; do echo "== $$b"; $$b; done

format:
	@find engine framework game ui app tests bench \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format -i

clean:
	@rm -rf build build-fuzz
