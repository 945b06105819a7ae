# make run   installs what is missing, builds and starts the editor
# make test  installs what is missing, builds and runs every test
# make bench builds and runs the benchmarks (ratios measured in one run)
# make install PREFIX=/usr/local   builds and installs the editor as a desktop program

BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps configure build run test bench look install clean

all: build

deps:
	@bash scripts/install-deps

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/app/ordelin

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: build
	@bash scripts/install-deps --peer
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ./bench/run-benchmarks

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

look:
	@bash scripts/install-deps --look

clean:
	rm -rf $(BUILD)
