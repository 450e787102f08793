MAKEFLAGS += --no-print-directory
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test bench package fuzz fuzz-run clean

all: build

deps:
	@sh tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only the program and the audio library it loads; the desktop is checked
# first, so a start that cannot show anything fails before any build.
run:
	@if [ -z "$$DISPLAY" ]; then \
	   echo "make run: Pryx needs an X11 desktop, and DISPLAY is not set." >&2; \
	   echo "Run it from a terminal of your X11 session, or name the X display to use," >&2; \
	   echo "e.g.  DISPLAY=:0 make run" >&2; exit 1; fi
	@if command -v xdpyinfo >/dev/null 2>&1 && ! xdpyinfo >/dev/null 2>&1; then \
	   echo "make run: Pryx needs an X11 desktop, and the X display DISPLAY=$$DISPLAY does not answer." >&2; \
	   echo "Name a running X display, e.g.  DISPLAY=:0 make run" >&2; exit 1; fi
	@$(MAKE) configure
	@cmake --build $(BUILD) --target pryx audiolib -j $(JOBS)
	@exec $(BUILD)/bin/pryx $(ARGS)

test: build
	@sh tools/run-tests.sh $(BUILD) $(JOBS)

# Each benchmark on its own Xorg display of two 3840x2160 monitors; the peer
# they measure against is Debian's flameshot, installed here when missing.
bench: build
	@command -v flameshot >/dev/null 2>&1 || apt-get install -y --no-install-recommends flameshot
	@cmake --build $(BUILD) --target benches -j $(JOBS)
	@for b in $(BUILD)/bench/bench_*; do [ -f "$$b" ] && [ -x "$$b" ] || continue; \
	  echo "== $$b"; PRYX_TEST_SCREEN=7680x2160x24 sh tests/support/isolate.sh $(BUILD)/bench/xorgdisplay $$b || exit 1; done

# The Debian package of what `cmake --install` installs (CPack), checked by
# lintian: any error fails the target.
package: configure
	@cmake --build $(BUILD) --target pryx audiolib pryx_data -j $(JOBS)
	@cd $(BUILD) && cpack -G DEB
	@deb=$$(ls -t $(BUILD)/pryx_*.deb | head -n 1); \
	  echo "make package: $$deb"; \
	  lintian --fail-on error --display-info "$$deb"

# The fuzz targets (fuzz/) as libFuzzer programs, built with clang under
# AddressSanitizer and UndefinedBehaviorSanitizer in a build of their own.
# `make fuzz-run` then runs each (or those named in FUZZ_TARGETS) for
# FUZZ_RUNS inputs or FUZZ_SECONDS, whichever comes first.
FUZZ_BUILD ?= build-fuzz
FUZZ_RUNS ?= 1000000
FUZZ_SECONDS ?= 3600
FUZZ_TARGETS ?=
fuzz: deps
	@cmake -S . -B $(FUZZ_BUILD) -DPRYX_FUZZ=ON -DCMAKE_C_COMPILER=clang-14 \
	  -DCMAKE_CXX_COMPILER=clang++-14 $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(FUZZ_BUILD) --target fuzz_targets audiolib -j $(JOBS)

fuzz-run: fuzz
	@sh fuzz/fuzz.sh $(FUZZ_BUILD) $(FUZZ_RUNS) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD)
