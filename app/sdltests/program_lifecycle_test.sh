#!/bin/sh
# The program as a person runs it: without a display it says why in one line and ends
# with an error at once, before it opens a window or an output; under an X server, while
# the start-up's box says it cannot read pre.data, and while it plays a session started
# with the keyboard alone, SIGTERM and SIGINT each end it within 2 seconds with exit
# status 0 (and every output it opened closed again); idle for ten seconds after a
# session it reports no underrun.
# Usage: program_lifecycle_test.sh PROGRAM PRE_DATA [SANITIZER]. Exits 77 (skipped) for
# the part that needs an X server when there is none, when xdotool is missing, or when
# the program is built with a sanitizer (the X libraries' own allocations are not ours
# to answer for).
set -u
prog=$1
predata=$2
sanitizer=${3:-}
work=$(mktemp -d)
pid=
# The program started last is killed with the script, on every way out of it; and when
# the script itself is killed (its time-out), by the system (setpriv's parent-death
# signal, where util-linux has it).
trap '[ -z "$pid" ] || kill -KILL $pid 2>/dev/null; rm -rf "$work"' EXIT
ends_with_script=
if setpriv --pdeathsig KILL true 2>/dev/null; then ends_with_script="setpriv --pdeathsig KILL"; fi
fail() { echo "FAIL: $*" >&2; exit 1; }
ms() { date +%s%3N; }

mkdir -p "$work/nodisplay"
cp "$predata" "$work/nodisplay/pre.data"
# A reference timed just before and just after the program: the system's loader
# finding and mapping the program's own libraries (those of the module its executable
# loads), without running it. A busy machine slows both, the start of the program being
# mostly that loading; a program that waits before it ends is slow alone.
module=$(dirname "$prog")/dorvaquent.so
reference_ms() {
  t0=$(ms)
  ldd "$module" >/dev/null 2>&1 || fail "the loader cannot load $module"
  echo $(($(ms) - t0))
}
before=$(reference_ms) || exit 1
start=$(ms)
(cd "$work/nodisplay" && env -u DISPLAY -u WAYLAND_DISPLAY DCS_AUDIO=recorded DCS_AUDIO_DIR="$work/nodisplay" \
  timeout -s KILL 10 "$prog" </dev/null >"$work/out" 2>"$work/err")
rc=$?
took=$(($(ms) - start))
after=$(reference_ms) || exit 1
# A program that does not end is killed after 10 s and fails here.
[ "$rc" -ne 0 ] && [ "$rc" -ne 137 ] || fail "without a display the exit status is $rc"
# 2 s, and 5 times the reference's longer run on top. An instrumented build starts
# several times slower and scans for leaks on its way out: 6 s for it.
base=2000
[ -z "$sanitizer" ] || base=6000
ref=$((before > after ? before : after))
limit=$((base + 5 * ref))
[ "$took" -lt "$limit" ] ||
  fail "without a display it took $took ms, more than $limit ms ($base ms and 5 times the reference's $ref ms)"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "without a display it said: $(cat "$work/err")"
grep -q "xvfb-run" "$work/err" || fail "the reason does not name xvfb-run: $(cat "$work/err")"
[ ! -e "$work/nodisplay/calls.log" ] || fail "an output was opened without a display"
echo "no display: exit $rc after $took ms (the reference: $before and $after ms): $(cat "$work/err")"

[ -z "$sanitizer" ] || { echo "SKIP: the program is built with the $sanitizer sanitizer"; exit 77; }
[ -n "${DISPLAY:-}" ] || { echo "SKIP: no X server (run under xvfb-run)"; exit 77; }
command -v xdotool >/dev/null 2>&1 || { echo "SKIP: xdotool is not installed"; exit 77; }

# Starts the program in the folder $1, its sound recorded there; its process in $pid.
start_in() {
  (cd "$1" && DCS_AUDIO=recorded DCS_AUDIO_DIR="$1" exec $ends_with_script "$prog" </dev/null >"$1/out" 2>"$1/err") &
  pid=$!
}
# The first window whose name matches $1, waited for up to 10 s; the program is killed
# and the test fails with $2 when none opens.
await_window() {
  for _ in $(seq 100); do
    wid=$(xdotool search --name "$1" 2>/dev/null | head -1)
    [ -n "$wid" ] && return
    sleep 0.1
  done
  kill -KILL $pid
  fail "$2"
}
# Sends SIG$1 and waits up to 2 s for the program's end: its exit status in $rc, the
# milliseconds it took in $took.
end_by() {
  start=$(ms)
  kill -$1 $pid
  for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.02; done
  if kill -0 $pid 2>/dev/null; then kill -KILL $pid; fail "SIG$1 did not end it within 2 s ($2)"; fi
  wait $pid
  rc=$?
  pid=
  took=$(($(ms) - start))
}

# The start-up's box for a pre.data it cannot read (a folder of that name) waits on the
# user before the main window is up.
for sig in TERM INT; do
  dir="$work/box$sig"
  mkdir -p "$dir/pre.data"
  start_in "$dir"
  await_window "^ERROR$" "the start-up's box did not open"
  end_by $sig "the start-up's box"
  [ "$rc" -eq 0 ] || fail "after SIG$sig during the start-up's box the exit status is $rc"
  echo "SIG$sig during the start-up's box: exit $rc after $took ms"
done

for sig in TERM INT; do
  dir="$work/$sig"
  mkdir -p "$dir"
  cp "$predata" "$dir/pre.data"
  start_in "$dir"
  await_window "Dorvaquent Control" "the main window did not open"
  sleep 0.5
  xdotool windowfocus "$wid"
  # Tab and Space until something plays: a preset toggle, or a page's Start.
  played=
  for _ in $(seq 12); do
    xdotool key Tab space
    sleep 0.5
    if grep -q waveOutOpen "$dir/calls.log" 2>/dev/null; then played=1; break; fi
  done
  [ -n "$played" ] || { kill -KILL $pid; fail "nothing played"; }
  # A session's start fades its tone in for two seconds on the window's thread.
  sleep 3
  if [ "$sig" = TERM ]; then
    # The keyboard's path through the first page ends on its Start button, and the next
    # tab stop is Stop, which ends the session: nothing more is written. Ten idle seconds
    # later nothing new in the log tells of an underrun (one while playing on a loaded
    # machine is real and stays reported).
    xdotool key Tab space
    sleep 2
    writes=$(grep -c waveOutWrite "$dir/calls.log")
    seen=$(wc -l <"$dir/err")
    sleep 10
    [ "$(grep -c waveOutWrite "$dir/calls.log")" -eq "$writes" ] || { kill -KILL $pid; fail "Stop did not end the session"; }
    ! tail -n +"$((seen + 1))" "$dir/err" | grep -iE "underrun|ran dry" \
      || { kill -KILL $pid; fail "underruns reported while idle"; }
    echo "idle 10 s after a session: no underrun reported"
    # Back to Start: the signal below comes while a session plays again.
    xdotool key shift+Tab space
    sleep 1
    [ "$(grep -c waveOutWrite "$dir/calls.log")" -gt "$writes" ] || { kill -KILL $pid; fail "Start did not play again"; }
    sleep 3
  fi
  end_by $sig "a session"
  [ "$rc" -eq 0 ] || fail "after SIG$sig the exit status is $rc"
  opened=$(grep -c "waveOutOpen .* -> 0" "$dir/calls.log")
  closed=$(grep -c "waveOutClose .* -> 0" "$dir/calls.log")
  [ "$opened" -gt 0 ] && [ "$opened" -eq "$closed" ] || fail "after SIG$sig $opened outputs opened, $closed closed"
  echo "SIG$sig: exit $rc after $took ms, $opened outputs opened and closed"
done
