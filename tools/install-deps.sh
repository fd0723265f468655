#!/bin/sh
# Installs what building, running, packaging and testing need on Debian 12, as root. Does
# nothing when everything is already there.
set -e
packages="build-essential cmake ninja-build pkg-config qt6-base-dev libpugixml-dev libzip-dev
  libicu-dev libgtest-dev libbenchmark-dev fonts-noto-cjk qt6-translations-l10n qt6-l10n-tools qt6-tools-dev clang-format
  clang-tidy zip qt6-svg-dev dpkg-dev desktop-file-utils appstream shared-mime-info"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends $missing
fi
