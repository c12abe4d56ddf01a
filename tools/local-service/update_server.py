"""Update-server additions of the local test service: releases built from real files.

Control endpoints (POST /_control/<what>, JSON body):
  release         add a release of a project, its files registered and described on the spot:
                  {"project": name, "version": "2.9.0" or "2.9.0-beta1", "changelog": text,
                   "authorization": "all", "warning": {"title", "text"} (optional),
                   "files": [{"path": file on disk, "type": "SoftwareUpdater", "part_size": n,
                              "id": optional, "bad_part_hash": part index (optional),
                              "bad_file_hash": true (optional), "no_hash": true (optional),
                              "announced_size": bytes (optional: the "size" given in place of
                              the file's real one, as a server whose description is wrong)}]}
                  answers the release as served, with the files' ids, sizes and hashes.
  clear_releases  forget the releases of a project {"project": name}, or of all without one.

Behaviour (queued with /_control/behave like the others):
  "drop"          the connection is closed without any answer.
  "trickle"       (file parts) the first "after" bytes of the body at once, then the rest one byte
                  each "interval" seconds (2 by default), as a server at the end of a very poor
                  line: the transfer never falls silent, and never ends in useful time. The
                  server closes the connection once the named "gate" ("trickle" by default) is
                  opened, or the service reset.

By default no project has a release, so a program started against the service finds itself
up to date.
"""

import os
import random
import time

# Ids differ from one start of the service to the next, as files of different releases do.
_next_file_id = [random.randint(10 ** 6, 10 ** 9)]


def _version_fields(text):
    main, _, suffix = str(text).partition("-")
    numbers = (main.split(".") + ["0", "0"])[:3]
    return {"major": int(numbers[0]), "minor": int(numbers[1]), "patch": int(numbers[2]), "suffix": suffix}


def _flip(hexdigest):
    return ("0" if hexdigest[0] != "0" else "1") + hexdigest[1:]


def build_release(server, payload, describe_file):
    attributes = _version_fields(payload.get("version", "1.0.0"))
    attributes["changelog"] = payload.get("changelog", "")
    attributes["authorization"] = payload.get("authorization", "all")
    if payload.get("warning"):
        attributes["warning"] = payload["warning"]
    files = []
    for spec in payload.get("files", []):
        file_id = spec.get("id")
        if file_id is None:
            _next_file_id[0] += 1
            file_id = _next_file_id[0]
        entry = {"id": file_id, "path": spec["path"], "name": "%d-%s" % (file_id, os.path.basename(spec["path"])),
                 "part_size": spec.get("part_size", 0)}
        server.files[str(file_id)] = entry
        described = describe_file(entry)
        if spec.get("bad_file_hash"):
            described["hash"] = _flip(described["hash"])
        bad_part = spec.get("bad_part_hash")
        if bad_part is not None and 0 <= bad_part < len(described["update_file_parts"]):
            part = described["update_file_parts"][bad_part]
            part["hash"] = _flip(part["hash"])
        if spec.get("announced_size") is not None:
            described["size"] = int(spec["announced_size"])
        if spec.get("no_hash"):
            described["hash"] = ""
            for part in described["update_file_parts"]:
                part["hash"] = ""
        described["update_file_type"] = [spec.get("type", "SoftwareUpdater")]
        files.append(described)
    attributes["update_files"] = files
    server.releases.setdefault(payload["project"], []).append(attributes)
    return attributes


def handle_control(handler, what, payload, describe_file):
    """Answers the update-server control endpoints; False for any other."""
    server = handler.server
    if what == "release":
        handler.send(200, build_release(server, payload, describe_file))
        return True
    if what == "clear_releases":
        if payload.get("project"):
            server.releases.pop(payload["project"], None)
        else:
            server.releases.clear()
        handler.send(200, {"ok": True})
        return True
    return False


def misbehave(handler, behaviour):
    """Acts out the update-server behaviours; False for any other."""
    if behaviour.get("action") == "drop":
        handler.close_connection = True
        try:
            import socket
            handler.connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        return True
    return False


def trickle(handler, source, remaining, behaviour):
    """Sends the rest of a file part from `source` one byte at a time, "interval" seconds apart,
    until it is all sent, the client goes, the gate opens or the service stops."""
    interval = float(behaviour.get("interval", 2))
    gate = handler.server.gate(behaviour.get("gate", "trickle"))
    try:
        while remaining > 0 and not handler.server.stopping.is_set():
            deadline = time.monotonic() + interval
            while time.monotonic() < deadline and not handler.server.stopping.is_set() and not gate.is_set():
                time.sleep(min(0.05, interval))
            if gate.is_set():
                break
            byte = source.read(1)
            if not byte:
                break
            handler.wfile.write(byte)
            handler.wfile.flush()
            remaining -= 1
    except (BrokenPipeError, ConnectionResetError):
        pass
    handler.close_connection = True
