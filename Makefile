# make run   install what is missing, build, start Tidymote
# make test  install what is missing, build, run every test (the X11 ones in Xvfb)
# make install  build, then install the binary, its icon and desktop file (under /usr/local)
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: deps build run test bench install clean

deps:
	@./scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja >/dev/null
	@cmake --build $(BUILD_DIR) --parallel $(JOBS)

run: build
	@BUILD_DIR=$(BUILD_DIR) ./scripts/run

test: build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure --parallel $(JOBS)

install: build
	@cmake --install $(BUILD_DIR)

bench: build
	@cmake --build $(BUILD_DIR) --target bench

clean:
	rm -rf $(BUILD_DIR)
