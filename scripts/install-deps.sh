#!/usr/bin/env bash
# Installs the Debian packages Tarnek needs to build, run and test, when
# any of them is missing. Runs apt-get as root, or through sudo.
set -euo pipefail

build_packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-charts-dev libqt6opengl6-dev qt6-svg-dev libtiff-dev libemf-dev
  nlohmann-json3-dev
  libnetcdf-dev libhdf5-dev zlib1g-dev libvtk9-dev libopenmpi-dev openmpi-bin libtomlplusplus-dev libopm-common-dev
  libgtest-dev libbenchmark-dev fonts-liberation)
test_packages=(clang libclang-rt-14-dev libtiff-tools libemf2svg-dev emf2svg xvfb xdotool
  x11-utils imagemagick librsvg2-bin libopm-simulators-bin libopm-common-bin
  python3-opm-common desktop-file-utils netcdf-bin python3-xarray python3-netcdf4 python3-vtk9 python3-meshio
  python3-matplotlib at-spi2-core python3-pyatspi dbus-daemon dbus-bin)

packages=("${build_packages[@]}")
if [ "${1:-}" = "--test" ]; then packages+=("${test_packages[@]}"); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q -o DPkg::Lock::Timeout=600
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends -o DPkg::Lock::Timeout=600 "${missing[@]}"
