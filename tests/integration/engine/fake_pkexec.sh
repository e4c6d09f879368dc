#!/bin/sh
# Stands in for pkexec in the tests: writes down what it was asked to run and
# answers as FAKE_PKEXEC_SCENARIO says, with pkexec's own exit codes.
# Arguments: --disable-internal-agent setcap CAPABILITIES BINARY.
if [ -n "$FAKE_PKEXEC_RECORD" ]; then
    printf '%s\n' "$@" > "$FAKE_PKEXEC_RECORD"
fi
[ "$1" = "--disable-internal-agent" ] || { echo "pkexec would fall back to its text agent" >&2; exit 1; }
shift
case "$FAKE_PKEXEC_SCENARIO" in
granted)
    : > "$3.granted"
    exit 0
    ;;
refused)
    echo "Error executing command as another user: Not authorized" >&2
    exit 127
    ;;
no-agent)
    echo "Error executing command as another user: No authentication agent found." >&2
    exit 127
    ;;
*)
    exit 126 # the user dismissed the prompt
    ;;
esac
