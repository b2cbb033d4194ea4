#!/usr/bin/env bash
# The main job: build, then analyse the shipped sample results file with vorlane-cli.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
build=$(scripts/build.sh | tail -n 1)
"$build/bin/vorlane-cli" analyse "$build/bin/Data/Sample.txt"
