#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time and prints the
# executions of each. Usage: run_targets.sh BUILD_DIR SECONDS [TARGET...]
# Each target starts from its seeds (corpus/<target>) and its findings
# (regressions/<target>). An input that makes a target fail is copied into
# regressions/<target>/, shown in hex, and the script fails.
# Half the cores run targets side by side, one at a time on two cores: the
# six targets then take six times SECONDS.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$1"
seconds="$2"
shift 2
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(reader number_formats trio_search near_searches report_names run)

# Longest input of each target: short inputs keep the executions fast.
max_len() {
  case "$1" in
    reader) echo 512 ;;
    number_formats) echo 22 ;;
    trio_search) echo 128 ;;
    near_searches) echo 320 ;;
    report_names) echo 1024 ;;
    *) echo 768 ;;
  esac
}

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
side_by_side=$(($(nproc) / 2))
[ "$side_by_side" -ge 1 ] || side_by_side=1

run_target() {
  local target="$1"
  mkdir -p "$work/$target/corpus" "$work/$target/found"
  cp "$here/corpus/$target"/* "$work/$target/corpus"/ 2>/dev/null
  cp "$here/regressions/$target"/* "$work/$target/corpus"/ 2>/dev/null
  "$build/fuzz_$target" -max_total_time="$seconds" -max_len="$(max_len "$target")" -timeout=60 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/$target/found/" \
    "$work/$target/corpus" >"$work/$target/log" 2>&1
  echo $? >"$work/$target/status"
}

running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$side_by_side" ]; then
    wait -n
    running=$((running - 1))
  fi
  run_target "$target" &
  running=$((running + 1))
done
wait

failed=0
for target in "${targets[@]}"; do
  log="$work/$target/log"
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  per_second=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  printf '%-16s %12s executions in %s s, %s a second\n' "$target" "${executions:-?}" "$seconds" "${per_second:-?}"
  if [ "$(cat "$work/$target/status")" != 0 ]; then
    failed=1
    grep -v -E '^(#[0-9]|INFO:|MS:|stat::)' "$log" | tail -n 40
    mkdir -p "$here/regressions/$target"
    for input in "$work/$target/found"/*; do
      [ -f "$input" ] || continue
      cp "$input" "$here/regressions/$target/"
      echo "kept as $here/regressions/$target/$(basename "$input"):"
      od -A x -t x1z "$input" | head -n 40
    done
  fi
done
exit "$failed"
