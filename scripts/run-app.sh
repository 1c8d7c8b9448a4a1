#!/usr/bin/env bash
# Installs what is missing, builds every plug-in format and starts the Standalone app.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/build.sh release
exec build/Quenlis_artefacts/Release/Standalone/Quenlis "$@"
