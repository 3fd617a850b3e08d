# Two commands on a fresh Debian 12 machine: `make run` and `make test`.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
JOBS ?= 2
CMAKE_FLAGS ?=
# The quote source for `make run` on a desktop: live (as a user gets it) or demo. Without a display it is demo.
SOURCE ?=
# What a run needs: the program, the sample list's writer and, without a display, the window's camera.
RUN_TARGETS = pellory sample-watchlist $(if $(DISPLAY)$(WAYLAND_DISPLAY),,screenshot)
# Warnings stop the plain build (one build folder for run, test, bench and deb, so switching between them never
# rebuilds it); the sanitizer build leaves them warnings, as GCC 12 warns falsely there.
WERROR ?= ON
CXX_FILES = $(shell git ls-files '*.cpp' '*.h')

.PHONY: all deps configure build run test test-sanitize test-fresh bench fuzz deb deb-check format format-check brace-check brace-fix clean

all: build

deps:
	@scripts/deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DPELLORY_WERROR=$(WERROR) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j$(JOBS)

run: configure
	@cmake --build $(BUILD) -j$(JOBS) --target $(RUN_TARGETS)
	@SOURCE=$(SOURCE) scripts/run $(BUILD)

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

test-sanitize: deps
	@cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPELLORY_SANITIZE=ON -DPELLORY_WERROR=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j$(JOBS)
	@ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j$(JOBS)

# The README's two commands from a fresh clone of this commit in a pristine Debian 12 root; needs root and the network.
test-fresh:
	@scripts/test-fresh

bench: build
	@scripts/bench $(BUILD)

fuzz:
	@scripts/fuzz

# Lays out every tracked C++ file by .clang-format; format-check only reports, and fails on any difference.
format: deps
	@clang-format -i $(CXX_FILES)

format-check: deps
	@clang-format --dry-run -Werror $(CXX_FILES)

# Every if, else, for and while body in braces, which clang-format 14 cannot add: clang-tidy reads the tracked C++
# files with the build folder's flags (scripts/braces), after the build, which makes the moc's files they include.
# brace-check only reports, and fails on a body without braces; brace-fix puts them in and lays the files out.
brace-check: build
	@scripts/braces check $(BUILD)

brace-fix: build
	@scripts/braces fix $(BUILD)
	@clang-format -i $(CXX_FILES)

deb: configure
	@cmake --build $(BUILD) -j$(JOBS) --target package-contents
	@cpack --config $(BUILD)/CPackConfig.cmake

# Installs the package into a fresh Debian 12 root and removes it again; needs root and the network.
deb-check: deb
	@cmake --build $(BUILD) -j$(JOBS) --target pellory_closer
	@scripts/deb-check $(BUILD)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
