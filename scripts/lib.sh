# Shared by scripts/test, scripts/demo and scripts/fuzz: install what is missing, configure, build.
set -euo pipefail
ZWT_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ZWT_BUILD="${ZWT_BUILD:-$ZWT_ROOT/build}"

ZWT_PACKAGES=(cmake ninja-build g++ clang-14 libclang-rt-14-dev pkg-config qt6-base-dev libqt6svg6 libx11-dev libgl-dev libquazip1-qt6-dev libfreexl-dev
              libgtest-dev libgmock-dev libbenchmark-dev perl xauth xvfb fonts-noto-cjk time ccache
              libmimalloc-dev unicode-data qt6-translations-l10n libicu-dev)

zwt_install() {
  local missing=()
  for p in "${ZWT_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
}

# Configures a build folder (extra arguments go to cmake) with ccache when it is there.
zwt_configure() {
  local dir="$1"; shift
  # ccache keeps rebuilds of an unchanged file cheap, also across clones and worktrees under one base.
  local launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$ZWT_ROOT")}" CCACHE_NOHASHDIR=1
  # Files compiled with a precompiled header are cached only with these, and hit only within the
  # build folder whose header they were compiled with.
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros}"
  cmake -S "$ZWT_ROOT" -B "$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
}

# Configures and builds everything: the program, the tools and the tests.
zwt_build() {
  local dir="${1:-$ZWT_BUILD}"; shift || true
  zwt_configure "$dir" "$@"
  cmake --build "$dir" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
}

# Configures and builds only what the example needs: the program, the layout stand-in and the
# installation folders (no tests).
zwt_build_program() {
  local dir="${1:-$ZWT_BUILD}"
  zwt_configure "$dir"
  cmake --build "$dir" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target zwt ptk7 zwt_installation
}

# An installation folder of its own for the example job (ZWT_HOME): the build's zwt.ini, sys and
# manuals (説明書, which the help menu opens), so that its outputs and log never mix with the build
# tree's installation, which the tests copy. Prints the style sheet's
# path: examples/catalogue.ksx.in in the form the program reads, with this checkout's paths.
zwt_example_home() {
  local home="$1"
  mkdir -p "$home/usr/work" "$home/usr/log" "$home/usr/table"
  cp -f "$ZWT_BUILD/zwt.ini" "$home/"
  rm -rf "$home/sys" "$home/説明書"
  cp -R "$ZWT_BUILD/sys" "$home/sys"
  cp -R "$ZWT_BUILD/説明書" "$home/説明書"
  ln -sf "$ZWT_BUILD/ptk7" "$home/ptk7"
  local job="$home/usr/work/catalogue.ksx"
  { printf '\xff\xfe'
    sed -e "s|@EXAMPLES@|$ZWT_ROOT/examples|g" -e "s|@ZWT_HOME@|$home|g" "$ZWT_ROOT/examples/catalogue.ksx.in" \
      | iconv -f UTF-8 -t UTF-16LE
  } > "$job"
  echo "$job"
}
