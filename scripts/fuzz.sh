#!/usr/bin/env bash
# make fuzz: builds the libFuzzer targets of fuzz/ with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each one for FUZZ_SECONDS seconds (default 300).
#
# Each target starts from its committed corpus fuzz/corpus/<target>/ and the kept inputs of earlier
# findings fuzz/regressions/<target>/; libFuzzer only reads those and writes the inputs it finds
# into <build>/corpus/<target>/, so the repository stays as it is and a later run goes on from
# there. Crashes go to <build>/artifacts/<target>/, the whole output to <build>/logs/<target>.log.
# Prints, per target, executions per second and total executions (libFuzzer's final stats), and
# fails when any target found a crash.
#
#   FUZZ_SECONDS=60 scripts/fuzz.sh                  every target for a minute
#   FUZZ_TARGETS="split convert" scripts/fuzz.sh     some targets only
#   FUZZ_JOBS=2 scripts/fuzz.sh                      two targets at a time (default one)
#   FUZZ_BUILD=build-fuzz                            the build folder (default)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-300}
jobs=${FUZZ_JOBS:-1}
build=${FUZZ_BUILD:-build-fuzz}
read -r -a targets <<<"${FUZZ_TARGETS:-account_list register values split convert window run journal}"

echo "== fuzz: building ${targets[*]} with clang in $build"
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O2 -g" \
  -DPELLUCOR_FUZZ=ON -DPELLUCOR_DESKTOP=OFF -DPELLUCOR_BENCH=OFF -DPELLUCOR_WERROR=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}" >"$build/fuzz-build.log" 2>&1 || {
  cat "$build/fuzz-build.log"
  exit 1
}

export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export ASAN_OPTIONS=detect_leaks=1
# The conversion target writes, renames and removes files for every input: in memory when it can.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi

stat() { sed -n "s/^stat::$1: *//p" "$2" | tail -n 1; }

# Runs one target; its exit status goes to <log>.status.
run_target() {
  local target=$1
  local work="$build/corpus/$target"
  local artifacts="$build/artifacts/$target"
  local log="$build/logs/$target.log"
  mkdir -p "$work" "$artifacts" "$(dirname "$log")"
  local inputs=("$work" "fuzz/corpus/$target")
  if [ -d "fuzz/regressions/$target" ]; then
    inputs+=("fuzz/regressions/$target")
  fi
  local dict=()
  if [ "$target" != split ]; then
    dict=(-dict=fuzz/mym.dict)
  fi
  local result=0
  "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 \
    -rss_limit_mb=2048 "${dict[@]}" -artifact_prefix="$artifacts/" "${inputs[@]}" >"$log" 2>&1 ||
    result=$?
  echo "$result" >"$log.status"
}

running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  echo "== fuzz: $target for ${seconds}s"
  run_target "$target" &
  running=$((running + 1))
done
wait

passed=0
failed=0
summary=()
for target in "${targets[@]}"; do
  log="$build/logs/$target.log"
  artifacts="$build/artifacts/$target"
  result=$(cat "$log.status")
  line=$(printf '%-13s %10s exec/s %13s executions %7s corpus' "$target" \
    "$(stat average_exec_per_sec "$log")" "$(stat number_of_executed_units "$log")" \
    "$(ls "$build/corpus/$target" | wc -l)")
  if [ "$result" -eq 0 ]; then
    passed=$((passed + 1))
    summary+=("$line")
  else
    failed=$((failed + 1))
    summary+=("$line   FAILED (exit $result)")
    echo "-- fuzz: $target failed; the end of $log:"
    grep -v -E '^#[0-9]+' "$log" | tail -n 60
    echo "-- inputs kept in $artifacts/:"
    ls -l "$artifacts"
    echo "-- replay one with: $build/fuzz/fuzz_$target <input>;" \
      "shrink it with: $build/fuzz/fuzz_$target -minimize_crash=1 -max_total_time=60 <input>"
  fi
done

echo "== fuzz: results (${seconds}s per target, $jobs at a time)"
printf '%s\n' "${summary[@]}"
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
