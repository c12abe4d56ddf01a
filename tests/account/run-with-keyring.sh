#!/bin/sh
# Runs a test with a Secret Service keychain of its own: a private home, a private D-Bus session
# and gnome-keyring's secrets component unlocked with an empty password.
set -eu
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# Not exec'd: the shell must outlive the session to remove the private home.
dbus-run-session -- sh -c 'printf ky-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null; exec "$@"' sh "$@"
