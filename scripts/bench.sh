#!/usr/bin/env bash
# Runs the core benchmarks. Data they need (large trees, repositories) is built under
# build/ on first use and kept there.
set -euo pipefail
cd "$(dirname "$0")/.."
exec build/cmake/core_bench "$@"
