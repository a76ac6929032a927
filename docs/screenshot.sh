#!/usr/bin/env bash
# Makes docs/report-page.png, the README's picture of the report page: runs
# the built morvanti-report on the example data and photographs the page in
# headless Chromium. Usage: docs/screenshot.sh [BUILD_DIR] (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/morvanti-report" -q -o "$work/report" examples/accessions.csv >/dev/null
sandbox=()
[ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)  # Chromium will not start its sandbox as root
chromium --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync --disable-extensions --no-default-browser-check \
  "--host-resolver-rules=MAP * ~NOTFOUND" --user-data-dir="$work/profile" "${sandbox[@]}" \
  --hide-scrollbars --window-size=1200,2300 --screenshot="$PWD/docs/report-page.png" \
  "file://$work/report/index.html" >/dev/null 2>&1
echo "docs/report-page.png"
