#!/usr/bin/env bash
# Builds the Debian package of a build directory (into a scratch directory)
# and checks its control fields, its runtime dependencies and its contents.
# Usage: check_debian_package.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" > "$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack -G DEB did not succeed"; }
debs=("$work"/quelmar_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single quelmar_*.deb: ${debs[*]}"
deb=${debs[0]}

fields=$(dpkg-deb -f "$deb" Package Version Section Maintainer)
expected="Package: quelmar
Version: $version
Section: science
Maintainer: quelmar developers"
[ "$fields" = "$expected" ] || fail "control fields are:
$fields"

# Library dependencies come from dpkg-shlibdeps with this system's versions: check the names.
depends=$(dpkg-deb -f "$deb" Depends)
for package in python3 python3-matplotlib python3-numpy libc6 'libstdc\+\+6' 'libnetcdf[0-9]+' zlib1g libdeflate0 'libhdf5-[0-9-]+'; do
  echo "$depends" | tr ',' '\n' | grep -qE "^ *$package( |\$)" || fail "Depends lacks $package: $depends"
done

contents=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | LC_ALL=C sort)
# Every module of the package the Python programs launch.
package=$(cd "$(dirname "$0")/../../tools" && ls quelmar_tools/*.py | sed 's|^|./usr/share/quelmar/|')
expected_contents=$(LC_ALL=C sort <<EOF
./usr/bin/quelmar
./usr/bin/quelmar-archive-page
./usr/bin/quelmar-archive-trends
./usr/bin/quelmar-check-archive
./usr/bin/quelmar-plot
./usr/bin/quelmar-samplegen
./usr/share/doc/quelmar/copyright
./usr/share/man/man1/quelmar-check-archive.1.gz
./usr/share/man/man1/quelmar-plot.1.gz
./usr/share/man/man1/quelmar-samplegen.1.gz
./usr/share/man/man1/quelmar.1.gz
$package
EOF
)
[ "$contents" = "$expected_contents" ] || fail "package holds:
$contents"
# The licence is where Debian's policy puts it, and the script is executable.
dpkg-deb -x "$deb" "$work/root"
grep -qx 'License: Apache-2.0' "$work/root/usr/share/doc/quelmar/copyright" || fail "the package's copyright file names no licence"
[ -x "$work/root/usr/bin/quelmar-check-archive" ] || fail "quelmar-check-archive is not executable in the package"
# The launchers find the package in the package's tree.
"$work/root/usr/bin/quelmar-archive-page" --help > /dev/null || fail "quelmar-archive-page from the package does not run"
echo "$(basename "$deb"): $depends"
