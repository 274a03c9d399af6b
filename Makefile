# The two commands of the README. Both install what is missing first, then configure and build.
PRESET ?= dev
BUILD_DIR := build/$(PRESET)

# ccache keys on paths; CI builds in a fresh clone in another folder.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true
# Without these ccache refuses every source that includes a precompiled header.
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime

.PHONY: all deps configure build run test format check-format check-coroutines check-settings-keys clean

all: build

deps:
	@tools/install-deps
	@tools/install-mcp-client

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET)

run: build
	@exec "$(BUILD_DIR)/App/tolvan"

test: build check-format check-coroutines check-settings-keys
	@ctest --preset $(PRESET)

# Rewrites every tracked source file in the project's .clang-format style.
format: deps
	@git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format -i

check-format: deps
	@tools/check-format

# GCC 12 can destroy a temporary made inside a co_await twice: every task is awaited by name.
check-coroutines:
	@tools/check-coroutines

# Each settings key has one home, the model that keeps it; nothing else in App/ names it.
check-settings-keys:
	@tools/check-settings-keys

clean:
	rm -rf build
