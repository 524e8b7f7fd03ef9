#!/usr/bin/env bash
# Set up, build and run every test: once with warnings as errors (plus the end-to-end checks, the
# kernel stage and the Debian package's checks),
# once under AddressSanitizer and UndefinedBehaviorSanitizer, the tests that cross threads under
# ThreadSanitizer, and the fuzz targets for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

# Every stage says how long it took, and the whole run closes with its total.
started=$SECONDS
stage_name=
stage_start=$SECONDS
stage() {  # stage TITLE: ends the running stage (printing its time) and starts the next
    if [ -n "$stage_name" ]; then
        echo "-- $stage_name: $((SECONDS - stage_start)) s"
    fi
    stage_name=$1
    stage_start=$SECONDS
    [ -z "$stage_name" ] || echo "== $stage_name"
}
# A clone in any folder reuses the compiler cache of an earlier one (paths relative to the
# clone, and the build folder left out of the hash although the debug information names it).
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=true

stage "set-up"
bash scripts/setup.sh

jobs=$(nproc)
ctest_args=(--output-on-failure --no-tests=error -j "$jobs")
status=0

build() {  # build DIR [cmake options...] [--target TARGET]
    local dir=$1 target=(); shift
    local options=()
    while [ $# -gt 0 ]; do
        if [ "$1" = --target ]; then target=(--target "$2"); shift 2; else options+=("$1"); shift; fi
    done
    cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
    cmake --build "$dir" -j "$jobs" "${target[@]}"
}

stage "build with warnings as errors"
build build/werror -DVX7_WERROR=ON
stage "tests"
(cd build/werror && xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest "${ctest_args[@]}" -LE fuzz) || status=1

stage "the real kernel: Debian's kernel in QEMU, the suite against vx7-sim --uhid"
bash scripts/kernel-stage.sh build/werror || status=1

stage "the Debian package: built, checked, installed, run and removed"
bash scripts/check-package.sh build/werror || status=1

stage "build with AddressSanitizer and UndefinedBehaviorSanitizer"
build build/asan -DVX7_SANITIZE=ON -DVX7_BUILD_BENCH=OFF -DVX7_WERROR=ON
stage "tests under sanitizers"
(cd build/asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    QT_QPA_PLATFORM=offscreen ctest "${ctest_args[@]}" -LE 'fuzz|e2e') || status=1

stage "build for ThreadSanitizer: the tests that cross threads, windows included"
build build/tsan -DVX7_TSAN=ON -DVX7_BUILD_BENCH=OFF --target vx7_thread_tests
stage "tests that cross threads under ThreadSanitizer (windows on the offscreen platform)"
(cd build/tsan && TSAN_OPTIONS="halt_on_error=1 suppressions=$root/scripts/tsan.supp" \
    QT_QPA_PLATFORM=offscreen ctest "${ctest_args[@]}" -L threads) || status=1

stage "fuzz targets"
CC=clang CXX=clang++ build build/fuzz -DVX7_FUZZ=ON -DVX7_BUILD_TESTS=OFF -DVX7_BUILD_BENCH=OFF -DVX7_BUILD_GUI=OFF \
    -DVX7_FUZZ_SECONDS="${VX7_FUZZ_SECONDS:-20}"
(cd build/fuzz && ctest --output-on-failure --no-tests=error -L fuzz) || status=1

stage ""
echo "== total: $((SECONDS - started)) s"
exit $status
