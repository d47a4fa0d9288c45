# Front door for people and CI. CMake does the real work in $(BUILD).
BUILD ?= build
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps test-deps configure build run test assets bench sanitize package screenshots clean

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

clean:
	rm -rf $(BUILD) build-*
