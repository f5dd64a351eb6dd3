# make run  — install what is missing, build, start Davu ROR
# make test — install what is missing, build, run every test through ctest
# make gallery — renders for a person to look at, into $(BUILD)/gallery/
BUILD ?= build
JOBS ?= $(shell nproc)
# The compiler cache's other settings come with the build tree (cmake/Ccache.cmake).
export CCACHE_DIR ?= $(HOME)/.cache/ccache

.PHONY: setup configure build run test bench gallery clean

setup:
	@tools/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@$(BUILD)/src/davuror

test: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 300

bench: build
	@cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@tools/run-bench.sh $(BUILD)

gallery: configure
	@cmake --build $(BUILD) -j $(JOBS) --target gallery

clean:
	@rm -rf $(BUILD)
