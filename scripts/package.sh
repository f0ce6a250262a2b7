#!/usr/bin/env bash
# Builds the Debian package of Gorvane into build/package/ and has lintian check it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh package
# A new build folder leaves out the tests, whose packages this set lacks; one that has them
# keeps them.
if [ ! -e build/release/CMakeCache.txt ]; then export GORVANE_BUILD_TESTING=OFF; fi
scripts/build.sh release installed
mkdir -p build/package
(cd build/release && cpack -G DEB -B "$PWD/../package")
rm -rf build/package/_CPack_Packages
package=$(ls build/package/gorvane_*.deb)
lintian --fail-on error,warning "$package"
echo "Package: $package"
