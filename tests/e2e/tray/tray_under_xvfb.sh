#!/bin/bash
# The program under Xvfb with a tray host (trayer): its icon is embedded in the
# tray, a right click opens the menu, and "Quit" from the menu ends the program.
#   tray_under_xvfb.sh PATH/TO/orlixvpn
# Exits 77 (skipped) where Xvfb, trayer or xdotool are not installed.
set -u

program=${1:?usage: tray_under_xvfb.sh PATH/TO/orlixvpn}

if [ -z "${ORLIX_TRAY_TEST_DISPLAY:-}" ]; then
  for tool in Xvfb trayer xdotool xwininfo; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIP: $tool is not installed"
      exit 77
    fi
  done
  exec env ORLIX_TRAY_TEST_DISPLAY=1 bash "$(dirname "$0")/../with_xvfb.sh" bash "$0" "$program"
fi

work=$(mktemp -d)
trayer_pid=
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$trayer_pid" ] && kill "$trayer_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  echo "--- program output:"
  tail -20 "$work/app.log" 2>/dev/null
  exit 1
}
# Waits up to $1 tenths of a second for the command after it to succeed.
wait_for() {
  local tenths=$1
  shift
  for _ in $(seq 1 "$tenths"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
tree() { xwininfo -root -tree 2>/dev/null; }
tray_is_up() { tree | grep -q '("panel" "trayer")'; }
# The program's window embedded in the tray: a small one (the icon), not the 890 x 625 window.
icon_line() { tree | awk '/\("orlixvpn" "OrlixVPN"\)/ { split($0, a, ")  "); split(a[2], g, "[x+ ]"); if (g[1] <= 64 && g[2] <= 64) print }' | head -1; }
icon_is_up() { [ -n "$(icon_line)" ]; }
visible_windows() { xdotool search --onlyvisible --class orlixvpn 2>/dev/null | wc -l; }
menu_is_up() { [ "$(visible_windows)" -gt "$windows_before" ]; }
app_ended() { ! kill -0 "$app_pid" 2>/dev/null; }

trayer --edge top --align right --widthtype request --height 32 >"$work/trayer.log" 2>&1 &
trayer_pid=$!
wait_for 100 tray_is_up || fail "trayer did not come up"

mkdir -p "$work/config" "$work/data" "$work/cache" "$work/runtime"
chmod 700 "$work/runtime"
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" \
  XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb \
  "$program" --engine=simulated >"$work/app.log" 2>&1 &
app_pid=$!

wait_for 300 icon_is_up || fail "no tray icon of the program was embedded in the tray"
# The icon's absolute position is the last field: +X+Y.
position=$(icon_line | awk '{ print $NF }')
size=$(icon_line | sed -E 's/.*\)  ([0-9]+)x([0-9]+)\+.*/\1 \2/')
x=$(echo "$position" | cut -d+ -f2)
y=$(echo "$position" | cut -d+ -f3)
width=${size% *}
height=${size#* }
echo "tray icon at $x,$y ($width x $height)"

windows_before=$(visible_windows)
xdotool mousemove $((x + width / 2)) $((y + height / 2)) click 3
wait_for 50 menu_is_up || fail "a right click on the icon showed no menu"
echo "menu shown"
# The last line of the menu is "Quit"; the menu takes the keyboard just after it shows.
sleep 0.5
xdotool key Up Return
wait_for 300 app_ended || fail "the program did not end after Quit"
wait "$app_pid"
status=$?
app_pid=
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "PASS: the tray icon's menu quit the program"
