#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# `make run`'s start (scripts/run): the program runs in BUILD/run, which gets the project's default rate
# table at the first start and keeps it after; nothing is made in the current folder.
#   run_script_test.sh SOURCE_DIR LOAN
set -euo pipefail
source=$1 loan=$(realpath "$2")
work=$(mktemp -d /tmp/loan-run-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A build tree of one program.
mkdir -p "$work/build/src/app" "$work/here"
ln -s "$loan" "$work/build/src/app/loan"
printf '{Shot menu}' >"$work/keys"
start() {
  (cd "$work/here" && LOAN_VIDEO=headless LOAN_KEYS="$work/keys" LOAN_LOG="$work/log" \
     "$source/scripts/run" "$work/build" -8) && status=0 || status=$?
}

start
[ "$status" = 3 ] || fail "status $status, not 3 (the script ran out)"
run=$work/build/run
[ -s "$run/menu.png" ] && [ -s "$run/final.png" ] || fail "the shots are not in BUILD/run: $(ls "$run")"
cmp -s "$run/ｷﾝﾘﾋｮｳ" "$source/data/ｷﾝﾘﾋｮｳ" || fail "BUILD/run holds no copy of data/ｷﾝﾘﾋｮｳ"
grep -q 'File not exist' "$work/log" && fail "the first start said File not exist"
[ -z "$(ls -A "$work/here")" ] || fail "files were made in the current folder: $(ls -A "$work/here")"

# A table edited in the working folder stays for the next start.
printf ' 2.50 5\r\n' >"$run/ｷﾝﾘﾋｮｳ"
start
[ "$status" = 3 ] || fail "second start: status $status"
[ "$(cat "$run/ｷﾝﾘﾋｮｳ")" = $' 2.50 5\r' ] || fail "the second start replaced the table in BUILD/run"
echo ok
