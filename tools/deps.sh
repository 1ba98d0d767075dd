#!/usr/bin/env bash
# Installs what the build and the tests need on a fresh Debian 12 machine (as root).
set -euo pipefail
pkgs=(build-essential cmake ninja-build pkg-config git
      libgtest-dev libgmock-dev libbenchmark-dev
      libsndfile1-dev clang-format python3 juce-modules-source juce-modules-source-data zlib1g-dev locales
      libpoco-dev libboost-dev libboost-filesystem-dev libssl-dev openssl
      libpng-dev libjpeg-dev libfreetype-dev fontconfig-config fonts-dejavu-core
      libx11-dev libxext-dev libxtst-dev libxdamage-dev xvfb xauth
      # The panel-label test reads the printed labels back.
      tesseract-ocr tesseract-ocr-eng
      # The fuzz build: clang, its libFuzzer and sanitizer runtimes (which clang only
      # recommends) and llvm-symbolizer for the stack traces of a finding.
      clang libclang-rt-14-dev llvm)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  # Another package manager may hold the lock (an unattended upgrade starts
  # soon after boot): wait for it up to ten minutes rather than fail.
  wait_lock=(-o DPkg::Lock::Timeout=600)
  apt-get "${wait_lock[@]}" update -qq
  apt-get "${wait_lock[@]}" install -y -qq --no-install-recommends "${missing[@]}"
fi

# A decimal-comma locale lets the tests prove that numbers in preset files do
# not follow the user's locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  localedef -i de_DE -f UTF-8 de_DE.UTF-8 >/dev/null 2>&1 || true
fi
