#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Quenlis need.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache
    file  # cpack -G DEB finds the binaries whose libraries become dependencies with it
    juce-modules-source juce-tools lv2-dev libx11-dev
    libflac-dev libvorbis-dev libogg-dev libcurl4-gnutls-dev libasound2-dev libjack-jackd2-dev
    libfreetype-dev libfontconfig-dev libpng-dev libjpeg-dev zlib1g-dev
    fonts-wqy-microhei fonts-noto-color-emoji  # the font fallback tests draw Japanese, Chinese, Korean and emoji with them
    libfftw3-dev
    libavformat-dev libavcodec-dev libswresample-dev libavutil-dev
    fonts-manrope
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev
    ffmpeg lame sox xvfb xauth stress-ng
    x42-plugins lsp-plugins-lv2
    locales
    jackd2 jalv lilv-utils patch sordi
    xdotool x11-utils imagemagick openbox  # the window scripts (openbox for typing) and cpu-at-rest.sh's screenshots
    ardour
    qtractor  # qtractor-window-size.sh
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The number texts are tested under a comma-decimal locale.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
