# Front door: `make run` and `make test` install what is missing, build and go.
BUILD ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 300
FUZZ_CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps build run gui test test-asan test-tsan fuzz fuzz-check bench package install clean

all: build

# One build folder serves every job. `make run` configures it for conetree alone (no Qt, no
# tests) and builds only conetree and its data; `make gui` and `make test` turn the window and
# the tests on in the same folder, and `make run` never turns them off again.
deps:
	@scripts/install-deps

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DQUORBEL_GUI=OFF -DBUILD_TESTING=OFF $(CMAKE_FLAGS)

# The main job: the world of the bundled example, written into the build folder.
run: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target conetree quorbel_data
	cd $(BUILD) && ./bin/conetree ../examples/input.txt -o conetree.wrl
	@echo "World written to $(BUILD)/conetree.wrl (echo of the description in $(BUILD)/debug.txt)"

gui:
	@scripts/install-deps --gui
	cmake -S . -B $(BUILD) -DQUORBEL_GUI=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target quorbel quorbel_data
	$(BUILD)/bin/quorbel

# Everything: the programs, the tests, the man pages and the shell completion.
build:
	@scripts/install-deps --test
	cmake -S . -B $(BUILD) -DQUORBEL_GUI=ON -DBUILD_TESTING=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan:
	@scripts/install-deps --test
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQUORBEL_SANITIZE=ON \
	  -DQUORBEL_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# The tests of what runs on several threads (the read-ahead of files and of directories, the
# walk's helpers, the layout's values worked out ahead) under ThreadSanitizer. The window is
# left out: Qt's own threads are not built for it.
TSAN_TESTS := platform_test scan_test layout_test writer_test
test-tsan:
	@scripts/install-deps --test
	cmake -S . -B $(TSAN_BUILD) -DQUORBEL_TSAN=ON -DQUORBEL_GUI=OFF -DQUORBEL_BENCH=OFF \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(TSAN_TESTS)
	cd $(TSAN_BUILD) && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS) \
	  -R '^(TextReader|TextFile|ReadAhead|DirWalk|DirScan|Import|Json|Placement|ValuesAhead|LayOutTree|WriteWorldTest\.CachesChangeNoByte)'

# Every fuzz target for FUZZ_SECONDS, from its seed corpus and past failures in fuzz/, growing a
# working corpus in $(FUZZ_BUILD) only; crash inputs land in $(FUZZ_BUILD)/artifacts. Paths are
# absolute because run_fuzz works in a folder of its own.
FUZZ_TARGETS := description_fuzz formula_fuzz import_fuzz realtext_fuzz run_fuzz scan_fuzz
FUZZ_MAX_LEN_description_fuzz := 4096
FUZZ_MAX_LEN_formula_fuzz := 512
FUZZ_MAX_LEN_import_fuzz := 4096
FUZZ_MAX_LEN_realtext_fuzz := 9
FUZZ_MAX_LEN_run_fuzz := 2048
FUZZ_MAX_LEN_scan_fuzz := 2048
FUZZ_DIR := $(abspath $(FUZZ_BUILD))
# The targets that read files, again with thread creation failing (src/testing/no_threads.cpp):
# the readers must give the same result on one thread. libFuzzer's own memory watch is a thread,
# so it is off in these runs.
FUZZ_NO_THREAD_TARGETS := description_fuzz run_fuzz
FUZZ_NO_THREAD_SECONDS ?= $(shell expr $(FUZZ_SECONDS) / 4 + 1)
fuzz:
	@scripts/install-deps --fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DQUORBEL_FUZZ=ON -DQUORBEL_GUI=OFF \
	  -DQUORBEL_BENCH=OFF -DBUILD_TESTING=OFF $(FUZZ_CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(FUZZ_TARGETS) no_threads
	@failed=""; $(foreach t,$(FUZZ_TARGETS), \
	  mkdir -p $(FUZZ_DIR)/corpus/$(t) $(FUZZ_DIR)/artifacts/$(t); \
	  echo "== $(t) for $(FUZZ_SECONDS) s"; \
	  $(FUZZ_DIR)/bin/$(t) -max_total_time=$(FUZZ_SECONDS) -max_len=$(FUZZ_MAX_LEN_$(t)) \
	    -print_final_stats=1 -artifact_prefix=$(FUZZ_DIR)/artifacts/$(t)/ \
	    $(FUZZ_DIR)/corpus/$(t) $(CURDIR)/fuzz/corpus/$(t) $(CURDIR)/fuzz/regressions/$(t) \
	    || failed="$$failed $(t)";) \
	$(foreach t,$(FUZZ_NO_THREAD_TARGETS), \
	  echo "== $(t) without threads for $(FUZZ_NO_THREAD_SECONDS) s"; \
	  rm -f $(FUZZ_DIR)/no-threads.log; \
	  QUORBEL_NO_THREADS_LOG=$(FUZZ_DIR)/no-threads.log LD_PRELOAD=$(FUZZ_DIR)/testing/no_threads.so \
	  $(FUZZ_DIR)/bin/$(t) -max_total_time=$(FUZZ_NO_THREAD_SECONDS) -rss_limit_mb=0 \
	    -max_len=$(FUZZ_MAX_LEN_$(t)) -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_DIR)/artifacts/$(t)/no-threads- \
	    $(FUZZ_DIR)/corpus/$(t) $(CURDIR)/fuzz/corpus/$(t) $(CURDIR)/fuzz/regressions/$(t) \
	    && test -s $(FUZZ_DIR)/no-threads.log || failed="$$failed $(t)-without-threads";) \
	if [ -n "$$failed" ]; then \
	  echo "fuzz: failed:$$failed (inputs in $(FUZZ_DIR)/artifacts)"; exit 1; fi

# Seeded faults in a copy of the sources, each of which some fuzz target must find within
# FUZZ_CHECK_SECONDS (see fuzz/fuzz-check); not part of CI, it takes some minutes.
fuzz-check: deps
	JOBS=$(JOBS) FUZZ_CHECK_DIR=$(FUZZ_DIR)/check fuzz/fuzz-check

# The benchmarks are off in an ordinary build; this turns them on in $(BUILD) for good.
bench:
	@scripts/install-deps --test
	cmake -S . -B $(BUILD) -DQUORBEL_GUI=ON -DBUILD_TESTING=ON -DQUORBEL_BENCH=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)
	@for b in $(BUILD)/bin/*_bench; do echo "== $$b"; $$b; done

# The Debian packages of debian/ in build-pkg (dpkg-buildpackage, offline), checked by lintian.
package:
	@scripts/install-deps --package
	JOBS=$(JOBS) scripts/build-package

# Programs stripped, as a distribution installs them.
install: build
	cmake --install $(BUILD) --strip

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) build-pkg
