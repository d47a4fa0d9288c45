# Front door for people and CI. CMake does the real work in $(BUILD).
# `make run ARGS="--window"` hands the game its options.
# Each target installs what it needs itself (scripts/install-deps.sh), so any of them can be the
# first command on a new machine; the game alone needs no test or benchmark library.
BUILD ?= build
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)

# Options a target adds to the configure step; the build tree remembers them, so one tree serves
# the game, the tests and the benchmarks.
CONFIG :=

.PHONY: all deps test-deps bench-deps configure build run test assets bench league sanitize soak \
        fuzz package screenshots fresh-check clean

all: build

deps:
	@scripts/install-deps.sh build

test-deps:
	@scripts/install-deps.sh test

bench-deps:
	@scripts/install-deps.sh bench

configure:
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CONFIG) >/dev/null

build: deps configure
	@cmake --build $(BUILD) -j $(JOBS)

run: deps configure
	@cmake --build $(BUILD) -j $(JOBS) --target pellmarsh
	./$(BUILD)/pellmarsh $(ARGS)

test: CONFIG += -DPELLMARSH_TESTS=ON
test: test-deps configure
	@cmake --build $(BUILD) -j $(JOBS)
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Regenerates every sound effect and music module into wav/ and xm/.
assets: deps configure
	@cmake --build $(BUILD) -j $(JOBS) --target pellmarsh_assetgen
	./$(BUILD)/tools/pellmarsh_assetgen .

# The whole test suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: test-deps
	@cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DPELLMARSH_SANITIZE=ON -DPELLMARSH_TESTS=ON >/dev/null
	@cmake --build build-sanitize -j $(JOBS)
	@cd build-sanitize && ctest --output-on-failure -j $(JOBS)

# Frame rate, start-up, tick and frame cost, memory: each against its baseline.
bench: CONFIG += -DPELLMARSH_BENCH=ON
bench: bench-deps configure
	@cmake --build $(BUILD) -j $(JOBS)
	@bench/run.sh $(BUILD)

# The computer player's strength: 200 seeded matches of every pairing on the real rules, with no
# display, each judged against the strength the computer must show.
league: deps configure
	@cmake --build $(BUILD) -j $(JOBS) --target pellmarsh_league
	./$(BUILD)/tools/pellmarsh_league --check

# Each fuzz target for FUZZ_SECONDS (default 60) from its committed seeds; what it finds that is
# new stays in $(BUILD)/fuzz-corpus, and a crash leaves its input in $(BUILD)/fuzz-findings.
FUZZ_SECONDS ?= 60
fuzz: CONFIG += -DPELLMARSH_TESTS=ON
fuzz: test-deps configure
	@cmake --build $(BUILD) -j $(JOBS) --target pellmarsh_fuzzers
	@for seeds in tests/fuzz/*_corpus; do \
	    name=$$(basename $$seeds _corpus); \
	    mkdir -p $(BUILD)/fuzz-corpus/$$name $(BUILD)/fuzz-findings; \
	    echo "== fuzzing $$name for $(FUZZ_SECONDS) s"; \
	    $(BUILD)/tests/fuzz/pellmarsh_fuzz_$$name -max_total_time=$(FUZZ_SECONDS) \
	        -artifact_prefix=$(BUILD)/fuzz-findings/ $(BUILD)/fuzz-corpus/$$name $$seeds || exit 1; \
	done

# Ten minutes of random play of the real program; not part of the test suite.
soak: test-deps build
	@tests/soak/soak.sh $(BUILD)

# The Debian package, built with the distribution's compiler flags in a tree of its own.
package:
	@scripts/install-deps.sh package
	@scripts/build-package.sh $(BUILD)-package $(JOBS)

# Pictures of every screen of the real program, for the README, taken with the end-to-end
# harness (which needs what the tests need).
screenshots: test-deps configure
	@cmake --build $(BUILD) -j $(JOBS) --target pellmarsh
	@tests/e2e/screenshots.sh $(BUILD) docs

# Each of `make run`, `make package` and `make test` on its own in a bare Debian 12 chroot (root,
# debootstrap and the network needed); see the script for more checks.
fresh-check:
	@scripts/fresh-machine-check.sh

clean:
	rm -rf $(BUILD) build-*
