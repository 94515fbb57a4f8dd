# Stillbreath: every target does the set-up it needs and builds into build/.
BUILD_TYPE ?= Release
BUILD_DIR ?= build
# The tests built with AddressSanitizer and UndefinedBehaviorSanitizer live apart.
SANITIZE_DIR ?= build-sanitize
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
# Extra options for the game, e.g. make play ARGS="--set Player/PlayerMovement.controlType=Gamepad"
ARGS ?=

.PHONY: all setup configure build play test test-sanitize demo bench fuzz sounds clean

all: build

setup:
	@scripts/install-deps

configure: setup
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

play: build
	@scripts/play $(BUILD_DIR)/stillbreath $(ARGS)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600

test-sanitize: setup
	@cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTILLBREATH_SANITIZE=ON -DSTILLBREATH_BENCH=OFF >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)
	@cd $(SANITIZE_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 1800

demo: build
	@scripts/demo $(BUILD_DIR)

bench: build
	@$(BUILD_DIR)/stillbreath_bench

fuzz: setup
	@scripts/fuzz $(FUZZ_SECONDS)

sounds: setup
	@tools/make-sounds

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) build-fuzz
