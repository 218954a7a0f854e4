# Shared set-up of scripts/run and scripts/test: Debian packages, configure, build.
# Sourced, not run. Sets TW_ROOT and TW_BUILD.
TW_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
TW_BUILD=${TW_BUILD:-$TW_ROOT/build}

TW_PACKAGES="cmake ninja-build g++ pkg-config libbenchmark-dev qtbase5-dev
 libqt5sql5-sqlite qtmultimedia5-dev libqt5multimedia5-plugins liblog4cxx-dev libcpprest-dev
 libcurl4-openssl-dev libssl-dev libapr1-dev libaprutil1-dev libmxml-dev uuid-dev xvfb xauth
 xdotool x11-apps imagemagick fontconfig fonts-dejavu-core fonts-wqy-microhei trayer"
# The compositing manager of scripts/run's virtual display (translucent windows), and what
# sets the background picture it draws (scripts/readme-pictures' lesson).
TW_PACKAGES="$TW_PACKAGES xcompmgr hsetroot"
# PCI name database for the graphics adapter names of Hostkit.
TW_PACKAGES="$TW_PACKAGES libpci-dev"
# The ring sound of Hostkit: an MP3 made at build time, and the decoder that plays it.
TW_PACKAGES="$TW_PACKAGES lame sox gstreamer1.0-plugins-good"

tw_install_packages() {
  # dpkg-query fails for any package it does not know: that is the case we are looking for,
  # so its status must not end the script.
  local missing="" p status
  for p in $TW_PACKAGES; do
    status=$(dpkg-query -W -f='${db:Status-Abbrev}' "$p" 2>/dev/null || true)
    [ "${status:0:2}" = "ii" ] || missing="$missing $p"
  done
  missing=${missing# }
  [ -z "$missing" ] && return 0
  echo "Installing Debian packages: $missing"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "error: these Debian packages are missing and this user is not root and has no sudo:" >&2
      echo "  $missing" >&2
      echo "Install them as root:  apt-get update && apt-get install --no-install-recommends $missing" >&2
      return 1
    fi
    sudo="sudo"
  fi
  if ! $sudo apt-get update -qq || \
     ! $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing; then
    echo "error: installing the Debian packages failed." >&2
    echo "Install them by hand, as root:  apt-get update && apt-get install --no-install-recommends $missing" >&2
    return 1
  fi
}

# The install step of both commands. TW_INSTALL_ONLY=1 ends the script after it (its test).
tw_install_step() {
  tw_install_packages
  if [ "${TW_INSTALL_ONLY:-0}" = 1 ]; then exit 0; fi
}

tw_build() {
  local gen=()
  [ -f "$TW_BUILD/CMakeCache.txt" ] || gen=(-G Ninja)
  # TW_CMAKE_OPTIONS: further options of a build of its own (scripts/test --sanitize).
  # shellcheck disable=SC2086
  cmake -S "$TW_ROOT" -B "$TW_BUILD" "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${TW_CMAKE_OPTIONS:-} >/dev/null
  cmake --build "$TW_BUILD" -j "$(nproc)"
}
