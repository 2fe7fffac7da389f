#!/usr/bin/env bash
# Set-up, build, then start the program (its config.txt lives in the folder it is started from).
set -euo pipefail
"$(dirname "$0")/setup.sh"
exec "$(dirname "$0")/../build/src/ovidal-tesk"
