#!/usr/bin/env bash
# ./pellicor.sh run   installs what is missing, builds an optimised build, writes the sample
#                     game into build/sample and runs the game there
# ./pellicor.sh test  installs what is missing, builds with the sanitizers and runs every test
# ./pellicor.sh bench installs what is missing, builds optimised and runs the benchmark programs
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  build-essential cmake pkg-config git
  libgtest-dev googletest
  libboost-dev
  libsdl2-dev libsdl2-ttf-dev libfontconfig-dev
  libfluidsynth-dev timgm6mb-soundfont
  libvorbis-dev
  qt6-base-dev
  fonts-ipafont-gothic
)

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

njobs() { nproc 2>/dev/null || echo 2; }

case "${1:-}" in
  run)
    install_missing
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build build -j "$(njobs)"
    shift
    # The bundled sample game, written afresh each time; the player's user_data stays.
    sample=build/sample
    rm -rf "$sample/data" "$sample/bmp"
    build/bin/pellicor-make-sample "$sample"
    cd "$sample"
    exec ../bin/pellicor-game "$@"
    ;;
  test)
    install_missing
    cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DPELLICOR_SANITIZE=ON >/dev/null
    cmake --build build-test -j "$(njobs)"
    export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=offscreen
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    ctest --test-dir build-test --output-on-failure -j "$(njobs)"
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
    echo "usage: $0 run|test|bench" >&2
    exit 2
    ;;
esac
