#!/bin/bash
# The program as a Wayland client, under Weston nested on an X server of its
# own: Weston's X11 backend gives the session a seat (its headless backend
# has none, and Qt 6.4 crashes on any text without one). Checks that start-up
# reaches the greeting in the fixed window, that a second launch with an
# activation token reaches the running instance, and that the end of the
# session (SIGTERM) ends the program with status 0.
#   under_weston.sh PATH/TO/orlixvpn
# Exits 77 (skipped) where Xvfb, weston or Qt's Wayland platform are missing.
set -u

program=${1:?usage: under_weston.sh PATH/TO/orlixvpn}

if [ -z "${ORLIX_WESTON_DISPLAY:-}" ]; then
  for tool in Xvfb weston; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIP: $tool is not installed"
      exit 77
    fi
  done
  if ! ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1; then
    echo "SKIP: Qt's Wayland platform (qt6-wayland) is not installed"
    exit 77
  fi
  exec env ORLIX_WESTON_DISPLAY=1 bash "$(dirname "$0")/../with_xvfb.sh" bash "$0" "$program"
fi

work=$(mktemp -d)
weston_pid=
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  echo "--- weston:"
  tail -20 "$work/weston.log" 2>/dev/null
  echo "--- program:"
  tail -20 "$work/app.log" 2>/dev/null
  exit 1
}
wait_for() {
  local tenths=$1
  shift
  for _ in $(seq 1 "$tenths"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

mkdir -p "$work/runtime" "$work/config" "$work/data" "$work/cache"
chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
weston --backend=x11-backend.so --socket=wayland-orlix --width=1024 --height=768 --idle-time=0 \
  >"$work/weston.log" 2>&1 &
weston_pid=$!
wait_for 600 test -S "$XDG_RUNTIME_DIR/wayland-orlix" ||
  fail "weston did not come up: no socket $XDG_RUNTIME_DIR/wayland-orlix within 60 s"

# Only Wayland: without the X server's address the program cannot fall back to it.
# An array, not a function: started in the background, $! is then the
# program's own process (env execs it), which the session's end must reach.
client=(env -u DISPLAY WAYLAND_DISPLAY=wayland-orlix QT_QPA_PLATFORM=wayland XDG_CONFIG_HOME="$work/config"
  XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache")

report=$("${client[@]}" timeout 60 "$program" --engine=simulated --smoke-test 2>"$work/smoke.err" | tail -1)
echo "smoke test: $report"
case "$report" in
*'"platform":"wayland"'*) ;;
*) cat "$work/smoke.err"; fail "the smoke test did not run on Wayland" ;;
esac
case "$report" in
*'"page":"/greeting"'*) ;;
*) cat "$work/smoke.err"; fail "start-up did not reach the greeting" ;;
esac
case "$report" in
*'"resizable":false'*) ;;
*) fail "the window is resizable" ;;
esac

"${client[@]}" "$program" --engine=simulated >"$work/app.log" 2>&1 &
app_pid=$!
wait_for 600 test -S "$XDG_RUNTIME_DIR/orlixvpn.instance" || fail "the instance did not listen"
"${client[@]}" XDG_ACTIVATION_TOKEN=orlix-test-token timeout 30 "$program" --engine=simulated >"$work/second.log" 2>&1 ||
  fail "the second launch ended with status $?: $(cat "$work/second.log")"
wait_for 300 grep -q "a second launch asked for the window" "$work/app.log" ||
  fail "the instance did not hear the second launch"

kill -TERM "$app_pid"
wait_for 400 bash -c "! kill -0 $app_pid 2>/dev/null" || fail "the program did not end after SIGTERM"
wait "$app_pid"
status=$?
app_pid=
[ "$status" -eq 0 ] || fail "the program ended with status $status after SIGTERM"
echo "PASS: on Wayland the program starts, hands over a second launch and ends at the session's end"
