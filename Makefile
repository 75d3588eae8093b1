# The two commands of the README: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: run test build configure deps clean

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEX_WERROR=ON $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The program finds the bundled manuals from its own location; on the first run they are copied into
# the user's manual directory (~/.local/share/orvex/manuals), which later runs and "save setup" use.
# Only what the run needs is built: the program and the manuals (with the compiler they need).
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target orvex manuals
	@$(BUILD)/orvex --lookup-all $(ARGS)

test: build
	@LANG=C.UTF-8 ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
