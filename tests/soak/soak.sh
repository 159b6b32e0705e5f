#!/usr/bin/env bash
# Key-storm soak of MOSAK and LOOKSEE (see soak.py); builds nothing.
#   tests/soak/soak.sh [--seed N] [--build DIR] [--keys N] [--timeout S]
set -euo pipefail
cd "$(dirname "$0")/../.."
python=$(command -v python3 || true)
if [ -z "$python" ]; then
  echo "soak: python3 is needed" >&2
  exit 2
fi
exec "$python" tests/soak/soak.py "$@"
