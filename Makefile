# The whole interface for a person: `make run`, `make test`. Everything else is a helper of those.
JOBS ?= $(shell nproc)
RELEASE_DIR ?= build/release
TEST_DIR ?= build/test
FUZZ_DIR ?= build/fuzz
DEV_DIR ?= build/dev
# `make install`: where to (PREFIX) and under which staging root (DESTDIR, empty for this system).
PREFIX ?= /usr/local
DESTDIR ?=
# The fuzz targets need clang; the other builds stay on the system compiler.
FUZZ_CC ?= clang-16
FUZZ_CXX ?= clang++-16
# `make fuzz`: seconds per target, which targets (all when empty), how many at once.
FUZZ_SECONDS ?= 180
FUZZ_TARGETS ?=
FUZZ_JOBS ?= 1
CMAKE ?= cmake
CI ?=
-include local.mk

WERROR := $(if $(CI),ON,OFF)
# What the release bundle is built from: the page's sources without its tests.
WEB_SOURCES := $(shell find web -path web/node_modules -prune -o -path web/tests -prune -o -type f \
  ! -name '*.test.ts' ! -name '*.test.tsx' -print 2>/dev/null)

.PHONY: all run build install dev test test-native test-web test-fuzz fuzzers fuzz setup web sandbox \
  bench format lint clean

all: build

setup:
	@scripts/setup

# The page is built once into dist/ and embedded by both native builds.
web: build/web.stamp
build/web.stamp: $(WEB_SOURCES) | setup
	cd web && npm run --silent build
	@mkdir -p build && touch $@

$(RELEASE_DIR)/build.ninja:
	$(CMAKE) -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DPRAVIK_TESTS=OFF -DPRAVIK_WERROR=$(WERROR)

$(TEST_DIR)/build.ninja:
	$(CMAKE) -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPRAVIK_SANITIZE=ON -DPRAVIK_WERROR=$(WERROR)

$(FUZZ_DIR)/build.ninja:
	$(CMAKE) -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE= -DCMAKE_C_COMPILER=$(FUZZ_CC) \
	  -DCMAKE_CXX_COMPILER=$(FUZZ_CXX) -DPRAVIK_FUZZ=ON -DPRAVIK_TESTS=OFF -DPRAVIK_WERROR=$(WERROR)

build: setup web $(RELEASE_DIR)/build.ninja
	$(CMAKE) --build $(RELEASE_DIR) -j $(JOBS)

run: build
	$(RELEASE_DIR)/native/pravik

# The release program, its desktop entry and its icons under $(DESTDIR)$(PREFIX).
install: build
	DESTDIR="$(DESTDIR)" $(CMAKE) --install $(RELEASE_DIR) --prefix "$(PREFIX)"

# A development build, which embeds no page: its window loads the page from the development
# server that `make dev` starts beside it (Vite on http://localhost:1420/, hot reload).
$(DEV_DIR)/build.ninja:
	mkdir -p $(DEV_DIR)/no-page
	$(CMAKE) -S . -B $(DEV_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPRAVIK_TESTS=OFF \
	  -DPRAVIK_DEV_SERVER=ON -DPRAVIK_DIST_DIR=$(abspath $(DEV_DIR))/no-page -DPRAVIK_WERROR=$(WERROR)

dev: setup $(DEV_DIR)/build.ninja
	$(CMAKE) --build $(DEV_DIR) -j $(JOBS)
	scripts/dev $(DEV_DIR)/native/pravik

test: test-native test-web test-fuzz

test-native: setup web $(TEST_DIR)/build.ninja
	$(CMAKE) --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600

# Vitest (unit) and Playwright on Debian's Chromium (page); the page tests build their own
# page-test bundle into build/page-test and check the release bundle in dist/.
test-web: setup web
	cd web && npm run --silent test

# The libFuzzer targets of native/fuzz, in a clang build of only the libraries they link.
fuzzers: setup web $(FUZZ_DIR)/build.ninja
	$(CMAKE) --build $(FUZZ_DIR) --target fuzzers -j $(JOBS)

# Every fuzz target once over its seeds and regression inputs: seconds, no fuzzing.
test-fuzz: fuzzers
	cd $(FUZZ_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 300

# Every fuzz target for FUZZ_SECONDS; prints executions and findings of each.
fuzz: fuzzers
	FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_TARGETS="$(FUZZ_TARGETS)" FUZZ_JOBS=$(FUZZ_JOBS) scripts/fuzz $(FUZZ_DIR)

sandbox: build
	scripts/sandbox $(RELEASE_DIR)/native/pravik

bench: setup web
	$(CMAKE) -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPRAVIK_TESTS=OFF -DPRAVIK_BENCH=ON
	$(CMAKE) --build build/bench -j $(JOBS)
	scripts/bench build/bench

format: setup
	find native bench -name '*.cpp' -o -name '*.hpp' | grep -v node_modules | xargs clang-format -i

lint: setup
	find native bench -name '*.cpp' -o -name '*.hpp' | grep -v node_modules | xargs clang-format --dry-run --Werror
	cd web && npm run --silent typecheck

clean:
	rm -rf build dist
