#!/usr/bin/env bash
# ./pellicor.sh run   installs what is missing, builds an optimised build, writes the sample
#                     game into build/sample where it is missing and runs the game there
# ./pellicor.sh edit [FOLDER]
#                     the same build and sample, then runs the editor on the sample project
#                     (or on the project in FOLDER)
# ./pellicor.sh test  installs what is missing, builds with the sanitizers and runs every test
# ./pellicor.sh fuzz [TARGET] [SECONDS]
#                     builds the fuzzing targets of tests/fuzz with clang and libFuzzer and
#                     runs each (or TARGET) for SECONDS (60) over the seed corpus,
#                     PELLICOR_FUZZ_JOBS (2) at once; findings go to build-fuzz/findings/TARGET/
# ./pellicor.sh bench installs what is missing, builds optimised and runs the benchmark programs
set -euo pipefail
caller="$PWD"
cd "$(dirname "$0")"

PACKAGES=(
  build-essential cmake pkg-config git
  libgtest-dev googletest
  libboost-dev libxxhash-dev
  libsdl2-dev libsdl2-ttf-dev libfontconfig-dev
  libfluidsynth-dev timgm6mb-soundfont
  libvorbis-dev
  qt6-base-dev qt6-translations-l10n
  fonts-ipafont-gothic
)

# What only the tests use.
TEST_PACKAGES=(xvfb xdotool openbox x11-utils strace)

# What only the benchmarks compare against.
BENCH_PACKAGES=(libpixman-1-dev fluidsynth)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}" "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# Build jobs: CMAKE_BUILD_PARALLEL_LEVEL where the caller set it, else one per core.
njobs() { echo "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}"; }

# Without a sound device the programs cannot start their sound ("DS_Init失敗！"): on such a
# machine run and edit play without sound. SDL_AUDIODRIVER set by the caller is kept.
sound_or_silence() {
  local rt="${XDG_RUNTIME_DIR:-/nonexistent}"
  if [ -z "${SDL_AUDIODRIVER:-}" ] && ! ls /dev/snd/pcm* >/dev/null 2>&1 && [ -z "${PULSE_SERVER:-}" ] \
      && [ ! -S "$rt/pulse/native" ] && [ ! -S "$rt/pipewire-0" ]; then
    echo "no sound device: playing without sound"
    export SDL_AUDIODRIVER=dummy
  fi
}

case "${1:-}" in
  run)
    install_missing
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build build -j "$(njobs)" --target pellicor-game pellicor-make-sample vox
    shift
    # The bundled sample game, written where it is missing; a project edited there is
    # played as it is.
    sample=build/sample
    build/bin/pellicor-make-sample "$sample"
    cd "$sample"
    sound_or_silence
    exec ../bin/pellicor-game "$@"
    ;;
  edit)
    shift
    project=""
    if [ $# -gt 0 ] && [[ "$1" != -* ]]; then
      # A project of the user's, checked before anything is built or written into it.
      project="$1"
      shift
      [[ "$project" == /* ]] || project="$caller/$project"
      if [ ! -d "$project" ]; then
        echo "$project: no such folder (build/bin/pellicor-make-sample $project writes a game to start from)" >&2
        exit 1
      fi
      if [ ! -d "$project/data" ] && [ ! -d "$project/default" ]; then
        echo "$project: no project here (no data folder, nor a default folder to make one from);" \
             "build/bin/pellicor-make-sample $project writes a game to start from" >&2
        exit 1
      fi
    fi
    install_missing
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build build -j "$(njobs)" --target pellicor-editor pellicor-game pellicor-make-sample vox
    bin="$PWD/build/bin"
    if [ -n "$project" ]; then
      # The editor's test play finds the game linked into the project; a link that leads
      # nowhere (the build moved) is replaced.
      if [ -L "$project/pellicor-game" ] && [ ! -e "$project/pellicor-game" ]; then
        echo "$project/pellicor-game led nowhere: linked to $bin/pellicor-game"
        ln -sfn "$bin/pellicor-game" "$project/pellicor-game"
      fi
      [ -e "$project/pellicor-game" ] || [ -L "$project/pellicor-game" ] || ln -s "$bin/pellicor-game" "$project/pellicor-game"
    else
      # The sample, written where it is missing (with the game linked into it); edits stay.
      project=build/sample
      build/bin/pellicor-make-sample "$project"
    fi
    cd "$project"
    sound_or_silence
    exec "$bin/pellicor-editor" "$@"
    ;;
  test)
    # The end-to-end tests also drive the game on a real X display.
    install_missing "${TEST_PACKAGES[@]}"
    cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DPELLICOR_SANITIZE=ON >/dev/null
    cmake --build build-test -j "$(njobs)"
    export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=offscreen
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    ctest --test-dir build-test --output-on-failure -j "${CTEST_PARALLEL_LEVEL:-$(njobs)}"
    ;;
  fuzz)
    PACKAGES+=(clang libclang-rt-14-dev)
    install_missing
    target="${2:-all}"
    seconds="${3:-60}"
    if [[ "$target" =~ ^[0-9]+$ && $# -eq 2 ]]; then seconds="$target"; target=all; fi
    if [ "$target" = all ]; then
      targets=$(grep -oE '^pellicor_fuzz_(roundtrip|target)\([a-z_]+' tests/fuzz/CMakeLists.txt | sed 's/.*(//')
    else
      targets="$target"
    fi
    # Build jobs and fuzzing processes at once: fuzzing is long and the machine may be shared.
    jobs="${PELLICOR_FUZZ_JOBS:-2}"
    out="$PWD/build-fuzz"
    mkdir -p "$out"
    CC=clang CXX=clang++ cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLICOR_FUZZ=ON >/dev/null
    # Keep going: a target that does not build is reported, the others run.
    cmake --build "$out" -j "$jobs" --target pellicor-fuzz-seeds $(printf 'fuzz_%s ' $targets) -- -k \
      >"$out/build.log" 2>&1 || true
    seeds="$out/fuzz-seeds"
    "$out/bin/pellicor-fuzz-seeds" "$seeds" >/dev/null
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    # fuzz_one TARGET: runs it for $seconds; new inputs go to its corpus, the seeds are read only.
    fuzz_one() {
      local t="$1" corpus="$out/corpus/$1" findings="$out/findings/$1" log="$out/fuzz_$1.log"
      if [ ! -x "$out/bin/fuzz_$t" ]; then
        echo "fuzz_$t: did not build, see $out/build.log"
        return 1
      fi
      mkdir -p "$corpus" "$findings"
      echo "fuzz_$t: $seconds s"
      if ! "$out/bin/fuzz_$t" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -max_len=1048576 \
          -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "$seeds/$t" >"$log" 2>&1; then
        echo "fuzz_$t: FINDING, see $findings/ and $log"
        return 1
      fi
      echo "fuzz_$t: $(grep -E '^stat::number_of_executed_units' "$log" | grep -oE '[0-9]+$') inputs"
    }
    # The targets run $jobs at a time; any finding or target that did not build fails the run.
    {
      for t in $targets; do
        while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
        fuzz_one "$t" &
      done
      wait
    } | tee "$out/summary.txt"
    ! grep -qE 'FINDING|did not build' "$out/summary.txt"
    ;;
  bench)
    install_missing "${BENCH_PACKAGES[@]}"
    cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build build-bench -j "$(njobs)"
    export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=offscreen
    echo "| work | time | anchor | ratio | goal |"
    echo "| --- | --- | --- | --- | --- |"
    for program in build-bench/bin/bench-*; do
      [ -x "$program" ] && "$program"
    done
    ;;
  *)
    echo "usage: $0 run|edit [FOLDER]|test|bench|fuzz [TARGET] [SECONDS]" >&2
    exit 2
    ;;
esac
