#!/usr/bin/python3
"""Local stand-in for the web service and the update server, for tests and --local runs.

Listens on 127.0.0.1 only, on port 8787 unless told otherwise (the address "--local" runs use by
default; KY_LOCAL_SERVICE_URL points the program elsewhere). Start with --port 0 to get a free
port; the chosen port is printed as
"PORT <n>" on the first line of stdout and, with --port-file, written to that file.

It plays the server side of both protocols: the OAuth password grant, the JSON:API operations of
the web service, the versions query, the "projects" list and the ranged file parts. Accounts and
data live in a small JSON store (--data-dir). Every request received is recorded so that tests
can read back exactly what the program sent (GET /_control/requests).

Tests steer it through the control endpoints under /_control/ (POST with a JSON body):
  reset               forget recorded requests and queued behaviours
  user                create an account {name, email, password, ...profile fields}; people's
                      accounts are numbered from 2, id 1 being velto's own (official content);
                      with {"avatar": {"name": "me.png", "base64": "..."}} a picture served at
                      /avatars/<id>/<name> as the account's avatar
  behave              queue a misbehaviour for the next request(s) on a path:
                      {"path": "api/getProfile", "times": 1, "action": ..., ...}
                      actions: "status" (status, body, headers, reason; the answer to a HEAD
                      announces the Content-Length among its headers, if any), "redirect" (status,
                      location or none), "cut" (after bytes), "stall" (seconds, after bytes),
                      "trickle" (after bytes, then one byte each "interval" seconds),
                      "ratelimit" (retry_after, body, omit), "corrupt" (flip one byte),
                      "delay" (seconds, then the normal answer), "hold" (the normal answer once
                      the named "gate" is opened, or after "seconds", 120 by default), "flood"
                      (a 200 answer of "bytes" bytes of JSON, without end when 0, made as it
                      is sent; its length announced when "announce"; the bytes sent before
                      the client closed are recorded as the request's "sent"); with "wait",
                      any action comes after that many seconds; with
                      "range", only a request whose Range header is exactly that value takes it
  open_gate           lets the requests held at {"gate": name} go on, and any later one at once
  releases            set the versions reply of a project {"project": name, "releases": [...]}
  file                register a downloadable file {"id", "path", "name", "accept_ranges",
                      "disposition", "part_size"}; answers its size, SHA-256 and part hashes
  projects            set the "projects" reply of a project type
                      {"project_type": "kysound", "document": {"data": [...]}}
  world               set the getWorldData reply (any JSON)
  tutorials           set the tutorials reply (any JSON)

With --demo it starts as scripts/run shows it to a new user: the account "demo" (password
"demo-password") with a picture, and the drawn world of world_scenery.py in place of the bare one.
"""

import argparse
import base64
import hashlib
import json
import os
import secrets
import signal
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlsplit, parse_qsl

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import update_server  # noqa: E402 - releases built from real files, the "drop" behaviour
import world_service  # noqa: E402 - the games world data, assets and progress
import community_site  # noqa: E402 - stand-in community site and video player pages
import world_scenery  # noqa: E402 - a drawn games world for window flows and screenshots

DEFAULT_CLIENT_ID = "2"
# The local service's own client secret; the program's "--local" setting defaults to the same.
DEFAULT_CLIENT_SECRET = "Pn7Rv2Kx9Lq4Wt6Zm1Hc8Fb3Yd5Gs0Ja7Ue2Xo9N"

PROFILE_FIELDS = [
    "lastname", "firstname", "email", "phone_number", "birthday_year", "country", "region", "zip",
    "facebookId", "instagramId", "youtubeId", "snapchatId", "twitterId", "linkedInId",
    "music_level", "aspiration", "seller", "specs", "ads", "want_to_meet",
]

AUTHENTICATED = {
    "api/getProfile", "api/setProfile", "api/password/setNewPassword", "api/setWorldUserData",
    "api/setDissociationScheduled", "api/setKyZidur", "api/setKyZidurMemoryMapping",
    "api/sendFacebookInvitation", "api/getWorldData",
}


STATUS_TITLES = {400: "Bad Request", 401: "Unauthorized", 403: "Forbidden", 404: "Not Found",
                 409: "Conflict", 422: "Unprocessable Entity", 429: "Too Many Requests"}


def error_doc(text, status=422, code="invalid"):
    """A JSON:API error document in the service's shape: every member present."""
    status = int(status)
    return {"errors": [{"id": 1, "status": status, "code": code,
                        "title": STATUS_TITLES.get(status, "Error"), "detail": text}]}


def parse_multipart(content_type, body):
    """Returns the parts in order: name, filename, content_type, headers, value (text or base64)."""
    boundary = None
    for piece in content_type.split(";"):
        piece = piece.strip()
        if piece.lower().startswith("boundary="):
            boundary = piece[len("boundary="):].strip('"')
    if not boundary:
        return None
    delimiter = b"--" + boundary.encode("latin-1")
    parts = []
    chunks = body.split(delimiter)
    for chunk in chunks[1:]:
        if chunk.startswith(b"--"):
            break
        if chunk.startswith(b"\r\n"):
            chunk = chunk[2:]
        if chunk.endswith(b"\r\n"):
            chunk = chunk[:-2]
        head, sep, value = chunk.partition(b"\r\n\r\n")
        if not sep:
            return None
        headers = []
        name = filename = ctype = None
        for line in head.decode("utf-8", "replace").split("\r\n"):
            key, _, val = line.partition(":")
            headers.append([key.strip(), val.strip()])
            if key.strip().lower() == "content-disposition":
                for param in val.split(";"):
                    param = param.strip()
                    if param.startswith("name="):
                        name = param[5:].strip('"')
                    elif param.startswith("filename="):
                        filename = param[9:].strip('"')
            elif key.strip().lower() == "content-type":
                ctype = val.strip()
        try:
            text = value.decode("utf-8")
            part = {"name": name, "filename": filename, "content_type": ctype, "headers": headers,
                    "value": text}
        except UnicodeDecodeError:
            part = {"name": name, "filename": filename, "content_type": ctype, "headers": headers,
                    "value_base64": base64.b64encode(value).decode("ascii")}
        part["size"] = len(value)
        parts.append(part)
    return parts


def describe_file(entry):
    """SHA-256 of a served file and, with "part_size", of each byte range of it: what a versions
    reply lists as "hash" and "update_file_parts"."""
    whole = hashlib.sha256()
    parts = []
    part_size = int(entry.get("part_size") or 0)
    size = os.path.getsize(entry["path"])
    with open(entry["path"], "rb") as f:
        first = 0
        while first < size:
            length = part_size if part_size > 0 else size
            data = f.read(min(length, size - first))
            whole.update(data)
            if part_size > 0:
                parts.append({"size": len(data), "min_range": first, "max_range": first + len(data) - 1,
                              "hash": hashlib.sha256(data).hexdigest()})
            first += len(data)
    return {"id": entry["id"], "size": size, "hash": whole.hexdigest(), "update_file_parts": parts}


# User id 1 marks official velto content in the program: velto's own account holds it.
VELTO_ID = 1
FIRST_PERSON_ID = 2


class Store:
    """Accounts and data, kept in one JSON file written by write-then-rename."""

    def __init__(self, data_dir):
        self.lock = threading.RLock()
        self.path = os.path.join(data_dir, "store.json") if data_dir else None
        self.data = {"users": {}, "tokens": {}, "devices": {}, "next_id": FIRST_PERSON_ID}
        if self.path and os.path.exists(self.path):
            with open(self.path, encoding="utf-8") as f:
                self.data = json.load(f)
        with self.lock:
            self.keep_velto_account()

    def keep_velto_account(self):
        """Id 1 is velto's own account: the official ze-vorods and va-rezes it publishes are
        its content, and nobody logs in to it. People's accounts are numbered from 2; a store
        written before gave id 1 to its first person, who moves to a free id."""
        users = self.data["users"]
        velto = users.get(str(VELTO_ID))
        if velto is not None and velto.get("official"):
            return
        free = max([FIRST_PERSON_ID - 1, self.data.get("next_id", 1) - 1] + [int(k) for k in users]) + 1
        if velto is not None:
            velto["id"] = free
            users[str(free)] = velto
            for token, uid in self.data["tokens"].items():
                if uid == VELTO_ID:
                    self.data["tokens"][token] = free
            for device in self.data["devices"].values():
                if device.get("user") == VELTO_ID:
                    device["user"] = free
            free += 1
        users[str(VELTO_ID)] = {"id": VELTO_ID, "guid": secrets.token_hex(16), "name": "velto",
                                "email": "contact@velto.invalid", "salt": "", "password": "",
                                "role": 1, "profile": {}, "world": None, "avatar": None,
                                "official": True}
        self.data["next_id"] = free
        self.save()

    def save(self):
        if not self.path:
            return
        tmp = self.path + ".tmp"
        with open(tmp, "w", encoding="utf-8") as f:
            json.dump(self.data, f)
            f.flush()
            os.fsync(f.fileno())
        os.replace(tmp, self.path)

    @staticmethod
    def hash_password(password, salt):
        return hashlib.pbkdf2_hmac("sha256", password.encode(), salt.encode(), 1000).hex()

    def add_user(self, fields):
        with self.lock:
            for user in self.data["users"].values():
                if user["name"] == fields.get("name") or user["email"] == fields.get("email"):
                    return None
            uid = self.data["next_id"]
            self.data["next_id"] += 1
            salt = secrets.token_hex(8)
            user = {"id": uid, "guid": secrets.token_hex(16), "name": fields.get("name", ""),
                    "email": fields.get("email", ""), "salt": salt,
                    "password": self.hash_password(fields.get("password", ""), salt),
                    "role": fields.get("role", 1), "profile": {}, "world": None, "avatar": None}
            for key in PROFILE_FIELDS:
                if key in fields and key != "email":
                    user["profile"][key] = fields[key]
            self.data["users"][str(uid)] = user
            self.save()
            return user

    def find_login(self, username, password):
        with self.lock:
            for user in self.data["users"].values():
                if user.get("official"):
                    continue
                if username in (user["name"], user["email"]):
                    if self.hash_password(password, user["salt"]) == user["password"]:
                        return user
            return None

    def new_token(self, user):
        with self.lock:
            token = secrets.token_hex(20)
            self.data["tokens"][token] = user["id"]
            self.save()
            return token

    def user_for_token(self, token):
        with self.lock:
            uid = self.data["tokens"].get(token)
            return self.data["users"].get(str(uid)) if uid is not None else None


def default_tutorials():
    """The tutorials reply a new service gives: a few top videos and two tutorial types, each
    video in English and French; the ids play in the service's own player ("embed/<id>")."""
    def video(en, fr, video_id, start=None):
        pair = {"en": {"name": en, "video_id": video_id}, "fr": {"name": fr, "video_id": video_id + "-fr"}}
        if start is not None:
            pair["en"]["start"] = pair["fr"]["start"] = start
        return pair

    def category(en, fr, video_id, tutorials=()):
        entry = video(en, fr, video_id)
        entry["tutorials"] = list(tutorials)
        return entry

    return {
        "topVideos": [video("Welcome to di-zorurev", "Bienvenue dans di-zorurev", "welcome"),
                      video("Your first ze-vorod", "Votre premier ze-vorod", "first-sound", 12),
                      video("Playing a va-reze", "Jouer un va-reze", "first-game")],
        "tutorials": [
            {"en": "Beginner", "fr": "Débutant", "sections": [
                {"en": "Getting started", "fr": "Premiers pas", "categories": [
                    category("Connecting", "Brancher", "connecting",
                             [video("USB cable", "Câble USB", "usb-cable", 3),
                              video("Turning on", "Allumer", "turning-on")]),
                    category("Overview", "Présentation", "overview")]},
                {"en": "The library", "fr": "La bibliothèque", "categories": [
                    category("Lists", "Listes", "lists", [video("Your own lists", "Vos listes", "own-lists")])]}]},
            {"en": "Advanced", "fr": "Avancé", "sections": [
                {"en": "Sound design", "fr": "Création sonore", "categories": [
                    category("Samples", "Échantillons", "samples",
                             [video("Mapping samples", "Placer les échantillons", "mapping")]),
                    category("Envelopes", "Enveloppes", "envelopes")]}]}],
    }


AVATAR_PREFIX = "avatars/"
AVATAR_TYPES = {".png": "image/png", ".jpg": "image/jpeg", ".jpeg": "image/jpeg", ".gif": "image/gif"}


def store_avatar(server, user, name, data):
    """Keeps an account's picture in the store and gives the account its address on this
    service (host and port), where GET serves it."""
    name = name.replace("/", "_") or "avatar.png"
    kind = AVATAR_TYPES.get(os.path.splitext(name)[1].lower(), "application/octet-stream")
    server.store.data.setdefault("avatars", {})[str(user["id"])] = {
        "name": name, "type": kind, "base64": base64.b64encode(data).decode("ascii")}
    user["avatar"] = "http://127.0.0.1:%d/%s%d/%s" % (server.server_address[1], AVATAR_PREFIX, user["id"], name)


DEMO_ACCOUNT = {"name": "demo", "email": "demo@localhost", "password": "demo-password"}


def demo_face():
    """The demo account's picture: an orange disc on a pale background."""
    return world_service.png_bytes(
        96, 96, lambda x, y: (232, 78, 31) if (x - 48) ** 2 + (y - 48) ** 2 < 1600 else (209, 237, 235))


def seed_demo(server):
    """The demo account (kept in the store across starts) and the drawn world. The picture is
    stored again at each start, so that its address carries this start's port."""
    store = server.store
    user = store.add_user(DEMO_ACCOUNT)
    if user is None:
        user = next(u for u in store.data["users"].values() if u["name"] == DEMO_ACCOUNT["name"])
    store_avatar(server, user, "demo.png", demo_face())
    store.save()
    world_scenery.install(server)


ROLE_TEXTS = {0: "all", 1: "all", 2: "earlyaccess", 3: "beta", 4: "temp", 5: "test", 6: "dev"}


def device_resource(device):
    return {"type": "kyzidurs", "id": device["id"],
            "attributes": {"serial_number": device.get("serial_number", ""),
                           "name": device.get("name", ""),
                           "dissociation_scheduled": bool(device.get("dissociation_scheduled")),
                           "firmware_version": device.get("version", ""),
                           "soundbank_version": device.get("soundbank_version", "")}}


def user_resource(store, user):
    """A "users" resource with the account's instruments related (and included)."""
    attributes = {"name": user["name"], "email": user["email"],
                  "created_at": user.get("created_at", "2026-01-01 10:00:00"),
                  "authorization": ROLE_TEXTS.get(user.get("role", 1), "all")}
    attributes.update(user["profile"])
    if user.get("avatar"):
        attributes["avatar"] = user["avatar"]
    world = user.get("world")
    if world is not None:
        attributes["world_data"] = world
    devices = [d for d in store.data["devices"].values() if d.get("user") == user["id"]]
    resource = {"type": "users", "id": user["id"], "attributes": attributes,
                "relationships": {"di-raduds": {"data": [{"type": "kyzidurs", "id": d["id"]}
                                                         for d in devices]}}}
    return resource, [device_resource(d) for d in devices]


def user_document(store, user):
    resource, included = user_resource(store, user)
    document = {"data": [resource]}
    if included:
        document["included"] = included
    return document


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "LocalService/1.0"

    def log_message(self, fmt, *args):  # noqa: N802 - quiet unless asked
        if self.server.verbose:
            sys.stderr.write("local-service: " + (fmt % args) + "\n")

    # ---- plumbing -------------------------------------------------------------------------

    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def send(self, status, body=b"", headers=None, reason=None, content_type="application/json"):
        if isinstance(body, (dict, list)):
            body = json.dumps(body).encode()
        elif isinstance(body, str):
            body = body.encode()
        self.send_response(status, reason)
        if body and content_type:
            self.send_header("Content-Type", content_type)
        for key, value in (headers or []):
            self.send_header(key, value)
        # The answer to a HEAD may announce the length a GET would have: the one it was given.
        announced = self.command == "HEAD" and any(k.lower() == "content-length" for k, _ in (headers or []))
        if not announced:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD" and body:
            self.wfile.write(body)

    def record(self, path, query, body):
        entry = {"method": self.command, "path": path, "query": query,
                 "headers": [[k, v] for k, v in self.headers.items()],
                 "body_size": len(body), "port": self.server.server_address[1],
                 "client_port": self.client_address[1]}
        ctype = self.headers.get("Content-Type", "")
        if ctype.startswith("multipart/form-data"):
            entry["content_type"] = ctype
            entry["parts"] = parse_multipart(ctype, body)
        elif body:
            entry["body"] = body.decode("utf-8", "replace")
        with self.server.lock:
            self.server.requests.append(entry)
        return entry

    def take_behaviour(self, path):
        with self.server.lock:
            for i, behaviour in enumerate(self.server.behaviours):
                method = behaviour.get("method")
                wanted_range = behaviour.get("range")
                if wanted_range is not None and wanted_range != self.headers.get("Range"):
                    continue
                if behaviour["path"] == path and (method is None or method == self.command):
                    behaviour["times"] = behaviour.get("times", 1) - 1
                    if behaviour["times"] <= 0:
                        del self.server.behaviours[i]
                    return behaviour
        return None

    def bearer_user(self):
        auth = self.headers.get("Authorization", "")
        if not auth.startswith("Bearer "):
            return None
        return self.server.store.user_for_token(auth[len("Bearer "):])

    # ---- entry points ---------------------------------------------------------------------

    def do_GET(self):  # noqa: N802
        self.dispatch()

    def do_POST(self):  # noqa: N802
        self.dispatch()

    def do_HEAD(self):  # noqa: N802
        self.dispatch()

    def dispatch(self):
        split = urlsplit(self.path)
        path = split.path.lstrip("/")
        query = split.query
        body = self.read_body()
        if path.startswith("_control/"):
            self.control(path[len("_control/"):], body)
            return
        self.recorded = self.record(path, query, body)
        behaviour = self.take_behaviour(path)
        if behaviour and self.misbehave(behaviour, path, query):
            return
        try:
            self.route(path, query, body, behaviour)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def misbehave(self, behaviour, path, query):
        """Acts out a queued behaviour; returns False when the normal answer must follow."""
        action = behaviour.get("action")
        if behaviour.get("wait"):
            self.stall(behaviour["wait"])
        if update_server.misbehave(self, behaviour):
            return True
        if action == "status":
            self.send(behaviour.get("status", 500), behaviour.get("body", ""),
                      behaviour.get("headers"), behaviour.get("reason"),
                      behaviour.get("content_type", "application/json"))
            return True
        if action == "redirect":
            headers = []
            location = behaviour.get("location")
            if location is not None:
                headers.append(("Location", location))
            self.send(behaviour.get("status", 302), b"", headers)
            return True
        if action == "ratelimit":
            headers = [("X-RateLimit-Limit", "60"), ("X-RateLimit-Remaining", "0"),
                       ("Retry-After", str(behaviour.get("retry_after", 1)))]
            omit = behaviour.get("omit")
            headers = [h for h in headers if h[0] != omit]
            self.send(429, behaviour.get("body", error_doc("Too Many Attempts.", 429, "rate_limited")),
                      headers, "Too Many Requests")
            return True
        if action == "delay":
            self.stall(behaviour.get("seconds", 1))
            return False
        if action == "flood":
            self.flood(behaviour.get("bytes", 0), behaviour.get("announce", False))
            return True
        if action == "hold":
            gate = self.server.gate(behaviour.get("gate", path))
            deadline = time.monotonic() + behaviour.get("seconds", 120)
            while time.monotonic() < deadline and not self.server.stopping.is_set():
                if gate.wait(0.05):
                    break
            return False
        if action == "stall" and behaviour.get("before_headers", True):
            self.stall(behaviour.get("seconds", 30))
            self.close_connection = True
            return True
        return False  # cut, stall after headers and corrupt shape the normal answer

    def flood(self, total, announce):
        """Streams a JSON answer of total bytes (endless when 0) without ever holding it."""
        head = b'{"data": ['
        item = b'{"id": 1, "type": "flood"},' * 2000
        tail = b'{"id": 1, "type": "flood"}]}'
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        if announce and total:
            self.send_header("Content-Length", str(total))
        self.send_header("Connection", "close")
        self.end_headers()
        self.close_connection = True
        sent = 0
        try:
            self.wfile.write(head)
            sent += len(head)
            while not self.server.stopping.is_set():
                if total and sent + len(item) + len(tail) > total:
                    rest = b" " * max(0, total - sent - len(tail)) + tail
                    self.wfile.write(rest)
                    sent += len(rest)
                    break
                self.wfile.write(item)
                sent += len(item)
        except (BrokenPipeError, ConnectionResetError):
            pass
        with self.server.lock:
            self.recorded["sent"] = sent

    def stall(self, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline and not self.server.stopping.is_set():
            time.sleep(0.05)

    # ---- control --------------------------------------------------------------------------

    def control(self, what, body):
        server = self.server
        payload = json.loads(body) if body else {}
        with server.lock:
            if update_server.handle_control(self, what, payload, describe_file):
                return
            if what == "requests":
                self.send(200, server.requests)
                return
            if what == "reset":
                server.requests.clear()
                server.behaviours.clear()
                for gate in server.gates.values():
                    gate.set()
                server.gates.clear()
            elif what == "behave":
                server.behaviours.append(payload)
            elif what == "open_gate":
                server.gate(payload["gate"]).set()
            elif what == "releases":
                server.releases[payload["project"]] = payload["releases"]
            elif what == "file":
                server.files[str(payload["id"])] = payload
                self.send(200, describe_file(payload))
                return
            elif what == "projects":
                server.projects[payload.get("project_type", "")] = payload.get("document", {"data": []})
            elif what == "world":
                server.world = payload
            elif what == "tutorials":
                server.tutorials = payload
            elif what == "user":
                user = server.store.add_user(payload)
                if user is None:
                    self.send(409, error_doc("exists"))
                    return
                avatar = payload.get("avatar")
                if avatar:
                    store_avatar(server, user, avatar.get("name", "avatar.png"), base64.b64decode(avatar["base64"]))
                    server.store.save()
                self.send(200, {"id": user["id"], "guid": user["guid"]})
                return
            elif what == "token":
                user = server.store.find_login(payload.get("username", ""), payload.get("password", ""))
                self.send(200 if user else 404, {"token": server.store.new_token(user)} if user else {})
                return
            elif world_service.control(self, what, payload):
                return
            elif community_site.control(self, what, payload):
                return
            elif world_scenery.control(self, what, payload):
                return
            else:
                self.send(404, error_doc("unknown control"))
                return
        self.send(200, {"ok": True})

    # ---- the services ---------------------------------------------------------------------

    def route(self, path, query, body, behaviour):
        store = self.server.store
        if path.startswith("api/file/filepart/"):
            self.file_part(path[len("api/file/filepart/"):], behaviour)
            return
        if world_service.route(self, path):
            return
        if self.serve_avatar(path):
            return
        if community_site.route(self, path, self.server.community_files, self.server.stopping, body):
            return
        user = None
        if path in AUTHENTICATED:
            user = self.bearer_user()
            if user is None:
                self.send(401, error_doc("Unauthenticated.", "401"), reason="Unauthorized")
                return
        fields = {}
        parts = []
        if self.command == "POST":
            ctype = self.headers.get("Content-Type", "")
            if not ctype.startswith("multipart/form-data"):
                self.send(400, error_doc("multipart/form-data expected", "400"))
                return
            parts = parse_multipart(ctype, body)
            if parts is None:
                self.send(400, error_doc("malformed form", "400"))
                return
            for part in parts:
                fields[part["name"]] = part.get("value", "")
        handler = {
            ("POST", "api/oauth/token"): self.oauth_token,
            ("POST", "api/register"): self.register,
            ("POST", "api/password/forgotPassword"): self.forgot_password,
            ("POST", "api/password/setNewPassword"): self.set_new_password,
            ("GET", "api/getProfile"): self.get_profile,
            ("POST", "api/setProfile"): self.set_profile,
            ("POST", "api/setWorldUserData"): self.set_world_user_data,
            ("POST", "api/setDissociationScheduled"): self.set_dissociation,
            ("POST", "api/setKyZidur"): self.set_kyzidur,
            ("POST", "api/setKyZidurMemoryMapping"): self.set_memory_mapping,
            ("POST", "api/sendFacebookInvitation"): self.send_invitation,
            ("GET", "api/tutorials"): self.get_tutorials,
            ("GET", "api/getWorldData"): self.get_world_data,
            ("GET", "api/json/versions"): self.versions,
            ("GET", "api/projects"): self.list_projects,
        }.get((self.command, path))
        if handler is None:
            self.send(404, error_doc("Not found", "404"), reason="Not Found")
            return
        with store.lock:
            handler(user=user, fields=fields, parts=parts, query=query)

    def oauth_token(self, fields, **_):
        server = self.server
        if (fields.get("grant_type") != "password" or fields.get("client_id") != server.client_id
                or fields.get("client_secret") != server.client_secret):
            self.send(401, error_doc("Client authentication failed", "401"), reason="Unauthorized")
            return
        user = server.store.find_login(fields.get("username", ""), fields.get("password", ""))
        if user is None:
            self.send(401, error_doc("The user credentials were incorrect.", "401"),
                      reason="Unauthorized")
            return
        self.send(200, {"token_type": "Bearer", "expires_in": 31536000,
                        "access_token": server.store.new_token(user),
                        "refresh_token": secrets.token_hex(20)})

    def register(self, fields, parts, **_):
        for key in ("name", "email", "password", "password_confirmation"):
            if not fields.get(key):
                self.send(422, error_doc("The %s field is required." % key))
                return
        if fields["password"] != fields["password_confirmation"]:
            self.send(422, error_doc("The password confirmation does not match."))
            return
        user = self.server.store.add_user(fields)
        if user is None:
            self.send(422, error_doc("The name or email has already been taken."))
            return
        self.store_avatar(user, parts)
        self.server.store.save()
        self.send(201, user_document(self.server.store, user))

    def store_avatar(self, user, parts):
        for part in parts:
            if part["name"] == "avatar" and part.get("filename"):
                data = (base64.b64decode(part["value_base64"]) if "value_base64" in part
                        else part.get("value", "").encode("utf-8"))
                store_avatar(self.server, user, os.path.basename(part["filename"]), data)

    def serve_avatar(self, path):
        """GET avatars/<account id>/<name>: the picture the account sent, as it was sent."""
        if self.command != "GET" or not path.startswith(AVATAR_PREFIX):
            return False
        uid, _, name = path[len(AVATAR_PREFIX):].partition("/")
        stored = self.server.store.data.get("avatars", {}).get(uid)
        if not stored or stored["name"] != name:
            self.send(404, error_doc("Not found", "404"), reason="Not Found")
            return True
        self.send(200, base64.b64decode(stored["base64"]), content_type=stored["type"])
        return True

    def forgot_password(self, fields, **_):
        for user in self.server.store.data["users"].values():
            if user["email"] == fields.get("email"):
                self.send(200, {"data": []})
                return
        self.send(422, error_doc("We can't find a user with that e-mail address."))

    def set_new_password(self, user, fields, **_):
        store = self.server.store
        if store.hash_password(fields.get("old_password", ""), user["salt"]) != user["password"]:
            self.send(422, error_doc("The current password is incorrect."))
            return
        if not fields.get("new_password") or fields.get("new_password") != fields.get(
                "new_password_confirmation"):
            self.send(422, error_doc("The new password confirmation does not match."))
            return
        user["password"] = store.hash_password(fields["new_password"], user["salt"])
        store.save()
        self.send(204)

    def get_profile(self, user, **_):
        self.send(200, user_document(self.server.store, user))

    def set_profile(self, user, fields, parts, **_):
        # A request may only name the token's own account.
        if fields.get("id") not in (str(user["id"]), user["guid"]):
            self.send(403, error_doc("You may only change your own profile.", "403"),
                      reason="Forbidden")
            return
        for key in PROFILE_FIELDS:
            if key in fields:
                if key == "email":
                    user["email"] = fields[key]
                else:
                    user["profile"][key] = fields[key]
        self.store_avatar(user, parts)
        self.server.store.save()
        self.send(200, user_document(self.server.store, user))

    def set_world_user_data(self, user, fields, **_):
        try:
            finished = json.loads(fields.get("finished_games", "[]"))
            unlocked = json.loads(fields.get("unlocked_games", "[]"))
        except ValueError:
            self.send(422, error_doc("Invalid games data."))
            return
        if not isinstance(finished, list) or not isinstance(unlocked, list):
            self.send(422, error_doc("Invalid games data."))
            return
        user["world"] = {"finished_games": finished, "unlocked_games": unlocked}
        self.server.store.save()
        self.send(200, user_document(self.server.store, user))

    def own_device(self, user, serial):
        device = self.server.store.data["devices"].get(serial)
        return device if device and device.get("user") == user["id"] else None

    def set_dissociation(self, user, fields, **_):
        device = self.own_device(user, fields.get("serial_number", ""))
        if device is None:
            self.send(422, error_doc("This instrument is not associated with your account."))
            return
        device["dissociation_scheduled"] = fields.get("value") == "true"
        self.server.store.save()
        self.send(200, {"data": []})

    def set_kyzidur(self, user, fields, **_):
        store = self.server.store
        serial = fields.get("serial_number", "")
        try:
            owner = int(fields.get("user", "0") or 0)
        except ValueError:
            self.send(422, error_doc("Invalid user."))
            return
        if not serial:
            self.send(422, error_doc("The serial number field is required."))
            return
        device = store.data["devices"].get(serial)
        # Only the token's own account may be named, and only an instrument that is free or
        # already the caller's may be written.
        if (owner > 0 and owner != user["id"]) or (device and device.get("user") not in (None, 0, user["id"])):
            self.send(403, error_doc("This instrument belongs to another account.", "403"),
                      reason="Forbidden")
            return
        if device is None:
            device = {"id": len(store.data["devices"]) + 1, "dissociation_scheduled": False}
            store.data["devices"][serial] = device
        scheduled = bool(device.get("dissociation_scheduled"))
        device.update({"serial_number": serial, "name": fields.get("name", ""),
                       "version": fields.get("version", ""),
                       "soundbank_version": fields.get("soundbank_version", ""),
                       "user": owner if owner > 0 else None})
        if owner <= 0:
            device["dissociation_scheduled"] = False
        store.save()
        self.send(200, {"data": [{"type": "kyzidurs", "id": device["id"],
                                  "attributes": {"serial_number": serial,
                                                 "dissociation_scheduled": scheduled and owner > 0}}]})

    def set_memory_mapping(self, user, fields, **_):
        device = self.own_device(user, fields.get("serial_number", ""))
        if device is None:
            self.send(422, error_doc("This instrument is not associated with your account."))
            return
        try:
            mapping = json.loads(fields.get("memory_mapping", ""))
        except ValueError:
            self.send(422, error_doc("Invalid memory mapping."))
            return
        device["memory_mapping"] = mapping
        self.server.store.save()
        self.send(200, {"data": []})

    def send_invitation(self, fields, **_):
        if not fields.get("email"):
            self.send(422, error_doc("The email field is required."))
            return
        self.send(204)

    def get_tutorials(self, **_):
        self.send(200, self.server.tutorials)

    def get_world_data(self, **_):
        self.send(200, self.server.world)

    def list_projects(self, query, **_):
        # "project_type" (kysound, kygame) chooses the list; "lang" and "auth" are only recorded.
        args = dict(parse_qsl(query, keep_blank_values=True))
        self.send(200, self.server.projects.get(args.get("project_type", ""), {"data": []}))

    def versions(self, query, **_):
        args = dict(parse_qsl(query, keep_blank_values=True))
        releases = self.server.releases.get(args.get("project", ""), [])
        data = []
        for index, release in enumerate(releases):
            data.append({"type": "releases", "id": index + 1, "attributes": release})
        self.send(200, {"data": data})

    def file_part(self, file_id, behaviour):
        entry = self.server.files.get(file_id)
        if entry is None:
            self.send(404, b"", reason="Not Found")
            return
        size = os.path.getsize(entry["path"])
        first, last = 0, size - 1
        ranged = False
        accept = entry.get("accept_ranges", "bytes")
        header = self.headers.get("Range")
        if header and accept is not None and accept.lower() == "bytes" and header.startswith("bytes="):
            start, _, end = header[6:].partition("-")
            try:
                first = int(start)
                last = min(int(end), size - 1) if end else size - 1
            except ValueError:
                self.send(416, b"", reason="Range Not Satisfiable")
                return
            if first > last or first >= size:
                self.send(416, b"", [("Content-Range", "bytes */%d" % size)],
                          reason="Range Not Satisfiable")
                return
            ranged = True
        length = last - first + 1
        headers = []
        disposition = entry.get("disposition", 'attachment; filename="%s"' % entry.get("name", "file.bin"))
        if disposition is not None:
            headers.append(("Content-Disposition", disposition))
        if accept is not None:
            headers.append(("Accept-Ranges", accept))
        if ranged:
            headers.append(("Content-Range", "bytes %d-%d/%d" % (first, last, size)))
        self.send_response(206 if ranged else 200)
        self.send_header("Content-Type", "application/octet-stream")
        for key, value in headers:
            self.send_header(key, value)
        self.send_header("Content-Length", str(length))
        self.end_headers()
        if self.command == "HEAD":
            return
        action = behaviour.get("action") if behaviour else None
        limit = behaviour.get("after", 0) if action in ("cut", "stall", "trickle") else length
        sent = 0
        with open(entry["path"], "rb") as f:
            f.seek(first)
            while sent < min(limit, length):
                block = f.read(min(65536, min(limit, length) - sent))
                if not block:
                    break
                if action == "corrupt" and sent == 0:
                    block = bytes([block[0] ^ 0xFF]) + block[1:]
                self.wfile.write(block)
                sent += len(block)
            self.wfile.flush()
            if action == "trickle":
                update_server.trickle(self, f, length - sent, behaviour)
        if action == "stall":
            self.stall(behaviour.get("seconds", 30))
        if action in ("cut", "stall"):
            self.close_connection = True


class Server(ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 128
    allow_reuse_address = True

    def __init__(self, address, args):
        super().__init__(address, Handler)
        self.lock = threading.RLock()
        self.stopping = threading.Event()
        self.verbose = args.verbose
        self.requests = []
        self.behaviours = []
        self.gates = {}
        self.releases = {}
        self.files = {}
        self.projects = {}
        self.world = {"format": 1, "worlds": []}
        world_service.setup(self)
        community_site.setup(self)
        self.tutorials = default_tutorials()
        self.client_id = DEFAULT_CLIENT_ID
        self.client_secret = os.environ.get("KY_LOCAL_CLIENT_SECRET", DEFAULT_CLIENT_SECRET)
        self.store = Store(args.data_dir)

    def gate(self, name):
        """The event requests held at `name` wait on; opened once, it stays open."""
        with self.lock:
            return self.gates.setdefault(name, threading.Event())


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=8787, help="0 picks a free port")
    parser.add_argument("--port-file")
    parser.add_argument("--data-dir")
    parser.add_argument("--verbose", action="store_true")
    parser.add_argument("--demo", action="store_true", help="the demo account and the drawn world")
    args = parser.parse_args()
    if args.data_dir:
        os.makedirs(args.data_dir, mode=0o700, exist_ok=True)
    server = Server(("127.0.0.1", args.port), args)
    if args.demo:
        seed_demo(server)
    port = server.server_address[1]
    if args.port_file:
        tmp = args.port_file + ".tmp"
        with open(tmp, "w", encoding="ascii") as f:
            f.write("%d\n" % port)
        os.replace(tmp, args.port_file)
    print("PORT %d" % port, flush=True)
    parent = os.getppid()

    def watch_parent():
        # Ends with the program that started it, so no service outlives a crashed test.
        while not server.stopping.wait(0.5):
            if os.getppid() != parent:
                server.shutdown()
                return

    threading.Thread(target=watch_parent, daemon=True).start()

    def terminated(*_):
        # Tests and scripts stop the service with SIGTERM: end as after Ctrl-C, so that the exit
        # handlers remove the service's temporary files.
        raise KeyboardInterrupt

    signal.signal(signal.SIGTERM, terminated)
    try:
        server.serve_forever(poll_interval=0.1)
    except KeyboardInterrupt:
        pass
    finally:
        server.stopping.set()
        server.server_close()


if __name__ == "__main__":
    main()
