# The project's front door. `make play` and `make test` install what is missing,
# build and run; the other targets are for developers. JOBS=N sets the parallel jobs
# (default: every core).
JOBS ?= $(shell nproc)
WERROR := $(if $(CI),-DBW_WERROR=ON,)

# Seconds each fuzz target runs in `make fuzz`.
FUZZ_SECONDS ?= 60

.PHONY: deps play test bench difficulty screenshots package docs asan tsan fuzz crash-test debug format clean web web-build serve-web

# The browser version (web/) builds in build/web-build into build/web/: configured once with
# Emscripten's CMake wrapper, then built incrementally like any build folder.
WEB_BUILD := build/web-build

deps:
	@./scripts/install-deps.sh

# A preset's build folder is configured once (again when the presets change, or CI asks for
# warnings as errors); after that the build configures again by itself when a CMake file changes.
define configure_preset
	@stamp=build/$(1)/.configured; \
	if [ ! -f build/$(1)/build.ninja ] || [ ! -f $$stamp ] || [ CMakePresets.json -nt $$stamp ] || \
	   { [ -n "$(WERROR)" ] && ! grep -q '^BW_WERROR:[A-Z]*=ON' build/$(1)/CMakeCache.txt; }; then \
	  echo "cmake --preset $(1) $(WERROR)" && cmake --preset $(1) $(WERROR) && touch $$stamp; \
	fi
endef

define build_preset
	$(call configure_preset,$(1))
	cmake --build --preset $(1) -j $(JOBS)
endef

# Only the program that play.sh starts: the game, or the coroutine demo in a build without it.
play: deps
	$(call configure_preset,release)
	cmake --build --preset release -j $(JOBS) --target \
	  $$(ninja -C build/release -t query blastwater >/dev/null 2>&1 && echo blastwater || echo tarn_demo)
	./scripts/play.sh build/release

test: deps
	$(call build_preset,release)
	@# The browser test needs the browser version; it is built when the tools for it are here.
	@if command -v emcmake >/dev/null 2>&1 && command -v chromium >/dev/null 2>&1; then \
	  $(MAKE) --no-print-directory web-build; \
	else echo "make test: no emcc or chromium here, so no browser version and no browser test"; fi
	ctest --preset release -j $(JOBS)

web: deps
	@$(MAKE) --no-print-directory web-build

web-build:
	@if [ ! -f $(WEB_BUILD)/build.ninja ]; then \
	  emcmake cmake -S web -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release $(WERROR); fi
	cmake --build $(WEB_BUILD) -j $(JOBS)

serve-web: web
	node web/serve.mjs build/web 8080

bench: deps
	$(call build_preset,release)
	./scripts/run-benches.sh build/release

# The Debian packages of the game and of Velqor::Tarn, into build/release/packages/.
package: deps
	$(call build_preset,release)
	cd build/release && cpack

# The API reference of Velqor::Tarn, from its public headers and docs/tarn.md, into
# build/docs/html/ (any Doxygen warning fails).
docs: deps
	@mkdir -p build/docs
	doxygen docs/Doxyfile
	@echo "make docs: build/docs/html/index.html"

# The bot plays every stage (JOBS workers side by side): it rewrites each stage's winning replay in
# assets/replays and the difficulty table docs/difficulty.md, which are committed. Run it after
# changing scripts/make_stages.py (and regenerating the stages), or when physics or the rules
# change. It takes minutes, not seconds: make test only checks the committed results.
difficulty: deps
	$(call configure_preset,release)
	cmake --build --preset release -j $(JOBS) --target blastwater
	build/release/app/blastwater --headless --autoplay --jobs $(JOBS) --assets assets \
	  --record assets/replays --table docs/difficulty.md

# Pictures of one stage of each world for the README, drawn by the game under Xvfb.
screenshots: deps
	$(call configure_preset,release)
	cmake --build --preset release -j $(JOBS) --target blastwater
	./scripts/make_screenshots.sh build/release

debug: deps
	$(call build_preset,debug)
	ctest --preset debug -j $(JOBS)

asan: deps
	$(call build_preset,asan)
	ctest --preset asan -j $(JOBS)

tsan: deps
	$(call build_preset,tsan)
	ctest --preset tsan -j $(JOBS)

# The crash-safety test at length: the game killed CRASH_RUNS times while it saves (CI runs 24).
CRASH_RUNS ?= 1000
crash-test: deps
	$(call build_preset,release)
	BW_CRASH_RUNS=$(CRASH_RUNS) ctest --preset release -R '^CrashSafety\.' --output-on-failure

# The fuzz targets of fuzz/ (clang, libFuzzer, ASan and UBSan), each for FUZZ_SECONDS; fails on
# any finding.
fuzz: deps
	$(call build_preset,fuzz)
	./fuzz/run.sh build/fuzz $(FUZZ_SECONDS) $(JOBS)

format:
	git ls-files '*.hpp' '*.cpp' | xargs clang-format -i

clean:
	rm -rf build
