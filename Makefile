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

run: build
	./$(BUILD)/app/kulmo $(ARGS)

# C++ sources under version control; outside a git checkout, every one below this folder.
SOURCES = $(shell git ls-files '*.cpp' '*.h' 2>/dev/null || find . -path ./$(BUILD) -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)

format: deps
	@clang-format -i $(SOURCES)

format-check: deps
	@clang-format --dry-run -Werror $(SOURCES)

test: build format-check
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: build
	bash $(BUILD)/bench/run.sh

install: build
	cmake --install $(BUILD)

clean:
	rm -rf $(BUILD)
