#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The loan window on a real X server with no window manager (Xvfb): the size it opens at, Alt+Enter
# full screen, and the end of the program when the server goes away under it.
#   x_server_test.sh LOAN
# Skipped (status 77) without Xvfb and xdotool (Debian: xvfb, xdotool; scripts/setup installs them).
set -uo pipefail
loan=$(realpath "$1")
command -v Xvfb >/dev/null || { echo "skipped: no Xvfb"; exit 77; }
command -v xdotool >/dev/null || { echo "skipped: no xdotool"; exit 77; }

work=$(mktemp -d /tmp/loan-xserver-XXXXXX)
server=""
program=""
cleanup() {
  [ -n "$program" ] && kill -9 "$program" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null
  wait 2>/dev/null
  [ -s "$work/job.pid" ] && kill -9 "$(cat "$work/job.pid")" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# In a sanitizer build: libdbus (which SDL starts on X11) keeps an allocation to the end.
printf 'leak:libdbus-1.so\n' >"$work/leaks.supp"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$work/leaks.supp:print_suppressions=0"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Starts an X server of the given size; sets DISPLAY and $server.
start_server() {
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  server=$!
  for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
  [ -s "$work/display" ] || { echo "skipped: Xvfb did not start: $(tail -1 "$work/xvfb.log")"; exit 77; }
  export DISPLAY=:$(head -1 "$work/display")
}

stop_server() {
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  server=""
}

# Starts loan in $work (further arguments: environment); sets $program and $window.
start_loan() {
  (cd "$work" && exec env "$@" "$loan" 2>"$work/err") &
  program=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$program" 2>/dev/null | head -1)
  [ -n "$window" ] || { fail "the window did not appear: $(cat "$work/err")"; return 1; }
}

# Waits (20 s at most) for loan to end; sets $status (-1 when it had to be killed).
wait_loan() {
  for _ in $(seq 400); do kill -0 "$program" 2>/dev/null || break; sleep 0.05; done
  if kill -0 "$program" 2>/dev/null; then
    kill -9 "$program"
    wait "$program" 2>/dev/null
    status=-1
  else
    wait "$program"
    status=$?
  fi
  program=""
}

end_loan() {
  kill "$program" 2>/dev/null
  wait_loan
}

# "X,Y WxH" of the window.
geometry() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  echo "$X,$Y ${WIDTH}x$HEIGHT"
}

# Waits (10 s at most) for the window to take the geometry $1; false when it does not.
await_geometry() {
  for _ in $(seq 200); do [ "$(geometry)" = "$1" ] && return 0; sleep 0.05; done
  return 1
}

# The scale the window opens at: as asked, as far as the screen holds it; a wrong value is named.
while read -r screen scale want err; do
  start_server "$screen"
  [ "$scale" = - ] && scale=""
  if start_loan ${scale:+LOAN_SCALE=$scale}; then
    got=$(geometry)
    [ "${got#* }" = "$want" ] || fail "$screen, LOAN_SCALE=$scale: the window is $got, not $want"
    end_loan
    case $err in
      -) [ -s "$work/err" ] && fail "$screen, LOAN_SCALE=$scale: said $(cat "$work/err")" ;;
      *) grep -q "^WARNING : LOAN_SCALE=$err is not a window scale" "$work/err" ||
           fail "$screen, LOAN_SCALE=$scale: no warning naming LOAN_SCALE: $(cat "$work/err")" ;;
    esac
  fi
  stop_server
done <<'CASES'
1920x1080 - 1280x960 -
1920x1080 3 1280x960 -
1920x1080 8 1280x960 -
1920x1080 1 640x480 -
1920x1080 3x 1280x960 3x
1024x768 - 640x480 -
1024x768 2 640x480 -
1024x768 0 640x480 0
CASES

# Alt+Enter without a window manager: the window covers the screen, and the next one puts it back.
for screen in 1024x768 1920x1080; do
  start_server "$screen"
  if start_loan; then
    before=$(geometry)
    xdotool key --window "$window" alt+Return
    await_geometry "0,0 $screen" || fail "$screen: Alt+Enter left the window at $(geometry)"
    xdotool key --window "$window" alt+Return
    await_geometry "$before" || fail "$screen: the second Alt+Enter left the window at $(geometry), not $before"
    end_loan
  fi
  stop_server
done

# The X server goes away under the window: the program ends at once with status 1 and says why,
# idle and in the middle of a print job, whose command is ended with it.
for when in idle printing; do
  start_server 1024x768
  rm -f "$work/job.pid"
  if start_loan LOAN_PRINTER='|echo $$ > job.pid; exec sleep 600'; then
    if [ "$when" = printing ]; then
      xdotool type --window "$window" Hy  # the hard copy, to a command that never reads
      for _ in $(seq 200); do [ -s "$work/job.pid" ] && break; sleep 0.05; done
      [ -s "$work/job.pid" ] || fail "the print job did not start: $(cat "$work/err")"
    fi
    stop_server
    wait_loan
    [ "$status" = 1 ] || fail "$when: the display went away and the program's status is $status, not 1 (-1: still running)"
    [ "$(cat "$work/err")" = "ERROR : the display was lost" ] || fail "$when: said $(cat "$work/err")"
    if [ -s "$work/job.pid" ]; then
      job=$(cat "$work/job.pid")
      for _ in $(seq 100); do kill -0 "$job" 2>/dev/null || break; sleep 0.05; done
      kill -0 "$job" 2>/dev/null && fail "$when: the print command is still running"
    fi
  fi
  [ -n "$server" ] && stop_server
done

[ "$failures" = 0 ] || exit 1
echo "ok"
