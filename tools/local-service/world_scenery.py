"""A drawn games world for window flows and screenshots: the built-in world data of
world_service.py with pictures named as the va-reze views read them ("borders/<world id>.svg",
"roads/<styleId>.svg", "illustrations/<style id>.svg" and, in JPEG, "illustrations/<entry id>.jpg"
for the playlist, whose entries give "id" and "styleId" the same value), two islands on the map, style
illustrations, roads, decorations, a playlist long enough for two pages and a welcome video at
the service's own player page.

Control endpoint (POST /_control/world_scenery, JSON body, optional {"video": "http://..."}):
replaces the world data document and its assets. Style 21 is locked (its first game needs
game 103) and style 22 is not available in English.
"""

import copy

import world_service

SEA = "#7EC8E3"
# The general view is 1920 x 1080; each world's border is its click zone too.
WORLDS = {
    1: {"border": (120, 150, 760, 800), "land": "#9BD17B", "name": ("North", "Nord"), "label": (420, 190)},
    2: {"border": (1040, 150, 760, 800), "land": "#E9C46A", "name": ("South", "Sud"), "label": (1290, 190)},
}
# Style id -> world, place of its icon on the general view, illustration colour.
STYLES = {
    11: (1, 300, 420, "#3D98EA"),
    12: (1, 600, 700, "#9B5DE5"),
    21: (2, 1250, 440, "#F15BB5"),
    22: (2, 1560, 700, "#00BBF9"),
}
PLAYLIST_SIZE = 14


def _island(x, y, w, h, colour):
    return ('<path d="M{x0} {ym} C {x0} {y0}, {xm} {y0}, {xm} {y1} S {x1} {y2}, {x1} {ym} '
            'S {xm} {y3}, {xm2} {y3} S {x0} {y4}, {x0} {ym} Z" fill="{c}" stroke="#5C4033" stroke-width="6"/>'
            ).format(x0=x + 20, x1=x + w - 20, xm=x + w // 2, xm2=x + w // 3, y0=y + 20, y1=y + 60,
                     y2=y + h // 3, ym=y + h // 2, y3=y + h - 30, y4=y + h - 80, c=colour)


def _trees(x, y, w, h, count, seed):
    out = []
    state = seed
    for _ in range(count):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        tx = x + 80 + state % max(w - 160, 1)
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        ty = y + 120 + state % max(h - 240, 1)
        out.append('<circle cx="%d" cy="%d" r="14" fill="#2D6A4F" opacity="0.8"/>' % (tx, ty))
    return "".join(out)


def _map_svg(width, height, detailed):
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 1920 1080">'
             % (width, height), '<rect width="1920" height="1080" fill="%s"/>' % SEA]
    for wave in range(0, 1080, 60):
        parts.append('<path d="M0 %d q 40 -12 80 0 t 80 0 t 80 0 t 80 0 t 80 0 t 80 0 t 80 0 t 80 0 t 80 0 '
                     't 80 0 t 80 0 t 80 0 t 80 0 t 80 0 t 80 0 t 80 0 t 80 0 t 80 0 t 80 0 t 80 0 t 80 0 '
                     't 80 0 t 80 0 t 80 0" stroke="#A8DADC" stroke-width="2" fill="none" opacity="0.5"/>'
                     % (wave + 30))
    for world_id, world in sorted(WORLDS.items()):
        x, y, w, h = world["border"]
        parts.append(_island(x, y, w, h, world["land"]))
        if detailed:
            parts.append(_trees(x, y, w, h, 60, world_id * 7))
    parts.append("</svg>")
    return "".join(parts).encode()


def _border_svg(world_id):
    _, _, w, h = WORLDS[world_id]["border"]
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d">'
            '<rect x="6" y="6" width="%d" height="%d" rx="40" fill="#FFFFFF" fill-opacity="0.25" '
            'stroke="#FF8243" stroke-width="12" stroke-dasharray="30 14"/></svg>'
            % (w, h, w - 12, h - 12)).encode()


def _click_zones():
    """1920 x 1080: each world's border holds the world's id in red, 255 elsewhere."""
    import struct
    import zlib
    width, height = 1920, 1080
    outside = bytes((255, 40, 40))
    rows = []
    for y in range(height):
        row = bytearray(outside * width)
        for world_id, world in WORLDS.items():
            x0, y0, w, h = world["border"]
            if y0 <= y < y0 + h:
                row[x0 * 3:(x0 + w) * 3] = bytes((world_id, 200, 0)) * w
        rows.append(b"\x00" + bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows)))
            + chunk(b"IEND", b""))


def _illustration_svg(colour):
    """A guitar standing over the style's disc."""
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="400" height="400">'
            '<rect x="185" y="10" width="30" height="200" rx="6" fill="#5C4033"/>'
            '<rect x="170" y="0" width="60" height="40" rx="8" fill="#3E2723"/>'
            '<ellipse cx="200" cy="260" rx="110" ry="95" fill="%s" stroke="#3E2723" stroke-width="10"/>'
            '<ellipse cx="200" cy="330" rx="140" ry="70" fill="%s" stroke="#3E2723" stroke-width="10"/>'
            '<circle cx="200" cy="270" r="30" fill="#3E2723"/></svg>' % (colour, colour)).encode()


def _road_svg():
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="300" height="300" viewBox="0 0 300 300">'
            '<path d="M10 10 C 150 10, 150 290, 290 290" stroke="#8D6E63" stroke-width="14" fill="none" '
            'stroke-dasharray="24 12" stroke-linecap="round"/></svg>').encode()


def make(video):
    world = copy.deepcopy(world_service.make_world())
    data = world["map"]
    assets = {
        "backgrounds/general.svg": _map_svg(1920, 1080, False),
        "backgrounds/detailed.svg": _map_svg(7680, 4320, True),
        "backgrounds/MapClickZones.png": _click_zones(),
        "decorations/boat.svg": ('<svg xmlns="http://www.w3.org/2000/svg" width="120" height="80">'
                                 '<path d="M10 50 L110 50 L90 75 L30 75 Z" fill="#6D4C41"/>'
                                 '<path d="M60 5 L60 50 L95 50 Z" fill="#FFFFFF"/></svg>').encode(),
    }
    for world_entry in data["worlds"]:
        world_id = world_entry["id"]
        x, y, w, h = WORLDS[world_id]["border"]
        world_entry["border"] = {"x": x, "y": y, "width": w, "height": h}
        en, fr = WORLDS[world_id]["name"]
        world_entry["name"] = {"text": world_service.texts(en, fr), "x": WORLDS[world_id]["label"][0],
                               "y": WORLDS[world_id]["label"][1]}
        assets["borders/%d.svg" % world_id] = _border_svg(world_id)
    roads = []
    for style in data["styles"]:
        _, x, y, colour = STYLES[style["id"]]
        style.update({"x": x, "y": y, "hasIcon": True, "color": colour, "width": 40, "height": 40,
                      "imgX": -4, "imgY": -26})
        style["styleName"] = world_service.texts({11: "Blues", 12: "Rock", 21: "Jazz", 22: "Funk"}[style["id"]],
                                                 {11: "Blues", 12: "Rock", 21: "Jazz", 22: "Funk"}[style["id"]])
        assets["illustrations/%d.svg" % style["id"]] = _illustration_svg(colour)
        assets["roads/%d.svg" % style["id"]] = _road_svg()
    data["styles"][3]["available"] = {"en_US": False, "fr_FR": False}
    for game in data["games"]:
        if game["id"] == 104:
            game["dependsOn"] = [103]
        game["shortDescription"] = "A <b>twelve-bar</b> walk through %s." % game["name"]
        game["description"] = "Play the riff along the backing track.\nThen the solo, one phrase at a time."
        game.update({"betaText": "", "sounds": "Guitar, Bass, Drums", "chords": "C7 F7 G7", "tempo": "96"})
    # A road from each world's first style to its second; the first is the first game's.
    for first, second, game_id in ((11, 12, 100), (21, 22, 0)):
        _, x0, y0, _ = STYLES[first]
        _, x1, y1, _ = STYLES[second]
        road = {"styleId": first, "x": x0 + 15, "y": y0 + 30, "width": x1 - x0, "height": y1 - y0 - 20}
        if game_id:
            road["gameId"] = game_id
        roads.append(road)
    data["roads"] = roads
    data["other"] = {"detailedMapItems": [
        {"asset": "decorations/boat.svg", "x": 960, "y": 480, "width": 30, "height": 20},
        {"asset": "decorations/boat.svg", "x": 60, "y": 980, "width": 30, "height": 20},
    ]}
    colours = ("#E76F51", "#2A9D8F", "#264653", "#F4A261", "#8AB17D", "#E9C46A", "#B5838D")
    playlist = data["playlist"]
    base = copy.deepcopy(playlist[0])
    for n in range(len(playlist), PLAYLIST_SIZE):
        entry = copy.deepcopy(base)
        entry.update({"id": world_service.PLAYLIST_FIRST + n, "styleId": world_service.PLAYLIST_FIRST + n,
                      "dependsOn": [],
                      "styleName": world_service.texts("Entry %d" % n, "Entrée %d" % n),
                      "gameName": world_service.texts("Song %02d" % n, "Chanson %02d" % n),
                      "description": world_service.texts("Entry number %d" % n, "Entrée numéro %d" % n),
                      "difficulty": ("easy", "medium", "hard")[n % 3], "date": "2026-%02d-15" % (n % 12 + 1)})
        playlist.append(entry)
    for n, entry in enumerate(playlist):
        assets["illustrations/%d.jpg" % entry["styleId"]] = world_service.tile_jpeg(colours[n % len(colours)])
    data["links"] = {"welcomeVideo": world_service.texts(video, video)}
    # Every picture is fetched: one pack per kind.
    data["assetPacks"] = [
        {"id": "maps", "version": 2, "assets": ["backgrounds/general.svg", "backgrounds/detailed.svg",
                                                "backgrounds/MapClickZones.png", "decorations/boat.svg"]},
        {"id": "borders", "version": 2, "assets": sorted(a for a in assets if a.startswith("borders/"))},
        {"id": "styles", "version": 2,
         "assets": sorted(a for a in assets if a.startswith(("illustrations/", "roads/")))},
    ]
    return world, assets


def install(server, video=None):
    """Puts the drawn world in place of the server's world data and assets."""
    port = server.server_address[1]
    server.world, server.world_assets = make(video or "http://127.0.0.1:%d/embed/welcome" % port)


def control(handler, what, payload):
    if what != "world_scenery":
        return False
    install(handler.server, payload.get("video"))
    handler.send(200, {"ok": True})
    return True
