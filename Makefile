# make run   install what is missing, build, start Tidymote
# make test  install what is missing, build, run every test (the X11 ones in Xvfb)
# make install  build, then install the app, its icons, desktop files and manual page (under /usr/local;
#               PREFIX=/usr for another prefix, DESTDIR=/tmp/stage to stage it)
# make uninstall  remove what the last make install put down (DESTDIR as it was given there)
# make package  build the Debian package tidymote_<version>_amd64.deb and the RPM
#               tidymote-<version>-<build>.x86_64.rpm in $(PACKAGE_DIR)
BUILD_DIR ?= build
PACKAGE_DIR ?= build-package
# Debian's compiler and linker flags, with every hardening feature.
BUILDFLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
JOBS ?= $(shell nproc)

.PHONY: deps build run test bench install uninstall package clean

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
	@cmake --install $(BUILD_DIR) $(if $(PREFIX),--prefix $(PREFIX))

# From the list the install wrote, $(BUILD_DIR)/install_manifest.txt; builds nothing.
uninstall:
	@cmake -DMANIFEST=$(BUILD_DIR)/install_manifest.txt -P scripts/uninstall.cmake

# A separate build for /usr with Debian's flags, without the tests.
package:
	@./scripts/install-deps.sh package
	@cmake -S . -B $(PACKAGE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
	    -DTIDYMOTE_TESTS=OFF \
	    -DCMAKE_CXX_FLAGS="$$($(BUILDFLAGS) CXXFLAGS) $$($(BUILDFLAGS) CPPFLAGS)" \
	    -DCMAKE_EXE_LINKER_FLAGS="$$($(BUILDFLAGS) LDFLAGS)" >/dev/null
	@cmake --build $(PACKAGE_DIR) --parallel $(JOBS) --target package

bench: build
	@cmake --build $(BUILD_DIR) --target bench

clean:
	rm -rf $(BUILD_DIR) $(PACKAGE_DIR)
