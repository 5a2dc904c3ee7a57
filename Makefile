# The project's front door. `make play` and `make test` install what is missing,
# build and run; the other targets are for developers.
JOBS ?= $(shell nproc)
WERROR := $(if $(CI),-DBW_WERROR=ON,)

.PHONY: deps play test bench asan tsan debug format clean

deps:
	@./scripts/install-deps.sh

define build_preset
	cmake --preset $(1) $(WERROR)
	cmake --build --preset $(1) -j $(JOBS)
endef

play: deps
	$(call build_preset,release)
	./scripts/play.sh build/release

test: deps
	$(call build_preset,release)
	ctest --preset release -j $(JOBS)

bench: deps
	$(call build_preset,release)
	./scripts/run-benches.sh build/release

debug: deps
	$(call build_preset,debug)
	ctest --preset debug -j $(JOBS)

asan: deps
	$(call build_preset,asan)
	ctest --preset asan -j $(JOBS)

tsan: deps
	$(call build_preset,tsan)
	ctest --preset tsan -j $(JOBS)

format:
	git ls-files '*.hpp' '*.cpp' | xargs clang-format -i

clean:
	rm -rf build
