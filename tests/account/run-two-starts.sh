#!/bin/sh
# Runs a window flow twice on one home, as a user starts the program twice: phase "first", then
# "second" (KY_E2E_PHASE), the home in KY_E2E_HOME. Each run has its own X display and its own
# keychain session.
#   run-two-starts.sh TEST_EXECUTABLE
set -eu
here=$(cd "$(dirname "$0")" && pwd)
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export KY_E2E_HOME="$home"
for phase in first second; do
    KY_E2E_PHASE=$phase "$here/../support/xvfb-run-safe" -s "-screen 0 1600x1000x24 -dpi 96" \
        "$here/run-with-keyring.sh" "$1"
done
