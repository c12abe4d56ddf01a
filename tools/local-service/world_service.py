"""The games world's side of the local test web service: the world data document, its asset
files under "storage/world_data/assets/", and the switches tests use on them.

local_service.py hooks it in with three calls: setup(server) at start, control(handler, what,
payload) for the control endpoints it does not know, and route(handler, path) for the paths it
does not serve. Both return False when the request is not theirs.

Control endpoints (POST /_control/<name>, JSON body):
  world_default       restore the built-in world data document (2 worlds, 4 styles, 8 games,
                      4 playlist entries, both locales) and its assets, named as the va-reze
                      views read them: "borders/<world id>.svg", "illustrations/<style id>.svg",
                      "roads/<style id>.svg" and the playlist's "illustrations/<entry id>.jpg"
                      (JPEG, drawn with python3-pil)
  world_asset         set one asset's bytes {"path": "backgrounds/general.svg", "text": "..."}
                      or {"path": ..., "base64": "..."}, or a crafted PNG picture
                      {"path": ..., "png": {"width": w, "height": h, "fill": "zero" or "noise"}}:
                      of that declared size, whole and valid, its rows all zero (a few hundred
                      KB however large it declares itself) or random (as large as its pixels);
                      "paths": [...] in place of "path" gives several assets the same bytes
  world_bump          raise one pack's version {"id": "maps"}, so its files are fetched again
  world_user          set a user's stored progress {"name": "...", "world": {...} or null}
Misbehaviours (302, 404, a slow asset) use the common "behave" endpoint on the asset's path.

By default the "kygame" projects list names DEFAULT_KYGAMES: the initiation variant of the map's
first game and the welcome va-rezes the va-reze page's welcome loads (1699 in English, 1601 in
French), each with a release 1.0.0 holding its va-reze file, so a program that starts its va-reze
check installs them. Tests replace the list with the "projects" endpoint.
"""

import atexit
import base64
import copy
import functools
import hashlib
import io
import json
import os
import posixpath
import shutil
import struct
import tempfile
import zlib

import update_server

ASSET_PREFIX = "storage/world_data/assets/"
# The va-rezes the service publishes by default: game id, project name, name shown.
DEFAULT_KYGAMES = (
    {"game_id": 1000, "project": "kygame-1000", "name": "Game 100", "version": "1.0.0"},
    {"game_id": 1699, "project": "kygame-1699", "name": "Welcome", "version": "1.0.0"},
    {"game_id": 1601, "project": "kygame-1601", "name": "Bienvenue", "version": "1.0.0"},
)


def png_bytes(width, height, pixel):
    """An RGB PNG; pixel(x, y) gives (r, g, b)."""
    rows = b"".join(b"\x00" + b"".join(struct.pack("BBB", *pixel(x, y)) for x in range(width))
                    for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


@functools.lru_cache(maxsize=4)
def crafted_png(width, height, fill):
    """An RGB PNG of any declared size, whole and valid: rows of zeros ("zero") or random rows
    ("noise"). The zero rows go in blocks of the same bytes each, compressed once: each block ends
    the compressor's history, so the next identical block compresses to the same bytes."""
    row_bytes = 1 + 3 * width
    rows_per_block = max(1, (1 << 20) // row_bytes)
    full_blocks, rest = divmod(height, rows_per_block)
    stream = []
    checksum = 1
    if fill == "noise":
        compressor = zlib.compressobj(1, zlib.DEFLATED, -15)
        for _ in range(height):
            row = b"\x00" + os.urandom(row_bytes - 1)
            checksum = zlib.adler32(row, checksum)
            stream.append(compressor.compress(row))
    else:
        block = bytes(row_bytes * rows_per_block)
        compressor = zlib.compressobj(9, zlib.DEFLATED, -15)
        piece = compressor.compress(block) + compressor.flush(zlib.Z_FULL_FLUSH)
        for _ in range(full_blocks):
            stream.append(piece)
            checksum = zlib.adler32(block, checksum)
        tail = bytes(row_bytes * rest)
        checksum = zlib.adler32(tail, checksum)
        stream.append(compressor.compress(tail))
    stream.append(compressor.flush())
    data = b"\x78\xda" + b"".join(stream) + struct.pack(">I", checksum & 0xffffffff)

    def chunk(kind, payload):
        return (struct.pack(">I", len(payload)) + kind + payload
                + struct.pack(">I", zlib.crc32(kind + payload) & 0xffffffff))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", data) + chunk(b"IEND", b"")


def jpeg_bytes(draw, width, height):
    """A baseline RGB JPEG drawn by draw(ImageDraw, width, height). The views read ".jpg"
    pictures as JPEG, so a ".jpg" asset must hold JPEG bytes."""
    from PIL import Image, ImageDraw  # python3-pil; only the pictures need it
    image = Image.new("RGB", (width, height))
    draw(ImageDraw.Draw(image), width, height)
    out = io.BytesIO()
    image.save(out, format="JPEG", quality=90)
    return out.getvalue()


@functools.lru_cache(maxsize=None)
def tile_jpeg(colour):
    """A 16:9 playlist picture: a sky in colour over two hills, with a sun."""
    r, g, b = int(colour[1:3], 16), int(colour[3:5], 16), int(colour[5:7], 16)

    def draw(pen, width, height):
        for y in range(height):
            shade = 0.55 + 0.45 * y / height
            pen.line([(0, y), (width, y)], fill=(int(r * shade), int(g * shade), int(b * shade)))
        pen.ellipse([width * 0.68, height * 0.12, width * 0.84, height * 0.40], fill=(255, 236, 170))
        pen.ellipse([-width * 0.2, height * 0.62, width * 0.7, height * 1.6], fill=(r // 2, g // 2, b // 2))
        pen.ellipse([width * 0.4, height * 0.72, width * 1.3, height * 1.7], fill=(r // 3, g // 3, b // 3))
    return jpeg_bytes(draw, 480, 270)


def svg_bytes(label, colour):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="400" height="300">'
            '<rect width="400" height="300" fill="%s"/><text x="20" y="40">%s</text></svg>'
            % (colour, label)).encode()


def click_zones():
    """Left half is world 1, right half world 2, a border strip of 255 around both."""
    def pixel(x, y):
        if x < 10 or y < 10 or x >= 390 or y >= 290:
            return (255, 40, 40)
        return (1, 200, 0) if x < 200 else (2, 0, 200)
    return png_bytes(400, 300, pixel)


def make_assets():
    """The assets of the built-in document, path -> bytes."""
    assets = {
        "backgrounds/general.svg": svg_bytes("general", "#2d4a6b"),
        "backgrounds/detailed.svg": svg_bytes("detailed", "#355c3a"),
        "backgrounds/MapClickZones.png": click_zones(),
    }
    for world in (1, 2):
        assets["borders/%d.svg" % world] = svg_bytes("border %d" % world, "#886622")
    for style in (11, 12, 21, 22):
        assets["illustrations/%d.svg" % style] = svg_bytes("style %d" % style, "#aa3355")
        assets["roads/%d.svg" % style] = svg_bytes("road %d" % style, "#cccccc")
    for n, colour in enumerate(PLAYLIST_COLOURS):
        assets["illustrations/%d.jpg" % (PLAYLIST_FIRST + n)] = tile_jpeg(colour)
    return assets


# The playlist entries' ids (an entry's "id" and "styleId" are the same value) and their colours.
PLAYLIST_FIRST = 900
PLAYLIST_COLOURS = ("#E76F51", "#2A9D8F", "#264653", "#F4A261")


def texts(en, fr):
    return {"en_US": en, "fr_FR": fr}


def make_world():
    """The built-in getWorldData reply. Style "available" is an object from locale to boolean.
    Per-language objects where the views read one per locale (names of styles, worlds and
    playlist entries); a game's "name" and descriptions are plain texts."""
    games = []
    own_games = {}
    game_id = 100
    variant = 1000
    for style in (11, 12, 21, 22):
        for n in range(2):
            variants = [variant, variant + 1] if n == 0 else [variant]
            variant += len(variants)
            own_games.setdefault(style, []).append(game_id)
            # A game's "id" and "styleId" are one value: the lock test names the games to finish
            # by "id", the unlocking pass by "styleId", and both read the same "dependsOn".
            games.append({
                "id": game_id, "gamesId": variants, "styleId": game_id, "maxStars": 3,
                "dependsOn": [] if n == 0 else [game_id - 1], "available": True,
                "styleName": texts("Game %d" % game_id, "Jeu %d" % game_id),
                "name": "Game %d" % game_id, "shortDescription": "A game", "description": "A game",
                "betaText": "", "difficulty": "easy", "tempo": "100", "key": "C", "sounds": "Piano",
                "chords": "C F G", "composer": "Local",
            })
            game_id += 1
    styles = []
    for index, style in enumerate((11, 12, 21, 22)):
        own = own_games[style]
        styles.append({
            "id": style, "kygames": {"en_US": own, "fr_FR": own},
            "available": {"en_US": True, "fr_FR": index != 3},
            "styleName": texts("Style %d" % style, "Style %d" % style), "maxStars": 3,
            "hasIcon": False, "color": "#aa3355", "x": 40 + 80 * index, "y": 60,
            "width": 60, "height": 60, "imgX": 0, "imgY": 0,
        })
    playlist = []
    for n, difficulty in enumerate(("easy", "medium", "hard", "easy")):
        playlist.append({
            "id": PLAYLIST_FIRST + n, "styleId": PLAYLIST_FIRST + n, "kygames": {"en_US": [100 + n], "fr_FR": [100 + n]},
            "dependsOn": [] if n == 0 else [1000], "styleName": texts("Entry %d" % n, "Entrée %d" % n),
            "gameName": texts("Playlist %c" % "DBCA"[n], "Liste %c" % "DBCA"[n]),
            "description": texts("Entry number %d" % n, "Entrée numéro %d" % n),
            "difficulty": difficulty, "date": "2026-0%d-01" % (n + 1), "maxStars": 3,
            "available": texts(True, True),
        })
    return {
        "map": {
            "format": 4,
            "assetPacks": [
                {"id": "maps", "version": 1, "assets": ["backgrounds/general.svg", "backgrounds/detailed.svg",
                                                        "backgrounds/MapClickZones.png"]},
                {"id": "borders", "version": 1, "assets": ["borders/1.svg", "borders/2.svg"]},
                {"id": "styles", "version": 1,
                 "assets": ["illustrations/%d.svg" % s for s in (11, 12, 21, 22)]
                 + ["roads/%d.svg" % s for s in (11, 12, 21, 22)]},
                {"id": "playlist", "version": 1,
                 "assets": ["illustrations/%d.jpg" % (PLAYLIST_FIRST + n) for n in range(len(PLAYLIST_COLOURS))]},
            ],
            "worlds": [
                {"id": 1, "styles": [11, 12], "name": {"text": texts("North", "Nord"), "x": 50, "y": 50},
                 "border": {"x": 0, "y": 0, "width": 200, "height": 300}},
                {"id": 2, "styles": [21, 22], "name": {"text": texts("South", "Sud"), "x": 250, "y": 50},
                 "border": {"x": 200, "y": 0, "width": 200, "height": 300}},
            ],
            "styles": styles,
            "games": games,
            "playlist": playlist,
            "roads": [],
            "other": {"detailedMapItems": []},
            "links": {"welcomeVideo": texts("", "")},
        }
    }


def _crc16(data):
    """CRC-16/X.25 (reflected 0x1021, init and final XOR 0xFFFF), the chunk files' check."""
    crc = 0xFFFF
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0x8408 if crc & 1 else crc >> 1
    return crc ^ 0xFFFF


def _game_event(index, count):
    """One 492-byte game event, chained to the next one."""
    event = bytearray(492)
    event[0:6] = b"Step %d" % index
    event[96] = 255
    following = index + 1 if index + 1 < count else 0xFFFF
    struct.pack_into("<HHH", event, 98, following, max(index - 1, 0), following)
    struct.pack_into("<I", event, 192, 2)
    event[196:204] = bytes([1, 2, 3, 4, 2, 0, 0, 120])
    struct.pack_into("<iHH", event, 452, 3, 4, 0)
    return bytes(event)


def kygame_music(game_id, name, version=1, grade=0):
    """A ky-music image of file version 4 without loops, carrying game metadata: stars at
    grades 1, 2 and 3, three events."""
    song_size = 10728
    song = bytearray(song_size)
    struct.pack_into("<I", song, 0, 4)
    # The header's values as the instrument writes them for a new song: no transposition, the
    # gyroscope axes in their normal direction (-1; 0 is no direction), full volume and a tempo
    # of 120 (its range starts at 40). The program refuses a direction of 0 and a tempo of 0.
    song[141] = 12
    struct.pack_into("<bbb", song, 145, -1, -1, -1)
    song[200] = 127
    song[201] = 120
    encoded = name.encode("utf-8")[:32]
    song[164:164 + len(encoded)] = encoded
    events = [_game_event(i, 3) for i in range(3)]
    head = bytearray(76)
    struct.pack_into("<iI", head, 0, grade, len(events))
    struct.pack_into("<HHHii", head, 10, 1, 2, 3, version, game_id)
    payload = bytes(head) + b"".join(events)
    meta = struct.pack("<4sII", b"META", 1, 12 + len(payload)) + struct.pack("<4sII", b"GAME", 3, len(payload))
    meta += payload
    struct.pack_into("<I", song, 136, song_size)
    struct.pack_into("<I", song, 132, song_size + len(meta))
    return bytes(song) + meta


def kygame_file(game_id, name, version=1):
    """A va-reze file: the chunk file "KYGM" holding the music with its game metadata."""
    music = kygame_music(game_id, name, version)
    return (b"KYGM" + struct.pack("<i", 1) + b"KMSC" + struct.pack("<i", len(music)) + music
            + struct.pack("<H", _crc16(music)))


def _describe(entry):
    with open(entry["path"], "rb") as f:
        data = f.read()
    return {"id": entry["id"], "size": len(data), "hash": hashlib.sha256(data).hexdigest(),
            "update_file_parts": []}


def _publish_default_kygames(server):
    folder = getattr(server, "world_files", None)
    if folder is None:
        folder = tempfile.mkdtemp(prefix="ky-world-")
        atexit.register(shutil.rmtree, folder, True)
        server.world_files = folder
    projects = []
    for game in DEFAULT_KYGAMES:
        path = os.path.join(folder, "%d.kygame" % game["game_id"])
        with open(path, "wb") as f:
            f.write(kygame_file(game["game_id"], game["name"]))
        server.releases[game["project"]] = []
        update_server.build_release(server, {"project": game["project"], "version": game["version"],
                                             "files": [{"path": path, "type": "KygameFile"}]}, _describe)
        projects.append({"type": "kygame_projects", "id": game["game_id"],
                         "attributes": {"game_id": game["game_id"], "name": game["project"],
                                        "latest_version": game["version"]}})
    server.projects["kygame"] = {"data": projects}


def setup(server):
    server.world = make_world()
    server.world_assets = make_assets()
    _publish_default_kygames(server)


def control(handler, what, payload):
    server = handler.server
    if what == "world_default":
        setup(server)
    elif what == "world_asset":
        if "png" in payload:
            png = payload["png"]
            data = crafted_png(int(png["width"]), int(png["height"]), png.get("fill", "zero"))
        elif "base64" in payload:
            data = base64.b64decode(payload["base64"])
        else:
            data = payload.get("text", "").encode()
        for path in payload.get("paths", [payload.get("path")]):
            server.world_assets[path] = data
    elif what == "world_bump":
        for pack in server.world.get("map", {}).get("assetPacks", []):
            if pack.get("id") == payload.get("id"):
                pack["version"] = pack.get("version", 0) + 1
    elif what == "world_user":
        store = server.store
        for user in store.data["users"].values():
            if user["name"] == payload.get("name"):
                user["world"] = copy.deepcopy(payload.get("world"))
                store.save()
                break
        else:
            handler.send(404, {"error": "no such user"})
            return True
    else:
        return False
    handler.send(200, {"ok": True})
    return True


def route(handler, path):
    """Serves an asset by its exact relative path; nothing outside the stored set is reachable."""
    if handler.command != "GET" or not path.startswith(ASSET_PREFIX):
        return False
    from urllib.parse import unquote
    relative = unquote(path[len(ASSET_PREFIX):])
    normal = posixpath.normpath(relative)
    data = handler.server.world_assets.get(relative) if normal == relative else None
    if data is None:
        handler.send(404, json.dumps({"error": "Not found"}), reason="Not Found")
        return True
    content_type = {".png": "image/png", ".jpg": "image/jpeg"}.get(posixpath.splitext(relative)[1], "image/svg+xml")
    handler.send(200, data, content_type=content_type)
    return True


def write_assets(folder):
    """Writes the built-in assets under folder, as the service serves them."""
    import os
    for path, data in make_assets().items():
        target = os.path.join(folder, *path.split("/"))
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as f:
            f.write(data)


if __name__ == "__main__":
    import sys
    if len(sys.argv) != 2:
        sys.exit("usage: world_service.py OUTPUT_FOLDER   (writes the world assets the service serves)")
    write_assets(sys.argv[1])
