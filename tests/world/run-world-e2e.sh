#!/bin/sh
# Runs the games world's flow twice on one home: "online" against the local test service, then
# "offline", the program started again with no service. Each run has its own display and its
# own keychain session.
#   run-world-e2e.sh TEST_EXECUTABLE
set -eu
here=$(cd "$(dirname "$0")" && pwd)
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export KY_WORLD_E2E_HOME="$home"
for phase in online offline; do
    KY_WORLD_E2E_PHASE=$phase "$here/../support/xvfb-run-safe" -s "-screen 0 1600x1000x24 -dpi 96" \
        "$here/../account/run-with-keyring.sh" "$1"
done
