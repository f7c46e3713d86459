# Tarn: `make run` and `make test` set up everything a fresh Debian 12 machine needs.
.PHONY: setup build run test test-core test-ui test-e2e test-desktop bench clean

BUILD := build
JOBS ?= $(shell nproc)
FOLDER ?= $(CURDIR)

setup:
	@scripts/setup.sh

build: setup
	npm run --silent build
	cmake -S . -B $(BUILD)/cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARN_UI_DIST=$(CURDIR)/$(BUILD)/ui-dist >/dev/null
	cmake --build $(BUILD)/cmake -j $(JOBS)
	@ln -sf cmake/tarn $(BUILD)/tarn

# The desktop window when a display is available, else the browser mode with its address.
run: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then exec $(BUILD)/tarn "$(FOLDER)"; \
	else echo "No display found: starting the browser mode."; exec $(BUILD)/tarn serve "$(FOLDER)"; fi

test: build
	$(MAKE) --no-print-directory test-core test-ui test-e2e test-desktop

test-core:
	cd $(BUILD)/cmake && ctest --output-on-failure -j $(JOBS)

test-ui:
	npm run --silent test:unit

test-e2e:
	npm run --silent test:e2e

test-desktop:
	scripts/with-desktop-session.sh npm run --silent test:desktop

bench: build
	scripts/bench.sh

clean:
	rm -rf $(BUILD)
