#!/usr/bin/env bash
# Set up, build and run every test: once with warnings as errors (plus the end-to-end checks, every
# benchmark once, the kernel stage and the Debian package's checks),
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

# The kernel stage runs from a clone of this checkout under /tmp, and reaches the build tree
# through a link there too: its guest lays a tmpfs of its own over /tmp (and /root, /run,
# /var/tmp), and must still find both, as for anyone who clones into /tmp or root's home.
kernel_dir=
trap 'if [ -n "$kernel_dir" ]; then rm -rf "$kernel_dir"; fi' EXIT
kernel_stage() {  # kernel_stage BUILD_DIR
    local rc=0
    kernel_dir=$(mktemp -d /tmp/vx7-kernel-stage.XXXXXX) || return 1
    if [ "$(git -C "$root" rev-parse --show-toplevel 2>/dev/null)" = "$(pwd -P)" ]; then
        git clone --quiet --no-hardlinks "$root" "$kernel_dir/src" || rc=1
        # Edits to tracked files not yet committed travel along: the stage run is this checkout's.
        if [ $rc -eq 0 ]; then
            git -C "$root" diff HEAD --binary >"$kernel_dir/edits.diff" &&
                { [ ! -s "$kernel_dir/edits.diff" ] || git -C "$kernel_dir/src" apply "$kernel_dir/edits.diff"; } ||
                rc=1
        fi
    else
        mkdir "$kernel_dir/src" && tar -C "$root" --exclude=./build -cf - . | tar -C "$kernel_dir/src" -xf - ||
            rc=1
    fi
    if [ $rc -eq 0 ]; then
        ln -s "$(cd "$1" && pwd)" "$kernel_dir/build" &&
            bash "$kernel_dir/src/scripts/kernel-stage.sh" "$kernel_dir/build" || rc=1
    else
        echo "kernel stage: FAILED: cannot make the clone in $kernel_dir" >&2
    fi
    rm -rf "$kernel_dir"
    kernel_dir=
    return $rc
}

stage "build with warnings as errors"
build build/werror -DVX7_WERROR=ON
stage "tests"
(cd build/werror && xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest "${ctest_args[@]}" -LE fuzz) || status=1

stage "benchmarks, each once in its smallest form (a benchmark that cannot finish fails)"
bash bench/run_once.sh build/werror || status=1

stage "the real kernel: Debian's kernel in QEMU, the suite against vx7-sim --uhid (from a clone in /tmp)"
kernel_stage build/werror || status=1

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
