# Front door: `make run` and `make test` install what is missing, build and go.
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 300
FUZZ_CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps build run gui test test-asan fuzz bench package install clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# The main job: the world of the bundled example, written into the build folder.
run: build
	cd $(BUILD) && ./bin/conetree ../examples/input.txt -o conetree.wrl
	@echo "World written to $(BUILD)/conetree.wrl (echo of the description in $(BUILD)/debug.txt)"

gui: build
	$(BUILD)/bin/quorbel

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQUORBEL_SANITIZE=ON \
	  -DQUORBEL_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# Every fuzz target for FUZZ_SECONDS, from its seed corpus and past failures in fuzz/, growing a
# working corpus in $(FUZZ_BUILD) only; crash inputs land in $(FUZZ_BUILD)/artifacts. Paths are
# absolute because run_fuzz works in a folder of its own.
FUZZ_TARGETS := description_fuzz formula_fuzz realtext_fuzz run_fuzz
FUZZ_MAX_LEN_description_fuzz := 4096
FUZZ_MAX_LEN_formula_fuzz := 512
FUZZ_MAX_LEN_realtext_fuzz := 9
FUZZ_MAX_LEN_run_fuzz := 2048
FUZZ_DIR := $(abspath $(FUZZ_BUILD))
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DQUORBEL_FUZZ=ON -DQUORBEL_GUI=OFF \
	  -DQUORBEL_BENCH=OFF -DBUILD_TESTING=OFF $(FUZZ_CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(FUZZ_TARGETS)
	@failed=""; $(foreach t,$(FUZZ_TARGETS), \
	  mkdir -p $(FUZZ_DIR)/corpus/$(t) $(FUZZ_DIR)/artifacts/$(t); \
	  echo "== $(t) for $(FUZZ_SECONDS) s"; \
	  $(FUZZ_DIR)/bin/$(t) -max_total_time=$(FUZZ_SECONDS) -max_len=$(FUZZ_MAX_LEN_$(t)) \
	    -print_final_stats=1 -artifact_prefix=$(FUZZ_DIR)/artifacts/$(t)/ \
	    $(FUZZ_DIR)/corpus/$(t) $(CURDIR)/fuzz/corpus/$(t) $(CURDIR)/fuzz/regressions/$(t) \
	    || failed="$$failed $(t)";) \
	if [ -n "$$failed" ]; then \
	  echo "fuzz: failed:$$failed (inputs in $(FUZZ_DIR)/artifacts)"; exit 1; fi

# The benchmarks are off in an ordinary build; this turns them on in $(BUILD) for good.
bench: deps
	cmake -S . -B $(BUILD) -DQUORBEL_BENCH=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)
	@for b in $(BUILD)/bin/*_bench; do echo "== $$b"; $$b; done

# The Debian package in build-pkg, with the hardening flags of dpkg-buildflags, checked by
# lintian (apt-get install lintian first).
package: deps
	JOBS=$(JOBS) scripts/build-package

# Programs stripped, as a distribution installs them.
install: build
	cmake --install $(BUILD) --strip

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
