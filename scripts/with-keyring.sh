#!/usr/bin/env bash
# Runs a command with an unlocked login keyring of its own on the current
# session bus (start it under dbus-run-session). The keyring's files live in a
# temporary folder that is removed afterwards.
set -euo pipefail

data_home="$(mktemp -d)"
trap 'rm -rf "$data_home"' EXIT
export XDG_DATA_HOME="$data_home"

if command -v gnome-keyring-daemon >/dev/null && [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  eval "$(printf 'orlix-test-keyring' | gnome-keyring-daemon --unlock --components=secrets)"
  export GNOME_KEYRING_CONTROL
else
  echo "with-keyring: no session bus or no gnome-keyring-daemon; the keychain test will be skipped" >&2
fi

"$@"
