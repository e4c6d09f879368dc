#!/bin/bash
# Runs one click-through test on its own X server with a tray host, as a
# person's desktop would have them:
#   under_xvfb.sh PATH/TO/e2e_tests TEST_NAME
# Exits 77 (skipped) where Xvfb, trayer or xdotool are not installed.
set -u

program=${1:?usage: under_xvfb.sh PATH/TO/e2e_tests TEST_NAME}
test_name=${2:?usage: under_xvfb.sh PATH/TO/e2e_tests TEST_NAME}

if [ -z "${ORLIX_E2E_DISPLAY:-}" ]; then
  for tool in Xvfb trayer xdotool xwininfo; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIP: $tool is not installed"
      exit 77
    fi
  done
  exec env ORLIX_E2E_DISPLAY=1 bash "$(dirname "$0")/../with_xvfb.sh" bash "$0" "$program" "$test_name"
fi

work=$(mktemp -d)
trayer_pid=
cleanup() {
  [ -n "$trayer_pid" ] && kill "$trayer_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The application looks for the tray when it starts: the tray comes first.
trayer --edge top --align right --widthtype request --height 32 >"$work/trayer.log" 2>&1 &
trayer_pid=$!
deadline=$((SECONDS + 30))
until xwininfo -root -tree 2>/dev/null | grep -q '("panel" "trayer")'; do
  if [ $SECONDS -ge $deadline ] || ! kill -0 "$trayer_pid" 2>/dev/null; then
    echo "FAIL: the tray host (trayer) did not come up on $DISPLAY"
    cat "$work/trayer.log"
    exit 1
  fi
  sleep 0.1
done

# The texts the test reads are the English ones.
unset LC_ALL LC_MESSAGES LANGUAGE
LANG=en_US.UTF-8 QT_QPA_PLATFORM=xcb "$program" --gtest_filter="$test_name"
