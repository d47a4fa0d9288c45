# Front door for people and CI. CMake does the real work in $(BUILD).
BUILD ?= build
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps test-deps configure build run test assets bench sanitize soak package screenshots clean

all: build

deps:
	@scripts/install-deps.sh

test-deps:
	@scripts/install-deps.sh test

configure:
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null

build: deps configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/pellmarsh

test: test-deps configure
	@cmake --build $(BUILD) -j $(JOBS)
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Regenerates every sound effect and music module into wav/ and xm/.
assets: deps configure
	@cmake --build $(BUILD) -j $(JOBS) --target pellmarsh_assetgen
	./$(BUILD)/tools/pellmarsh_assetgen .

# The whole test suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: test-deps
	@cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DPELLMARSH_SANITIZE=ON >/dev/null
	@cmake --build build-sanitize -j $(JOBS)
	@cd build-sanitize && ctest --output-on-failure -j $(JOBS)

# Frame rate, start-up, tick and frame cost, memory: each against its baseline.
bench: test-deps configure
	@cmake --build $(BUILD) -j $(JOBS)
	@bench/run.sh $(BUILD)

# Ten minutes of random play of the real program; not part of the test suite.
soak: test-deps build
	@tests/soak/soak.sh $(BUILD)

# The Debian package, built with the distribution's compiler flags in a tree of its own.
package:
	@scripts/install-deps.sh package
	@scripts/build-package.sh $(BUILD)-package $(JOBS)

# Pictures of every screen of the real program, for the README.
screenshots: test-deps build
	@tests/e2e/screenshots.sh $(BUILD) docs

clean:
	rm -rf $(BUILD) build-*
