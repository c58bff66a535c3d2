# The two commands of the README: `make run` and `make test`. Everything else is a step of theirs.
BUILD ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: run test build ui bootstrap unit-test ui-test e2e-test bench clean

run: build
	scripts/run

test: build
	$(MAKE) unit-test ui-test e2e-test

bootstrap:
	scripts/bootstrap

ui: bootstrap
	cd ui && npm run build

build: ui
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)
	cmake --build $(BUILD)

unit-test:
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error

ui-test:
	cd ui && npm test

e2e-test:
	@if [ -f e2e/package.json ]; then cd e2e && VELMORA_STUDIO=$(abspath $(BUILD))/studio/velmora-studio npm test; else echo "e2e: no whole-product tests yet"; fi

bench: build
	bench/run

clean:
	rm -rf $(BUILD) ui/dist
