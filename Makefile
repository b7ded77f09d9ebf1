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

# Every bench_* program in turn, each one's output kept in build/release/bench/;
# then the table of every line starting with "ratio:" (bench/README.md).
bench: build-release
	@mkdir -p build/release/bench && rm -f build/release/bench/*.txt build/release/bench/*.rc; failed=; \
	for b in build/release/bench_*; do \
	  [ -x "$$b" ] || continue; n=$${b##*/bench_}; echo "== $$n"; \
	  { $$b 2>&1; echo $$? > build/release/bench/$$n.rc; } | tee build/release/bench/$$n.txt; \
	  [ "$$(cat build/release/bench/$$n.rc)" = 0 ] || { echo "!! $$n failed"; failed="$$failed $$n"; }; \
	done; \
	echo; echo "== ratios: each row against its baseline, measured in the same run"; \
	printf "%-24s %-64s %s\n" program row "ratio (details)"; \
	for f in build/release/bench/*.txt; do n=$${f##*/}; n=$${n%.txt}; \
	  grep '^ratio:' $$f | sed "s|^ratio: *||" | awk -v p="$$n" '{ \
	    if (match($$0, /: [0-9.e+-]+x/)) printf "%-24s %-64s %s\n", p, substr($$0, 1, RSTART - 1), substr($$0, RSTART + 2); \
	    else printf "%-24s %s\n", p, $$0 }'; \
	done; \
	if [ -n "$$failed" ]; then echo "== failed:$$failed"; exit 1; fi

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
