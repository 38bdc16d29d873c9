#!/usr/bin/env bash
# Runs the whole test program of a build folder in shuffled order, split into
# eight processes (SUITE_SHARDS; each a shuffled share of the suite), so that
# no test leans on what another left behind and the run takes the time of one
# share. The share count is fixed so the order is the same on every machine. A share that takes longer than SUITE_TIMEOUT seconds
# (default 1500) fails instead of waiting for ever.
# VELMORA_SHUFFLE_SEED picks another order (default 777, a fixed one).
set -uo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
program="$build/tests/velmora_tests"
shards="${SUITE_SHARDS:-8}"
seed="${VELMORA_SHUFFLE_SEED:-777}"
limit="${SUITE_TIMEOUT:-1500}"
if [ ! -x "$program" ]; then
  echo "run_suite: $program is not built" >&2
  exit 2
fi
mkdir -p "$build/suite"
rm -f "$build/suite"/share-*.log
echo "tests of $build: $shards shuffled processes, seed $seed"
pids=()
for i in $(seq 0 $((shards - 1))); do
  GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i timeout "$limit" "$program" --gtest_shuffle \
    --gtest_random_seed="$seed" --gtest_brief=1 >"$build/suite/share-$i.log" 2>&1 &
  pids+=($!)
done
failed=0
passed=0
for i in $(seq 0 $((shards - 1))); do
  if wait "${pids[$i]}"; then
    n=$(grep -oE '^\[  PASSED  \] [0-9]+' "$build/suite/share-$i.log" | grep -oE '[0-9]+$' || echo 0)
    passed=$((passed + n))
  else
    rc=$?
    echo "---- share $i of $shards failed (exit $rc$([ $rc = 124 ] && echo ", over ${limit} s")):" >&2
    grep -vE '^velmora: ' "$build/suite/share-$i.log" | tail -n 200 >&2
    failed=1
  fi
done
if [ "$failed" != 0 ]; then
  echo "the tests of $build failed (seed $seed, $shards processes); logs in $build/suite/" >&2
  exit 1
fi
echo "all $passed tests passed"
