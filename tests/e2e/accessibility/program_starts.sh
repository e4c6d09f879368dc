#!/bin/bash
# Starts the built program again and again as a person starts it, with a
# screen reader's view of it (program_starts.py):
#   program_starts.sh BIN-DIR TEXTS-JSON KEYRING-WRAPPER
# The desktop is an X server of its own with a window manager (openbox), a
# session bus with an unlocked keyring (KEYRING-WRAPPER, scripts/with-keyring.sh)
# and the accessibility bus (at-spi-bus-launcher); the backend is the local
# development backend. Exits 77 (skipped) where one of them is not installed.
set -u

bin=${1:?usage: program_starts.sh BIN-DIR TEXTS-JSON KEYRING-WRAPPER}
texts=${2:?usage: program_starts.sh BIN-DIR TEXTS-JSON KEYRING-WRAPPER}
with_keyring=${3:?usage: program_starts.sh BIN-DIR TEXTS-JSON KEYRING-WRAPPER}
here=$(cd "$(dirname "$0")" && pwd)
launcher=/usr/libexec/at-spi-bus-launcher

if [ -z "${ORLIX_E2E_DESKTOP:-}" ]; then
  for tool in Xvfb openbox xdotool xprop dbus-run-session gnome-keyring-daemon; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIP: $tool is not installed"
      exit 77
    fi
  done
  if [ ! -x "$launcher" ] || ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
    echo "SKIP: the accessibility bus (at-spi2-core) or python3-pyatspi is not installed"
    exit 77
  fi
  exec env ORLIX_E2E_DESKTOP=1 bash "$here/../with_xvfb.sh" \
    dbus-run-session -- bash "$with_keyring" bash "$0" "$@"
fi

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

# Nothing of the developer's desktop settings is read or written.
export GSETTINGS_BACKEND=memory
HOME="$work" openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
"$launcher" --launch-immediately --a11y=1 >"$work/launcher.log" 2>&1 &
pids+=($!)
user=a11y@orlixvpn.invalid
password=a11y-password-1
"$bin/orlix-devbackend" --port 0 --user "$user" --password "$password" >"$work/backend.log" 2>&1 &
pids+=($!)

address=
deadline=$((SECONDS + 30))
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' &&
  xprop -root AT_SPI_BUS 2>/dev/null | grep -q unix: &&
  address=$(sed -n 's/^listening on \(http:\/\/127\.0\.0\.1:[0-9]*\)$/\1/p' "$work/backend.log") &&
  [ -n "$address" ]; do
  if [ $SECONDS -ge $deadline ]; then
    echo "FAIL: the desktop did not come up"
    cat "$work/openbox.log" "$work/launcher.log" "$work/backend.log"
    exit 1
  fi
  sleep 0.1
done

unset QT_LINUX_ACCESSIBILITY_ALWAYS_ON
/usr/bin/python3 "$here/program_starts.py" "$bin/orlixvpn" "$address" "$user" "$password" "$texts"
