# Shared by scripts/run, scripts/test and scripts/bench: Debian packages and the build.
# shellcheck shell=bash

MIRUN_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# What building Mirun needs.
MIRUN_BUILD_PACKAGES=(
  g++ cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools libgl-dev libxkbcommon-dev qt6-qpa-plugins
  qcoro-qt6-dev libssh-dev libbotan-2-dev libutf8proc-dev nlohmann-json3-dev
  qtkeychain-qt6-dev libpam0g-dev libglib2.0-dev
  libgtest-dev libgmock-dev
)
# What the benchmarks need besides: libvterm, the reference the terminal ingest is compared with.
MIRUN_BENCH_PACKAGES=(libvterm-dev)
# What the fuzz targets need besides: clang with libFuzzer and the sanitizer runtimes.
MIRUN_FUZZ_PACKAGES=(clang libclang-rt-14-dev)
# What checking the formatting needs: the clang-format the repository is formatted with.
MIRUN_FORMAT_PACKAGES=(clang-format git)
# What running it needs besides: a display (Xvfb when there is none) and the Secret Service.
MIRUN_RUN_PACKAGES=(xvfb xauth gnome-keyring dbus dbus-x11 fonts-dejavu-core gsettings-desktop-schemas)
# What the tests need besides: a real OpenSSH server (and its sftp-server), tmux, the keyring and a headless X server;
# a small CJK face so the terminal screenshots show wide characters rather than boxes; xdotool
# to drive the real program's window with keys and clicks.
MIRUN_TEST_PACKAGES=(openssh-server openssh-sftp-server openssh-client tmux gnome-keyring dbus dbus-x11 libglib2.0-bin xvfb xauth
  procps iproute2 fonts-dejavu-core fonts-wqy-microhei x11-utils gsettings-desktop-schemas xdotool)

mirun_as_root() {
  if [[ $(id -u) -eq 0 ]]; then "$@"; elif command -v sudo >/dev/null; then sudo "$@"; else
    echo "Installing packages needs root (or sudo): $*" >&2; return 1; fi
}

# Installs only the packages that are missing, so a second run costs nothing.
mirun_install_packages() {
  local missing=()
  local package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  if ((${#missing[@]})); then
    echo "Installing Debian packages: ${missing[*]}"
    mirun_as_root apt-get update -qq
    DEBIAN_FRONTEND=noninteractive mirun_as_root apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# Configures and builds a preset. With MIRUN_LINE_TABLES_ONLY set (CI sets it), the optimised
# builds with debug information keep line tables only: enough for every stack a failure prints,
# and faster to build.
mirun_build() {
  local preset="${1:-default}"
  local options=()
  if [[ -n ${MIRUN_LINE_TABLES_ONLY:-} ]]; then
    options+=("-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
  fi
  cmake --preset "$preset" -S "$MIRUN_ROOT" "${options[@]}" >/dev/null
  mirun_build_folder "$MIRUN_ROOT/build/$preset" --preset "$preset" --parallel "$(nproc)"
}

# Builds the configured folder $1; the other arguments go to `cmake --build`. When its sources
# are compiled in batches (cmake/MirunUnityBuild.cmake) and batches fail to compile, their
# targets are built again source by source, saying which: two sources that define the same
# file-scope name compile on their own, and a real error fails again.
mirun_build_folder() {
  local folder=$1
  shift
  local output="$folder/last-build-output.txt"
  local round failed excluded
  for round in 1 2 3 4; do
    if (set -o pipefail && cmake --build "$@" -- -k 0 2>&1 | tee "$output"); then
      return 0
    fi
    grep -q '^MIRUN_UNITY_BUILD_IN_USE:INTERNAL=ON$' "$folder/CMakeCache.txt" || return 1
    failed=$(sed -n 's|^FAILED: .*CMakeFiles/\([^/]*\)\.dir/Unity/.*|\1|p' "$output" | sort -u | paste -sd';')
    [[ -n $failed ]] || return 1
    excluded=$(sed -n 's/^MIRUN_UNITY_BUILD_EXCLUDE:STRING=//p' "$folder/CMakeCache.txt")
    echo
    echo "=== Batched (unity) compilation failed for: ${failed//;/, }. Two of their sources" \
      "probably define the same file-scope name (see the errors above; renaming one brings the" \
      "batches back). Building these targets source by source instead."
    cmake "$folder" -DMIRUN_UNITY_BUILD_EXCLUDE="${excluded:+$excluded;}$failed" >/dev/null || return 1
  done
  return 1
}
