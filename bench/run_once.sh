#!/usr/bin/env bash
# Every benchmark once, in its smallest form, so that one that can no longer finish is seen:
# a benchmark that exits with an error, reports an error for a case, or reports nothing at all
# fails the run. Its figures are printed as they come; slow figures are no failure.
#   bench/run_once.sh BUILD_DIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: run_once.sh BUILD_DIR}" && pwd)
tmp=$(mktemp -d /tmp/vx7-bench-once.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
failed=()

# google NAME: bench/NAME/NAME_bench, each case for the shortest time the library allows (cases
# with a fixed count of iterations keep it).
google() {
    local name=$1 program=$build/bench/$1/$1_bench json=$tmp/$1.json rc=0
    echo "== $name"
    if [ ! -x "$program" ]; then
        echo "$name: $program is not built"
        failed+=("$name")
        return
    fi
    timeout 600 "$program" --benchmark_min_time=0.01 --benchmark_out="$json" \
        --benchmark_out_format=json || rc=$?
    if [ $rc -ne 0 ]; then
        echo "$name: exited with $rc"
        failed+=("$name")
    elif grep -q '"error_occurred": true' "$json"; then
        echo "$name: a case reported an error:"
        grep '"error_message"' "$json" | sed 's/^ */  /'
        failed+=("$name")
    elif ! grep -q '"run_type"' "$json"; then
        echo "$name: reported no case"
        failed+=("$name")
    fi
}

# script NAME: bench/NAME/NAME_bench.sh with one pair of runs.
script() {
    local name=$1
    echo "== $name (one pair)"
    if ! timeout 600 bash "$here/$name/${name}_bench.sh" "$build" 1; then
        echo "$name: did not finish"
        failed+=("$name")
    fi
}

# Every folder here is one benchmark: a Google Benchmark program or a script.
for dir in "$here"/*/; do
    name=$(basename "$dir")
    if [ -f "$dir/${name}_bench.cpp" ]; then
        google "$name"
    elif [ -f "$dir/${name}_bench.sh" ]; then
        script "$name"
    else
        echo "$name: neither ${name}_bench.cpp nor ${name}_bench.sh; not run"
        failed+=("$name")
    fi
done

# The window's answer time while another program keeps the mouse: one round, offscreen.
echo "== answer latency (one round)"
if [ ! -x "$build/bench/startup/vx7-answer-latency" ]; then
    echo "answer latency: not built"
    failed+=("answer-latency")
elif ! QT_QPA_PLATFORM=offscreen timeout 600 "$build/bench/startup/vx7-answer-latency" "$build/opt/vx7" 1; then
    echo "answer latency: did not finish"
    failed+=("answer-latency")
fi

if [ ${#failed[@]} -gt 0 ]; then
    echo "benchmarks that did not finish: ${failed[*]}"
    exit 1
fi
echo "every benchmark finished"
