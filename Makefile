# The two commands a newcomer needs: `make run` and `make test`.
PRESET ?= default
JOBS ?= $(shell nproc)
BIN = build/$(PRESET)/bin
ARGS ?=
# PRUNE=1 deletes each build tree once its tests pass, so only one tree is on disk at a time
# (CI does: a tree is gigabytes, and a fresh machine's disk may be small).
PRUNE ?=
PRUNE_TREE = $(if $(PRUNE),rm -rf build/$(1),true)

.PHONY: run test test-sanitizers cross-arm64 bench soak soak-window build deps configure format clean \
  web web-deps web-run web-test apk

deps:
	@scripts/install-deps

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS)

run: build
	$(BIN)/brevmoor $(ARGS)

# Window tests need a display: without one, the whole run gets a virtual X server.
XVFB = $(shell [ -z "$$DISPLAY" ] && command -v xvfb-run >/dev/null && echo "xvfb-run -a")

# Every test of the default build, the web build's tests (beside the native tree, whose story log
# they compare), then every test again under ASan/UBSan and under TSan.
test: build
	$(XVFB) ctest --preset $(PRESET) -j $(JOBS) --timeout 300 --no-tests=error
	@$(MAKE) --no-print-directory web-test
	@$(call PRUNE_TREE,web) && $(call PRUNE_TREE,web-deps)
	@$(call PRUNE_TREE,$(PRESET))
	@$(MAKE) --no-print-directory test-sanitizers
	@$(MAKE) --no-print-directory cross-arm64

test-sanitizers: deps
	@for p in asan tsan; do \
	  cmake --preset $$p >/dev/null && cmake --build --preset $$p -j $(JOBS) && \
	  $(XVFB) ctest --preset $$p -j $(JOBS) --timeout 600 --no-tests=error && \
	  $(call PRUNE_TREE,$$p) || exit 1; \
	done

# The phones' processor: the engine, the game and the tests compiled and linked for arm64 (they
# cannot run here: qemu-user 7.2 hangs on this host as soon as a thread starts).
cross-arm64:
	@scripts/install-deps --cross-arm64
	@cmake --preset cross-arm64 >/dev/null
	@cmake --build --preset cross-arm64 -j $(JOBS)
	@$(call PRUNE_TREE,cross-arm64)

# The soak (tests/soak/README.md): an hour of play headless, or ten minutes in a window.
soak: configure
	@cmake --build --preset $(PRESET) -j $(JOBS) --target brevmoor_soak
	$(BIN)/brevmoor_soak --seconds 3600 --every 60 $(ARGS)

soak-window: configure
	@cmake --build --preset $(PRESET) -j $(JOBS) --target brevmoor_soak
	$(XVFB) $(BIN)/brevmoor_soak --window --seconds 600 --every 30 $(ARGS)

bench:
	@scripts/install-deps --bench
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)
	@$(XVFB) scripts/run-bench build/release/bin
	@$(MAKE) --no-print-directory web
	@tests/web/npm-install build/web/npm >/dev/null
	@NODE_PATH=build/web/npm/node_modules $(XVFB) node bench/web.js build/web/site . build/release/bin

# The web build (README: "In a browser and on Android"): WebAssembly and WebGL 2, without threads,
# in build/web/site; the libraries come from Debian's source packages, built once into
# build/web-deps. web-run serves it (HOST=0.0.0.0 for a phone on the network, PORT=8022).
web-deps:
	@scripts/install-deps --web
	@JOBS=$(JOBS) scripts/web-deps

web: web-deps
	@cmake --preset web >/dev/null
	@cmake --build --preset web -j $(JOBS) --target brevmoor_web brevmoor_node

web-run: web
	scripts/web-serve

# The Android package: the web build in a WebView, signed with a debug key made on the spot (or the
# release key that BREVMOOR_APK_KEYSTORE names; scripts/build-apk).
apk: web
	@scripts/build-apk build/web/site build/apk

# The engine's tests under Node, the story under Node against the native log, the package, and
# the page in headless Chromium by touch (tests/web/README.md).
web-test: web
	@cmake --build --preset web -j $(JOBS)
	ctest --preset web -j $(JOBS) --timeout 900 --no-tests=error

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
