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
# Waits up to $1 seconds for the command after it to succeed. The limits are
# for a loaded two-core machine, where trayer alone can take half a minute.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ $SECONDS -ge $deadline ] && return 1
    sleep 0.1
  done
}
tree() { xwininfo -root -tree 2>/dev/null; }
# A tray takes icons once it owns this selection; Qt looks for its owner.
tray_is_up() { python3 "$(dirname "$0")/../x_selection_owner.py" _NET_SYSTEM_TRAY_S0 >/dev/null 2>&1; }
# The program's window embedded in the tray: a small one (the icon), not the 890 x 625 window.
icon_line() { tree | awk '/\("orlixvpn" "OrlixVPN"\)/ { split($0, a, ")  "); split(a[2], g, "[x+ ]"); if (g[1] <= 64 && g[2] <= 64) print }' | head -1; }
icon_is_up() { [ -n "$(icon_line)" ]; }
visible_windows() { xdotool search --onlyvisible --class orlixvpn 2>/dev/null | wc -l; }
menu_is_up() { [ "$(visible_windows)" -gt "$windows_before" ]; }
# The program's visible window that was not there before the right click.
menu_window() { comm -13 <(echo "$windows_listed") <(xdotool search --onlyvisible --class orlixvpn 2>/dev/null | sort) | head -1; }
app_ended() { ! kill -0 "$app_pid" 2>/dev/null; }

trayer --edge top --align right --widthtype request --height 32 >"$work/trayer.log" 2>&1 &
trayer_pid=$!
wait_for 60 tray_is_up || fail "trayer did not take the tray selection _NET_SYSTEM_TRAY_S0 on $DISPLAY within 60 s"

mkdir -p "$work/config" "$work/data" "$work/cache" "$work/runtime"
chmod 700 "$work/runtime"
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" \
  XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb \
  "$program" --engine=simulated >"$work/app.log" 2>&1 &
app_pid=$!

wait_for 60 icon_is_up || fail "no tray icon of the program was embedded in the tray within 60 s"
# The icon's absolute position is the last field: +X+Y.
position=$(icon_line | awk '{ print $NF }')
size=$(icon_line | sed -E 's/.*\)  ([0-9]+)x([0-9]+)\+.*/\1 \2/')
x=$(echo "$position" | cut -d+ -f2)
y=$(echo "$position" | cut -d+ -f3)
width=${size% *}
height=${size#* }
echo "tray icon at $x,$y ($width x $height)"

windows_before=$(visible_windows)
windows_listed=$(xdotool search --onlyvisible --class orlixvpn 2>/dev/null | sort)
xdotool mousemove $((x + width / 2)) $((y + height / 2)) click 3
wait_for 30 menu_is_up || fail "a right click on the icon showed no menu within 30 s"
menu=$(menu_window)
[ -n "$menu" ] || fail "the menu's window was not found"
eval "$(xdotool getwindowgeometry --shell "$menu")"
echo "menu shown at $X,$Y ($WIDTH x $HEIGHT)"
# The last line of the menu is "Quit": a click on it, by the pointer, which
# the shown menu takes at once (keys would wait for its keyboard grab).
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 10)) click 1
wait_for 60 app_ended || fail "the program did not end after Quit"
wait "$app_pid"
status=$?
app_pid=
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "PASS: the tray icon's menu quit the program"
