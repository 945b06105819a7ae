# make run   installs what is missing, builds and starts the editor
# make test  installs what is missing, builds and runs every test, then make test-asan
# make test-asan builds the tests of ASAN_AREAS in $(ASAN_BUILD) under ASan and UBSan and runs them
# make bench builds and runs the benchmarks (ratios measured in one run)
# make install PREFIX=/usr/local   builds and installs the editor as a desktop program
# make deb   builds the Debian package $(BUILD)/ordelin_VERSION_ARCH.deb and checks it with lintian
# make fuzz  builds the fuzz targets with clang and runs each for FUZZ_SECONDS

BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

# The sanitizer build: every target of the tree under ASan and UBSan, of which only the test
# programs of these areas (tests/<area>) are built and run. ccache is used when
# CMAKE_CXX_COMPILER_LAUNCHER names it (on the command line or in the environment).
ASAN_BUILD ?= build-asan
ASAN_AREAS ?= document formats render surface
ASAN_CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
empty :=
space := $(empty) $(empty)

FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 600
FUZZ_TARGETS ?= $(patsubst fuzz/fuzz_%.cpp,%,$(wildcard fuzz/fuzz_*.cpp))
# Some maps' faults lie only past libFuzzer's default length of 4,096 bytes, such as elements
# nested thousands deep.
FUZZ_TMX_MAX_LEN ?= 1048576

.PHONY: all deps configure build run test test-asan bench look install deb fuzz clean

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
	$(MAKE) test-asan

# Configured on every run, so that the sanitizer and a launcher given later both hold.
test-asan: deps
	cmake -S . -B $(ASAN_BUILD) $(ASAN_CMAKE_FLAGS) -DORDELIN_SANITIZE=address \
	    $(if $(CMAKE_CXX_COMPILER_LAUNCHER),-DCMAKE_CXX_COMPILER_LAUNCHER=$(CMAKE_CXX_COMPILER_LAUNCHER))
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target $(addprefix tests_,$(ASAN_AREAS))
	cd $(ASAN_BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) \
	    -R '^($(subst $(space),|,$(strip $(ASAN_AREAS))))_'

bench: build
	@bash scripts/install-deps --peer
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ./bench/run-benchmarks

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

deb: build
	cd $(BUILD) && cpack -G DEB
	lintian --allow-root --fail-on error $(BUILD)/ordelin_*.deb

look:
	@bash scripts/install-deps --look

# New inputs go to a working corpus in the fuzz build; the committed one in fuzz/corpus only
# seeds it. Findings are written to $(FUZZ_BUILD)/findings/<target>/.
fuzz:
	@bash scripts/install-deps --fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORDELIN_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))
	@for target in $(FUZZ_TARGETS); do \
	    case $$target in tmx) length=-max_len=$(FUZZ_TMX_MAX_LEN) ;; *) length= ;; esac; \
	    mkdir -p $(FUZZ_BUILD)/corpus/$$target $(FUZZ_BUILD)/findings/$$target && \
	    QT_QPA_PLATFORM=offscreen $(FUZZ_BUILD)/fuzz/fuzz_$$target -max_total_time=$(FUZZ_SECONDS) \
	        $$length -artifact_prefix=$(FUZZ_BUILD)/findings/$$target/ \
	        $(FUZZ_BUILD)/corpus/$$target fuzz/corpus/$$target || exit 1; \
	done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
