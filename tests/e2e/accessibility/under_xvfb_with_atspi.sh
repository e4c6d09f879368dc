#!/bin/bash
# Runs one click-through test with the desktop's accessibility bus on, as a
# screen reader's user has it:
#   under_xvfb_with_atspi.sh PATH/TO/e2e_tests TEST_NAME
# Exits 77 (skipped) where the bus (at-spi2-core) or its Python reader
# (python3-pyatspi) is not installed; the X server and the rest are
# under_xvfb.sh's.
set -u

if [ ! -x /usr/libexec/at-spi-bus-launcher ] || ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
  echo "SKIP: the accessibility bus (at-spi2-core) or python3-pyatspi is not installed"
  exit 77
fi
# Qt publishes its tree only when asked or when this says so.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export ORLIX_E2E_TREE_READER="$(dirname "$0")/read_tree.py"
# The bus is found through the session bus; a run without one gets its own.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  exec dbus-run-session -- bash "$(dirname "$0")/../click_through/under_xvfb.sh" "$@"
fi
exec bash "$(dirname "$0")/../click_through/under_xvfb.sh" "$@"
