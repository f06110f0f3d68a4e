#!/usr/bin/env bash
# Every check the project has, in the order CI runs them (.ci/run is setup.sh
# then this script):
#   scripts/test.sh [STEP...]      default: every step, in this order
#
#   format    clang-format over every tracked C++ file, and no include against
#             the direction of the layers (check_layers.py); fails in seconds
#   sanitize  the clang tree with ASan+UBSan (build-san/, preset "sanitize"):
#             every test (unit, engine, FileServer, page tests on the offscreen
#             platform, network tests in namespaces of their own) and the fuzz
#             corpora replayed
#   fuzz      each libFuzzer target of build-san/ for a short run over a copy
#             of its corpus
#   tidy      clang-tidy over the units changed since the last clean full pass
#             (scripts/check_style.sh --tidy-changed build-san)
#   tsan      the engine's and the store's tests under TSan, and the fuzz
#             corpora replayed (build-tsan/, preset "tsan")
#   release   the release tree (build/, preset "release"): the programs, the
#             benchmarks, the fuzz corpora replayed, the install test and the
#             .deb with its checks (scripts/package.sh)
#
# Tests that cross the network build their own network namespaces and need
# root; without it they say so and skip. Each step prints its time.
set -euo pipefail
cd "$(dirname "$0")/.."

steps=("$@")
[ ${#steps[@]} -ne 0 ] || steps=(format sanitize fuzz tidy tsan release)

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

configure() {
  local preset=$1 dir=$2
  # A folder from before the presets may hold another generator's cache.
  [ -f "$dir/CMakeCache.txt" ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$dir/CMakeCache.txt" &&
    rm -rf "$dir"
  cmake --preset "$preset" >/dev/null
}

step_format() {
  bash scripts/check_style.sh --format
  python3 scripts/check_layers.py
}

step_sanitize() {
  configure sanitize build-san
  ninja -C build-san
  ctest --test-dir build-san --no-tests=error --output-on-failure --timeout 600 -j2
}

step_fuzz() {
  [ -d build-san ] || step_sanitize
  local corpus name work pids=()
  for corpus in fuzz/corpus/*/; do
    name=$(basename "$corpus")
    work=$(mktemp -d)
    cp -r "$corpus". "$work"/
    # Two at once, one per core; each prints its last lines when done.
    (
      "build-san/bin/$name" -runs=200000 -max_total_time=20 "$work" >"$work.log" 2>&1 ||
        { cat "$work.log"; echo "fuzz: $name failed" >&2; exit 1; }
      echo "fuzz: $name: $(grep -E '^(#[0-9]+|Done)' "$work.log" | tail -n 1)"
      rm -rf "$work" "$work.log"
    ) &
    pids+=($!)
    if [ ${#pids[@]} -eq 2 ]; then
      wait "${pids[0]}"
      pids=("${pids[@]:1}")
    fi
  done
  for pid in "${pids[@]}"; do wait "$pid"; done
}

step_tidy() {
  [ -f build-san/compile_commands.json ] || configure sanitize build-san
  bash scripts/check_style.sh --tidy-changed build-san
}

step_tsan() {
  configure tsan build-tsan
  mapfile -t replays < <(ninja -C build-tsan -t targets all | sed -n 's/^\(replay_[a-z_]*\): .*/\1/p')
  ninja -C build-tsan thread_tests "${replays[@]}"
  ctest --test-dir build-tsan -L '^(engine|store|fuzz)$' --no-tests=error --output-on-failure --timeout 600 -j2
}

step_release() {
  configure release build
  ninja -C build
  ctest --test-dir build --no-tests=error --output-on-failure --timeout 600 -j2
  bash scripts/package.sh build
}

total_start=$SECONDS
timings=()
for step in "${steps[@]}"; do
  if ! declare -F "step_$step" >/dev/null; then
    echo "test.sh: unknown step '$step' (format sanitize fuzz tidy tsan release)" >&2
    exit 2
  fi
  echo "== $step"
  start=$SECONDS
  "step_$step"
  timings+=("$step $((SECONDS - start)) s")
  echo "== $step: $((SECONDS - start)) s"
done
echo "== every step passed in $((SECONDS - total_start)) s: $(IFS=,; echo "${timings[*]}" | sed 's/,/, /g')"
