# Everyday commands. Each one installs what is missing first, so a fresh Debian/Ubuntu machine
# needs nothing but `make`.
BUILD ?= build
JOBS  ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Warnings are errors in CI (CI=true); elsewhere, on a newer compiler, they stay warnings.
WERROR ?= $(if $(filter true,$(CI)),ON,OFF)
# ccache, when the machine has it, makes rebuilds after a `make clean` or in a second checkout fast.
LAUNCHER := $(if $(shell command -v ccache 2>/dev/null),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache,)
# Seconds each fuzz target runs: in `make fuzz`, and at the end of `make test`.
FUZZ_SECONDS ?= 300
TEST_FUZZ_SECONDS ?= 30

.PHONY: all deps configure build check importers test run bench fuzz format tidy clean screenshot \
	package deb package-test

all: build

deps:
	@bash scripts/install-deps.sh

CONFIGURE = cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) $(LAUNCHER) -DPELLUCOR_WERROR=$(WERROR) >/dev/null
# The two programs, which make run and the package need; the tests are for make check and test.
PROGRAMS = --target pellucor pellucor-convert

configure: deps
	@$(CONFIGURE)

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The inner loop while changing the code: build, then every test of the normal build but those
# labelled `slow` (a real X server, valgrind, the finance programs' own importers, the journal
# tools run once for each amount), which `make test` runs. The tests' temporary folders go to
# memory (/dev/shm) where the machine has it: the tests sync every file they write, and on a busy
# disk those syncs took more of the loop than the tests themselves. `make test` keeps the disk.
CHECK_TMPDIR ?= $(if $(wildcard /dev/shm/.),/dev/shm,$(or $(TMPDIR),/tmp))
check: build
	@TMPDIR=$(CHECK_TMPDIR) ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --label-exclude slow

# What CI runs: every test of the normal build, the slow ones too (the importer stage installs
# GnuCash, skrooge, KMyMoney and HomeBank first: scripts/importers/install.sh), then the same suite
# under the sanitizers (scripts/sanitize.sh), then each fuzz target for TEST_FUZZ_SECONDS over its
# committed corpus, JOBS targets at a time (scripts/fuzz.sh).
test: build
	@bash scripts/importers/install.sh
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	@bash scripts/sanitize.sh
	@FUZZ_SECONDS=$(TEST_FUZZ_SECONDS) FUZZ_JOBS=$(JOBS) bash scripts/fuzz.sh

# The importer stage alone: installs the four finance programs where missing, then imports the
# QIF of the fixtures of testing/importers/ with their own importers and compares what they show
# with the report's figures (scripts/importers/stage.sh).
importers: build
	@bash scripts/importers/stage.sh $(BUILD)

# The first run: only what building and running the two programs needs is installed and built.
run:
	@bash scripts/install-deps.sh --run
	@$(CONFIGURE)
	@cmake --build $(BUILD) -j $(JOBS) $(PROGRAMS)
	@bash scripts/run.sh $(BUILD)

# The Debian package, built by CPack into $(BUILD)/package (packaging/).
package deb:
	@bash scripts/install-deps.sh --run
	@bash scripts/install-deps.sh dpkg-dev file
	@$(CONFIGURE)
	@cmake --build $(BUILD) -j $(JOBS) $(PROGRAMS)
	@cd $(BUILD) && cpack

# The package's test with installing allowed, as CI runs it: apt-get installs the package, its
# programs run, apt-get purges it (packaging/package_test.sh; as root, or through sudo).
package-test:
	@bash scripts/install-deps.sh --run
	@$(CONFIGURE)
	@cmake --build $(BUILD) -j $(JOBS) $(PROGRAMS)
	@PELLUCOR_PACKAGE_INSTALL=1 bash packaging/package_test.sh $(BUILD)

bench: deps
	@cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build-release -j $(JOBS)
	@bash scripts/bench.sh build-release

fuzz: deps
	@FUZZ_SECONDS=$(FUZZ_SECONDS) bash scripts/fuzz.sh

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

tidy: configure
	@git ls-files '*.cpp' | grep -v -E '^(fuzz|bench)/' | xargs clang-tidy -p $(BUILD) --quiet

clean:
	@rm -rf $(BUILD) build-release build-asan build-fuzz

screenshot: deps
	@bash scripts/screenshot.sh $(BUILD)
