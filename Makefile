# The entry: `make run` starts the program, `make test` runs every test.
# Each target installs what it needs first (make deps).
.PHONY: deps build run test bench demo clean

JOBS := $(shell nproc)

deps:
	@scripts/deps.sh

# The web build and the configure (which finds node for the tests) use the Node that deps chose.
build: deps
	@if [ -f web/package.json ]; then cd web && ../scripts/with-node npm run --silent build; fi
	scripts/with-node sh -c 'cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DNODE="$$(command -v node)" >/dev/null'
	cmake --build build/release -j $(JOBS) --target quorvane

run: build
	build/release/src/quorvane

test: deps
	@scripts/test.sh

bench: deps
	@scripts/bench.sh

demo: build
	@scripts/demo.sh

clean:
	rm -rf build web/dist
