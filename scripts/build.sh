#!/usr/bin/env bash
# Configures and builds into build/ (programs in build/bin).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${VANTREL_BUILD_DIR:-build}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}" >/dev/null \
  || { echo "error: cmake configure failed (run: cmake -S . -B $BUILD_DIR -G Ninja)" >&2; exit 1; }
cmake --build "$BUILD_DIR" -j"$(nproc)" \
  || { echo "error: build failed" >&2; exit 1; }
