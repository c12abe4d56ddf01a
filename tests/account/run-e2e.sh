#!/bin/sh
# The account's end-to-end flow: the local service on a free port with a store of its own, then
# five starts of the program in one keychain session (see run-with-keyring.sh): the first start,
# the start after its logout, a restart, a start declining a newer release, and a start with the
# service stopped.
set -eu
driver=$1
source_dir=$2
out=$3
data=$(mktemp -d)
trap 'kill "$service" 2>/dev/null || true; rm -rf "$data"' EXIT
/usr/bin/python3 "$source_dir/tools/local-service/local_service.py" --port 0 --data-dir "$data" --port-file "$data/port" >/dev/null &
service=$!
i=0
while [ ! -s "$data/port" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
if [ ! -s "$data/port" ]; then
    echo "the local service did not start" >&2
    exit 1
fi
export KY_LOCAL_SERVICE_URL="http://127.0.0.1:$(cat "$data/port")/"
mkdir -p "$out"
"$driver" first "$out"
"$driver" logged-out "$out"
"$driver" restart "$out"
# A newer release of the program, declined at the next start.
printf 'installer' >"$data/installer.deb"
curl -fsS -o /dev/null -X POST -H 'Content-Type: application/json' \
    -d "{\"project\": \"di-zorurev\", \"version\": \"2.9.0\", \"files\": [{\"path\": \"$data/installer.deb\", \"type\": \"SoftwareUpdater\"}]}" \
    "${KY_LOCAL_SERVICE_URL}_control/release"
"$driver" update-no "$out"
kill "$service"
wait "$service" 2>/dev/null || true
"$driver" offline "$out"
