# Shared set-up of scripts/run and scripts/test: Debian packages, configure, build.
# Sourced, not run. Sets TW_ROOT and TW_BUILD.
TW_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
TW_BUILD=${TW_BUILD:-$TW_ROOT/build}

TW_PACKAGES="cmake ninja-build g++ pkg-config libgtest-dev libbenchmark-dev qtbase5-dev
 libqt5sql5-sqlite qtmultimedia5-dev libqt5multimedia5-plugins liblog4cxx-dev libcpprest-dev
 libcurl4-openssl-dev libssl-dev libapr1-dev libaprutil1-dev libmxml-dev uuid-dev xvfb xauth
 xdotool x11-apps imagemagick fontconfig fonts-dejavu-core fonts-wqy-microhei trayer"

tw_install_packages() {
  local missing
  missing=$(dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' $TW_PACKAGES 2>/dev/null \
            | awk '$2 != "ii" {print $1}')
  # Packages dpkg has never heard of are not listed at all: add them too.
  for p in $TW_PACKAGES; do
    dpkg-query -W "$p" >/dev/null 2>&1 || missing="$missing $p"
  done
  missing=$(echo $missing)
  [ -z "$missing" ] && return 0
  echo "Installing Debian packages: $missing"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
}

tw_build() {
  local gen=()
  [ -f "$TW_BUILD/CMakeCache.txt" ] || gen=(-G Ninja)
  cmake -S "$TW_ROOT" -B "$TW_BUILD" "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$TW_BUILD" -j "$(nproc)"
}
