# The two commands of the README:
#   make play   sets up, builds (data set included) and starts the game
#   make test   sets up, builds and runs the tests
BUILD ?= build
ARGS ?=
JOBS ?= $(shell nproc)

# The package set setup installs: `make play` only what the game needs, every
# other target what the tests and benchmarks add too.
SETUP_SET = $(if $(filter play,$(MAKECMDGOALS)),$(if $(filter-out play,$(MAKECMDGOALS)),test,play),test)

.PHONY: play test ctest bench raster-bench startup-bench race-bench setup configure build clean

# `make play` also installs the build directory for the launcher ("Path" in
# the player's registry.txt, when none is stored).
setup:
	@bash scripts/setup.sh $(SETUP_SET) $(if $(filter play,$(MAKECMDGOALS)),$(abspath $(BUILD)))

configure: setup
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

play: build
	$(BUILD)/velmora $(ARGS)

# The whole suite in shuffled order, in eight processes.
test: build
	@bash scripts/run_suite.sh $(BUILD)

# The same tests one process each (slower; a failing test alone).
ctest: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

bench: build
	$(BUILD)/bench/velmora_bench

raster-bench: build
	$(BUILD)/bench/raster_bench

startup-bench: build
	$(BUILD)/bench/startup_bench
race-bench: build
	$(BUILD)/bench/race_bench

clean:
	rm -rf $(BUILD)
