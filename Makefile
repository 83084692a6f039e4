# Thin wrapper around CMake. Every Debian package that the build, the tests and the
# benchmarks need is listed here and nowhere else.
PACKAGES := cmake g++ make pkg-config clang-format \
	qt6-base-dev qt6-svg-dev qt6-translations-l10n qt6-qpa-plugins \
	libx11-dev libxtst-dev libwayland-dev libxkbcommon-dev qt6-base-private-dev \
	libxdamage-dev libxfixes-dev xclip \
	googletest libgtest-dev libgmock-dev libbenchmark-dev \
	xvfb xauth xdotool x11-xkb-utils x11-apps x11-utils openbox poppler-utils imagemagick python3 \
	weston qt6-wayland \
	dbus-daemon dbus-bin at-spi2-core \
	culmus fonts-dejavu-core \
	librsvg2-bin debhelper dpkg-dev devscripts lintian appstream desktop-file-utils man-db groff-base

# Only for `make test-windows`: the Windows cross-compiler and wine, a large download that
# building and running the editor do not need.
WINDOWS_PACKAGES := g++-mingw-w64-x86-64-posix wine wine64 locales

BUILD   ?= build
# `make bench BENCH="bench_window:open,keys bench_cnvrt"`: only the benchmarks (and
# bench_window's groups) named; all of them when empty.
BENCH   ?=
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
ARGS    ?=
PREFIX  ?= /usr/local
BUILD_WIN ?= build-win
DESTDIR ?=
DIST    ?= dist

.PHONY: all deps configure build run test format format-check bench install uninstall deb \
	print-packages clean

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

.PHONY: deps-windows test-windows

# The same installation over the Windows list.
deps-windows: deps
	@$(MAKE) --no-print-directory deps PACKAGES='$(WINDOWS_PACKAGES)'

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

# The standard-library units and their tests built for Windows and run under wine (headless, in
# a prefix of its own inside $(BUILD_WIN)), with the ANSI code page 1252 and then 1255; then the
# Qt-side sources compiled for Windows with -fsyntax-only. The Hebrew run needs a real
# he_IL.UTF-8 locale, made there with localedef: without it wine still reports code page 1255
# but cannot create a file with a Hebrew name.
test-windows: deps-windows
	cmake -S . -B $(BUILD_WIN) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DKULMO_PURE_ONLY=ON -DKULMO_TESTS=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
	cmake --build $(BUILD_WIN) -j $(JOBS)
	@[ -d $(BUILD_WIN)/locale/he_IL.UTF-8 ] || { mkdir -p $(BUILD_WIN)/locale && \
	  localedef -i he_IL -f UTF-8 $(BUILD_WIN)/locale/he_IL.UTF-8; }
	cd $(BUILD_WIN) && LC_ALL=C.UTF-8 KULMO_ACP=1252 ctest --output-on-failure -j $(JOBS)
	cd $(BUILD_WIN) && LOCPATH=$(abspath $(BUILD_WIN))/locale LC_ALL=he_IL.UTF-8 KULMO_ACP=1255 \
	  ctest --output-on-failure -j $(JOBS)
	bash tests/windows/qt_syntax_check.sh $(BUILD_WIN)

bench: configure
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	bash $(BUILD)/bench/run.sh $(BENCH)

# Stripped, under PREFIX, staged below DESTDIR when it is set. CMake lists the files in
# $(BUILD)/install_manifest.txt without DESTDIR; $(BUILD)/installed_files.txt keeps them as they
# were written, for `make uninstall`.
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --strip
	@sed 's|^|$(DESTDIR)|' $(BUILD)/install_manifest.txt >$(BUILD)/installed_files.txt

# Removes the files of the last `make install`; the folders stay.
uninstall:
	@[ -f $(BUILD)/installed_files.txt ] || { echo "Nothing installed from $(BUILD)"; exit 1; }
	@while IFS= read -r file || [ -n "$$file" ]; do \
	  if [ -e "$$file" ] || [ -L "$$file" ]; then echo "Removing $$file"; rm -f -- "$$file"; fi; \
	done <$(BUILD)/installed_files.txt
	@rm -f $(BUILD)/installed_files.txt

# The Debian package, built by dpkg-buildpackage in a copy of the tracked sources under $(BUILD)
# (it writes beside the folder it builds), then checked by lintian and copied to $(DIST).
DEB_STAGE = $(BUILD)/deb
deb: deps
	@rm -rf $(DEB_STAGE) && mkdir -p $(DEB_STAGE)/kulmo $(DIST)
	@if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then \
	  git ls-files -z --cached --others --exclude-standard | \
	    tar --null --files-from=- --ignore-failed-read -cf - | tar -xf - -C $(DEB_STAGE)/kulmo; \
	else \
	  tar --exclude=./$(BUILD) --exclude=./$(DIST) -cf - . | tar -xf - -C $(DEB_STAGE)/kulmo; \
	fi
	cd $(DEB_STAGE)/kulmo && dpkg-buildpackage -us -uc -b
	lintian --fail-on error --display-info $(DEB_STAGE)/kulmo_*.changes
	cp $(DEB_STAGE)/*.deb $(DIST)/
	@ls -l $(DIST)/*.deb

# The package list, for the check that debian/control builds with the same one.
print-packages:
	@echo $(PACKAGES)

clean:
	rm -rf $(BUILD) $(BUILD_WIN)
