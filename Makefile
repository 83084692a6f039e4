# Thin wrapper around CMake. Every Debian package that the build, the tests and the
# benchmarks need is listed here and nowhere else.
PACKAGES := cmake g++ make pkg-config clang-format \
	qt6-base-dev qt6-svg-dev qt6-translations-l10n qt6-qpa-plugins \
	libx11-dev libxtst-dev \
	googletest libgtest-dev libgmock-dev libbenchmark-dev \
	xvfb xauth xdotool x11-xkb-utils x11-apps x11-utils openbox poppler-utils imagemagick python3 \
	dbus-daemon dbus-bin \
	culmus fonts-dejavu-core

BUILD   ?= build
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
ARGS    ?=
PREFIX  ?= /usr/local

.PHONY: all deps configure build run test format format-check bench install clean

all: build

deps:
	@missing=""; \
	for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing:$$missing"; \
	    export DEBIAN_FRONTEND=noninteractive; \
	    apt-get update -q && apt-get install -y -q --no-install-recommends $$missing; \
	  else \
	    echo "Missing packages. Run:"; echo "  sudo apt-get install$$missing"; exit 1; \
	  fi; \
	fi

configure: deps
	cmake -S . -B $(BUILD) -DKULMO_TESTS=ON -DKULMO_BENCH=ON -DCMAKE_INSTALL_PREFIX=$(PREFIX)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The program alone: the tests and the benchmarks are built by `make test` and `make bench`.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target kulmo
	$(BUILD)/app/kulmo $(ARGS)

# C++ sources under version control; outside a git checkout, every one below this folder.
SOURCES = $(shell git ls-files '*.cpp' '*.h' 2>/dev/null || find . -path ./$(BUILD) -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)

format: deps
	@clang-format -i $(SOURCES)

format-check: deps
	@clang-format --dry-run -Werror $(SOURCES)

# Every test keeps a home of its own. The run starts with HOME and the XDG folders in an empty
# folder that stands for the user's, and fails when anything was written there.
test: build format-check
	@home=$$(mktemp -d "$${TMPDIR:-/tmp}/kulmo-user-home.XXXXXX") || exit 1; \
	status=0; \
	( cd $(BUILD) && env HOME="$$home" XDG_CONFIG_HOME="$$home/.config" \
	  XDG_STATE_HOME="$$home/.local/state" XDG_DATA_HOME="$$home/.local/share" \
	  XDG_CACHE_HOME="$$home/.cache" XDG_RUNTIME_DIR="$$home/runtime" \
	  QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) ) || status=$$?; \
	left=$$(find "$$home" -mindepth 1 -print); \
	rm -rf "$$home"; \
	if [ -n "$$left" ]; then \
	  echo "The tests wrote into the home they were started with:"; echo "$$left"; exit 1; \
	fi; \
	exit $$status

bench: configure
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	bash $(BUILD)/bench/run.sh

install: build
	cmake --install $(BUILD)

clean:
	rm -rf $(BUILD)
