# SPDX-License-Identifier: GPL-2.0-or-later
# Front door: `make run` and `make test` set up, build and go.
BUILD       ?= build
BUILD_CHECK ?= build-check
BUILD_FUZZ  ?= build-fuzz
FUZZ_SECONDS ?= 30
JOBS        ?= $(shell nproc)
CMAKE_FLAGS ?=
PREFIX      ?= /usr/local
DESTDIR     ?=

# Packages and every build are reproducible: file dates in a package are those of the commit.
SOURCE_DATE_EPOCH ?= $(shell git log -1 --format=%ct 2>/dev/null)
export SOURCE_DATE_EPOCH

WEB         = $(BUILD)/web
WEB_PORT    ?= 8027

.PHONY: all setup build run test bench check clean fuzz install uninstall package web web-serve

all: build

setup:
	@scripts/setup

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: setup $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# Builds only the program (the tests and benchmarks wait for `make test`), then starts it in
# $(BUILD)/run, a working folder of its own that holds the default rate table (scripts/run).
run: setup $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target loan
	scripts/run $(BUILD) $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The pages in the browser (build/web: index.html the planner, classic.html the 640x480 program
# with loan.js and loan.wasm) and loan-schedule.js for node, with Debian's emscripten; the native
# build makes the font table.
web: build
	scripts/web-build $(BUILD) $(JOBS)

# Serves the page from build/web on this machine only.
web-serve: web
	@echo "web-serve: http://127.0.0.1:$(WEB_PORT)/ (Ctrl+C ends it)"
	python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(WEB)

# `make install PREFIX=/usr DESTDIR=/tmp/stage`: the programs, menu entry, icon, manual pages, docs
# (and the pages, after `make web`).
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"
	cp $(BUILD)/install_manifest.txt $(BUILD)/loan_installed_files.txt

# Removes what the last `make install` wrote, as its manifest lists it (give the same DESTDIR).
uninstall:
	DESTDIR="$(DESTDIR)" cmake --build $(BUILD) --target uninstall

# The Debian package, loan_VERSION-RELEASE_ARCH.deb in $(BUILD); dependencies from dpkg-shlibdeps.
# It holds the pages (share/loan/web and their menu entry) when build/web has them: `make web package`.
# Without the tests and benchmarks: make package CMAKE_FLAGS="-DLOAN_TESTS=OFF -DLOAN_BENCH=OFF"
# (in a fresh BUILD folder, or after make clean).
package: build
	cd $(BUILD) && cpack -G DEB

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b; done
	@echo "== bench/window_measure (the window under Xvfb)"; bench/window_measure $(BUILD)
	@echo "== bench/web_measure.js (loan-schedule.js against native, the page in headless chromium)"
	@if command -v emcmake >/dev/null; then scripts/web-build $(BUILD) $(JOBS) >/dev/null && node bench/web_measure.js $(WEB) $(BUILD)/src/app/loan-schedule; \
	  else echo "web_measure: skipped (emscripten is not installed; scripts/setup installs it)"; fi

check: setup fuzz
	cmake -S . -B $(BUILD_CHECK) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLOAN_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD_CHECK) -j $(JOBS)
	cd $(BUILD_CHECK) && ctest --output-on-failure -j $(JOBS)
	fuzz/run $(BUILD_FUZZ) $(FUZZ_SECONDS)

# libFuzzer targets (clang) for the plan-file and rate-table readers; fuzz/run runs them.
fuzz: setup
	@fuzz/setup
	cmake -S fuzz -B $(BUILD_FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ $(CMAKE_FLAGS)
	cmake --build $(BUILD_FUZZ) -j $(JOBS)

clean:
	rm -rf $(BUILD) $(BUILD_CHECK)
