# Entry points: `make run` starts the game, `make test` builds and runs every test.
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: run test setup build-release build-debug bench clean levels

setup:
	@bash scripts/setup.sh

build-release: setup
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)

build-debug: setup
	@cmake --preset debug >/dev/null
	@cmake --build --preset debug -j $(JOBS)

run: build-release
	./build/release/lumafox-game $(ARGS)

test: build-debug
	ctest --preset debug -j $(JOBS)

bench: build-release
	@for b in build/release/bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf build

# The level explorer's full sweep (every order at every gap) over every level
# with an orders file, on the release build, levels in parallel.
.PHONY: levels
levels: setup
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS) --target level-explorer
	@ls resources/Scenes/*.orders.json | sed 's|.*/||; s|\.orders\.json$$||' | \
	  xargs -P $(JOBS) -I{} sh -c './build/release/tools/levelexplorer/level-explorer --sweep full --level {} --orders resources/Scenes/{}.orders.json --resources build/release/resources 2>/dev/null > build/release/levels-{}.txt; rc=$$?; cat build/release/levels-{}.txt; exit $$rc'
