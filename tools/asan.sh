#!/usr/bin/env bash
# The damaged-files table and the package tests under AddressSanitizer, LeakSanitizer and UBSan
# (the asan preset).
#   tools/asan.sh build   configure build/asan and build those two test programs only (ccache'd;
#                         the ctest entries asan_damaged_files and asan_packages run them and
#                         skip when they are not built)
#   tools/asan.sh run     build, then run both here
# YENLO_ASAN=0 leaves it out.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
bin=build/asan/tests/game/save/test_game_save
packages=build/asan/tests/engine/assets/test_engine_assets
export CCACHE_DIR=${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
build() {
  if [[ "${YENLO_ASAN:-1}" == 0 ]]; then
    echo "asan.sh: YENLO_ASAN=0; the asan entries will skip" >&2
    return 0
  fi
  if [[ ! -f build/asan/build.ninja ]] && ! cmake --preset asan >/dev/null; then
    echo "asan.sh: WARNING: the asan preset does not configure; the asan entries will fail" >&2
    mkdir -p build/asan && : > build/asan/build-failed
    return 0
  fi
  # A broken asan build must not stop the rest of the test run, but it must not pass for a skip
  # either: the stale programs go and the marker makes the asan entries fail.
  if ! cmake --build build/asan --target test_game_save test_engine_assets -j "$(nproc)"; then
    echo "asan.sh: WARNING: the asan build failed; the asan entries will fail" >&2
    rm -f "$bin" "$packages"
    : > build/asan/build-failed
    return 0
  fi
  rm -f build/asan/build-failed
  # The table seeds its film case from the cooked data; the asan tree cooks nothing of its own.
  if [[ -d build/release/data && ! -e build/asan/data ]]; then ln -s ../release/data build/asan/data; fi
}
case "${1:-build}" in
  build) build ;;
  run)
    build
    [[ -x $bin && -x $packages ]] || { echo "asan.sh: the asan test programs are missing" >&2; exit 1; }
    export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
    export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
    "$bin" --gtest_filter='DamagedFilesTest.*'
    "$packages" --gtest_filter='PackageTest.*'
    ;;
  *)
    echo "usage: tools/asan.sh build | run" >&2
    exit 2
    ;;
esac
