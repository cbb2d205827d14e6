# Shared by the project's scripts: paths, ccache and the configure step.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"

# ccache hits across build folders and clones need a common base.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$ROOT")}"
export CCACHE_NOHASHDIR=true

install_packages() {
  if [ "$(id -u)" -eq 0 ]; then
    "$ROOT/scripts/install-deps.sh"
  else
    sudo "$ROOT/scripts/install-deps.sh"
  fi
}

configure() {
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
}
