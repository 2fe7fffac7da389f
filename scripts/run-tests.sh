#!/usr/bin/env bash
# Set-up, build, then every test (offscreen, plus one real window under Xvfb).
set -euo pipefail
"$(dirname "$0")/setup.sh"
cd "$(dirname "$0")/../build"
ctest --output-on-failure -j"$(nproc)"
