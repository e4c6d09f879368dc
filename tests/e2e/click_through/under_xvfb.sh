#!/bin/bash
# Runs one click-through test on its own X server with a tray host, as a
# person's desktop would have them:
#   under_xvfb.sh PATH/TO/e2e_tests TEST_NAME
# Exits 77 (skipped) where Xvfb, trayer or xdotool are not installed.
set -u

program=${1:?usage: under_xvfb.sh PATH/TO/e2e_tests TEST_NAME}
test_name=${2:?usage: under_xvfb.sh PATH/TO/e2e_tests TEST_NAME}

if [ -z "${ORLIX_E2E_DISPLAY:-}" ]; then
  for tool in xvfb-run trayer xdotool xwininfo; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIP: $tool is not installed"
      exit 77
    fi
  done
  exec env ORLIX_E2E_DISPLAY=1 xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "$program" "$test_name"
fi

trayer_pid=
cleanup() { [ -n "$trayer_pid" ] && kill "$trayer_pid" 2>/dev/null; }
trap cleanup EXIT

trayer --edge top --align right --widthtype request --height 32 >/dev/null 2>&1 &
trayer_pid=$!
for _ in $(seq 1 100); do
  xwininfo -root -tree 2>/dev/null | grep -q '("panel" "trayer")' && break
  sleep 0.1
done

# The texts the test reads are the English ones.
unset LC_ALL LC_MESSAGES LANGUAGE
LANG=en_US.UTF-8 QT_QPA_PLATFORM=xcb "$program" --gtest_filter="$test_name"
