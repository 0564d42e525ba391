#!/usr/bin/env bash
# The one entry point for building: set-up, build, run and test.
#   tools/dev.sh run            install what is missing, build, start the application
#   tools/dev.sh test           install what is missing, build, run every test
#   tools/dev.sh test-sanitize  the same with AddressSanitizer and UndefinedBehaviorSanitizer
#   tools/dev.sh fuzz [SECONDS] build the libFuzzer targets with clang and run each one
#   tools/dev.sh bench          build and run the benchmark programs
#   tools/dev.sh package        build the Debian package (build/varo_VERSION_ARCH.deb)
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)

configure_and_build() {  # dir, extra cmake args...
  local dir=$1; shift
  cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

# Refuses to run a suite in which a test has no time limit: one that waits for
# an answer nobody gives would hold the run forever.
check_timeouts() {  # build dir
  (cd "$1" && ctest --show-only=json-v1) | python3 -c '
import json, sys
tests = json.load(sys.stdin)["tests"]
bare = [t["name"] for t in tests
        if not any(p["name"] == "TIMEOUT" for p in t.get("properties", []))]
if bare:
    sys.exit("tests without a time limit: " + ", ".join(bare))
'
}

cmd=${1:-test}
bash "$top/tools/setup-debian.sh"
case "$cmd" in
  run)
    configure_and_build "$top/build"
    cd "$top/build/stage" && exec ./varo
    ;;
  test)
    configure_and_build "$top/build"
    check_timeouts "$top/build"
    cd "$top/build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs"
    ;;
  test-sanitize)
    configure_and_build "$top/build-sanitize" -DVARO_SANITIZE=ON
    check_timeouts "$top/build-sanitize"
    export ASAN_OPTIONS=abort_on_error=0:halt_on_error=1:detect_leaks=1
    export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
    cd "$top/build-sanitize" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs"
    ;;
  fuzz)
    seconds=${2:-30}
    dir="$top/build-fuzz"
    CC=clang CXX=clang++ cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARO_FUZZ=ON >/dev/null
    cmake --build "$dir" -j "$jobs" --target fuzzers
    export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
    for f in $(find "$dir" -type f -name 'fuzz_*' -perm -u+x | sort); do
      name=$(basename "$f")
      corpus=$(mktemp -d)
      seeds=()
      [[ -d "$top/fuzz/corpus/$name" ]] && seeds=("$top/fuzz/corpus/$name")
      log="$dir/$name.log"
      echo "fuzzing $name for ${seconds}s"
      # Inputs that fail are written into the build folder, never the source tree.
      if ! "$f" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
          -artifact_prefix="$dir/$name-" "$corpus" "${seeds[@]}" >"$log" 2>&1; then
        cat "$log"
        echo "$name found a fault" >&2
        exit 1
      fi
      tail -n 4 "$log"
      rm -rf "$corpus"
    done
    ;;
  bench)
    configure_and_build "$top/build"
    for b in "$top"/build/bench/*; do
      [[ -x "$b" && -f "$b" ]] && "$b"
    done
    ;;
  package)
    configure_and_build "$top/build"
    # Only the package of this build stays, so that "build/varo_*.deb" names it.
    cd "$top/build" && rm -f varo_*.deb && cpack -G DEB
    ;;
  *)
    echo "usage: tools/dev.sh run|test|test-sanitize|fuzz|bench|package" >&2
    exit 2
    ;;
esac
