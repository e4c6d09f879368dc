#!/bin/bash
# Runs one click-through test on its own X server with a tray host, as a
# person's desktop would have them:
#   under_xvfb.sh PATH/TO/e2e_tests TEST_NAME [tray|window-manager|no-keyring]
# "window-manager" runs a window manager (openbox) and no tray host instead,
# as a stock GNOME desktop has it; "no-keyring" runs the test on a session bus
# of its own where no Secret Service runs or can be started.
# Exits 77 (skipped) where Xvfb, trayer, openbox or xdotool are not installed.
set -u

program=${1:?usage: under_xvfb.sh PATH/TO/e2e_tests TEST_NAME}
test_name=${2:?usage: under_xvfb.sh PATH/TO/e2e_tests TEST_NAME}
desktop=${3:-tray}
host=trayer
[ "$desktop" = window-manager ] && host=openbox

if [ -z "${ORLIX_E2E_DISPLAY:-}" ]; then
  for tool in Xvfb "$host" xdotool xwininfo xprop; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIP: $tool is not installed"
      exit 77
    fi
  done
  exec env ORLIX_E2E_DISPLAY=1 bash "$(dirname "$0")/../with_xvfb.sh" bash "$0" "$program" "$test_name" "$desktop"
fi

work=$(mktemp -d)
host_pid=
cleanup() {
  [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The application looks for the tray when it starts: the desktop comes first.
if [ "$host" = trayer ]; then
  trayer --edge top --align right --widthtype request --height 32 >"$work/host.log" 2>&1 &
  # A tray takes icons once it owns this selection; Qt looks for its owner.
  host_signal="the tray selection _NET_SYSTEM_TRAY_S0"
  host_is_up() { python3 "$(dirname "$0")/../x_selection_owner.py" _NET_SYSTEM_TRAY_S0 >/dev/null 2>&1; }
else
  # A home of its own: openbox reads and writes its settings there.
  HOME="$work" openbox >"$work/host.log" 2>&1 &
  host_signal="the root window's _NET_SUPPORTING_WM_CHECK"
  host_is_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
fi
host_pid=$!
# Long enough for a loaded two-core machine.
deadline=$((SECONDS + 60))
until host_is_up; do
  if [ $SECONDS -ge $deadline ] || ! kill -0 "$host_pid" 2>/dev/null; then
    kill -0 "$host_pid" 2>/dev/null && why="not within 60 s" || why="it ended"
    echo "FAIL: $host did not come up on $DISPLAY: no $host_signal ($why)"
    cat "$work/host.log"
    exit 1
  fi
  sleep 0.1
done

run=()
if [ "$desktop" = no-keyring ]; then
  # No service folders: nothing on this bus is started on demand, the
  # keyring included.
  cat >"$work/session.conf" <<'CONF'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
  run=(dbus-run-session --config-file="$work/session.conf" --)
fi

# The texts the test reads are the English ones.
unset LC_ALL LC_MESSAGES LANGUAGE
LANG=en_US.UTF-8 QT_QPA_PLATFORM=xcb "${run[@]}" "$program" --gtest_filter="$test_name"
