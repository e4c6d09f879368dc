#!/bin/bash
# Runs a command on an X server of its own (Xvfb, 1280 x 800), ended with it:
#   with_xvfb.sh COMMAND [ARGUMENT...]
# Xvfb picks a free display itself and writes its number: choosing one here
# (as xvfb-run -a does) races with the other tests that start an X server at
# the same time, and two of them then share one display.
set -u

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
# Xvfb writes its display number once it takes connections. Long enough for
# a loaded two-core machine.
deadline=$((SECONDS + 60))
while [ ! -s "$work/display" ] && [ $SECONDS -lt $deadline ] && kill -0 "$xvfb_pid" 2>/dev/null; do
  sleep 0.1
done
if [ ! -s "$work/display" ]; then
  echo "FAIL: Xvfb did not start: no display number written to its -displayfd within 60 s, or it ended"
  cat "$work/xvfb.log"
  exit 1
fi
export DISPLAY=":$(head -1 "$work/display")"
"$@"
status=$?
# A test that lost its X server fails for that reason, not for what it saw.
if [ "$status" -ne 0 ] && ! kill -0 "$xvfb_pid" 2>/dev/null; then
  echo "FAIL: the X server on $DISPLAY ended during the test"
  cat "$work/xvfb.log"
fi
exit "$status"
