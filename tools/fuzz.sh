#!/usr/bin/env bash
# libFuzzer targets of the parsers (AppConfig, save file, preferences, packages, scenes, driver
# scripts, puppets, the cooked tables, the publisher's callbacks); the list is fuzz/Targets.cmake.
#   tools/fuzz.sh build          configure and build the fuzz preset (build/fuzz)
#   tools/fuzz.sh run NAME [S]   run fuzz_NAME for S seconds (default 60) over its seed corpus
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
case "${1:-build}" in
  build)
    if ! command -v clang++ >/dev/null; then
      echo "fuzz.sh: clang++ not found; fuzz targets not built (their tests will skip)" >&2
      exit 0
    fi
    if [[ ! -f build/fuzz/build.ninja ]] && ! cmake --preset fuzz >/dev/null; then
      echo "fuzz.sh: WARNING: the fuzz preset does not configure; the fuzz tests will fail" >&2
      mkdir -p build/fuzz && : > build/fuzz/build-failed
      exit 0
    fi
    # A broken fuzz build must not stop the rest of the test run, but it must not pass for a skip
    # either: its stale binaries go and the marker makes the fuzz tests fail.
    if ! cmake --build build/fuzz --target fuzz_all -j "$(nproc)"; then
      echo "fuzz.sh: WARNING: the fuzz build failed; the fuzz tests will fail" >&2
      rm -f build/fuzz/fuzz/fuzz_*
      : > build/fuzz/build-failed
    else
      rm -f build/fuzz/build-failed
    fi
    ;;
  run)
    name=${2:?usage: tools/fuzz.sh run NAME [SECONDS]}
    secs=${3:-60}
    bin=build/fuzz/fuzz/fuzz_$name
    [[ -x $bin ]] || { echo "fuzz.sh: $bin missing; run tools/fuzz.sh build" >&2; exit 1; }
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1} \
      "$bin" -max_total_time="$secs" -timeout=10 "$work" "fuzz/corpus/$name"
    ;;
  *)
    echo "usage: tools/fuzz.sh build | run NAME [SECONDS]" >&2
    exit 2
    ;;
esac
