#!/usr/bin/env bash
# Installs the Debian packages quelmar needs to build, test and run, when any
# of them is missing. Safe to run again: it does nothing when all are there.
set -euo pipefail

packages=(
  g++ make cmake ninja-build pkg-config git
  googletest libgtest-dev libbenchmark-dev
  libnetcdf-dev netcdf-bin zlib1g-dev libhdf5-dev libdeflate-dev libudunits2-dev libtbb-dev libarchive-dev bzip2 xz-utils tzdata
  libgeographiclib-dev libboost-dev nlohmann-json3-dev
  clang libclang-rt-14-dev valgrind
  python3 python3-matplotlib python3-numpy python3-xarray python3-netcdf4 python3-h5py
  python3-pytest
  parallel jq time ncompress
  slurm-wlm munge
  chromium chromium-driver python3-selenium
  dpkg-dev
  libexpat1-dev
  liberfa-dev python3-erfa python3-astropy
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
