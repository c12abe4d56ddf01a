"""Stand-in pages of the community file-sharing site and of the video service's player.

Served by the local test service under "community/" (the login page at both language paths,
downloads, a page without the login form) and "embed/<video id>" (the player). The same
community pages answer under any host name that reaches the service and on a second port,
opened at start, so that tests can show pages of another origin.

Besides, pages that a hostile or broken site could send, each taking the view to the other
origin (the second port, or the main port when served from the second one):
  community/leaving      sends the view by script to "community/session-expired" there, a form
                         asking for the password again
  community/clicking-out clicks by script, at load, five links to pages there; a sixth link
                         (id "outside") waits for a click
  embed/leaving          the player's page doing what community/leaving does

Control endpoints (POST /_control/...):
  community            answers {"other_port": n}
  community_file       set a download's bytes {"name": "demo.kysound", "base64": "..."}
"""

import base64
import html
import json
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qsl, urlsplit

PREFIX = "community/"
EMBED_PREFIX = "embed/"
LOGIN_PATHS = ("di-zorurev-login", "fr/connexion-di-zorurev/")

# Placeholders: a test that imports a file sets real bytes with "community_file".
DEFAULT_FILES = {
    "demo.kysound": (b"KYSOUND placeholder", "application/octet-stream"),
    "demo.kymusic": (b"KYMUSIC placeholder", "application/octet-stream"),
    "doc.pdf": (b"%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n",
                "application/pdf"),
    "demokysound": (b"KYSOUND placeholder without a suffix", "application/octet-stream"),
    "tool.sh": (b"#!/bin/sh\necho 'never run'\n", "application/x-sh"),
}
# Sent in part, then held open: a download that a test cancels.
SLOW_FILE = "slow.kysound"
SLOW_SIZE = 4 * 1024 * 1024

LOGIN_PAGE = """<!DOCTYPE html>
<html lang="{lang}"><head><meta charset="utf-8"><title>{title}</title>
<style>
body {{ font-family: sans-serif; margin: 40px; background: #f4f4f4; color: #222; }}
form, ul {{ background: white; padding: 20px; border-radius: 8px; max-width: 460px; }}
label {{ display: block; margin-top: 10px; }}
input {{ width: 100%; padding: 6px; font-size: 15px; }}
</style></head>
<body>
<h1>{title}</h1>
<form id="login" method="post" action="#" onsubmit="return false;">
<label for="ks_user_login">{user}</label><input id="ks_user_login" name="log" type="text">
<label for="ks_user_pass">{password}</label><input id="ks_user_pass" name="pwd" type="password">
</form>
<h2>{files}</h2>
<ul>
<li><a id="demo_kysound" href="{site}files/demo.kysound">demo.kysound</a></li>
<li><a id="demo_kymusic" href="{site}files/demo.kymusic">demo.kymusic</a></li>
<li><a id="doc_pdf" href="{site}files/doc.pdf">doc.pdf</a></li>
<li><a id="demokysound" href="{site}files/demokysound">demokysound</a></li>
<li><a id="tool_sh" href="{site}files/tool.sh">tool.sh</a></li>
<li><a id="other_page" href="{site}other-page">{other}</a></li>
</ul>
</body></html>
"""

# A page of another origin that asks for the account's password, as a hostile proxy would show
# one in the site's or the player's place.
SESSION_EXPIRED_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Session expired</title></head>
<body style="font-family: sans-serif; margin: 40px">
<h1>Your session expired</h1>
<p>Enter your password to go on.</p>
<form id="again" method="post" action="#" onsubmit="return false;">
<input id="password" name="pwd" type="password">
</form>
</body></html>
"""

LEAVING_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Leaving</title></head>
<body><p id="leaving">One moment...</p>
<script>location.href = {target};</script>
</body></html>
"""

CLICKING_OUT_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Clicking out</title></head>
<body style="font-family: sans-serif; margin: 40px">
<h1>Shared files</h1>
<p><a id="outside" href="{outside}" style="font-size: 30px">Another site</a></p>
<script>
var base = {base};
for (var i = 1; i <= 5; ++i) {{
    var link = document.createElement("a");
    link.href = base + i;
    document.body.appendChild(link);
    link.click();
}}
document.title = "Clicked out";
</script>
</body></html>
"""

OTHER_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Shared files</title></head>
<body><h1>Shared files</h1><p id="no_form">A page of the site without the login form.</p></body></html>
"""

EMBED_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Player {vid}</title>
<style>
html, body {{ margin: 0; height: 100%; background: #111; color: #eee; font-family: sans-serif; }}
#screen {{ height: 100%; display: flex; flex-direction: column; align-items: center;
           justify-content: center; cursor: pointer; }}
#vid {{ font-size: 28px; }}
</style></head>
<body>
<div id="screen">
<div id="vid">{vid}</div>
<div id="state"></div>
<div>Click to switch full screen</div>
</div>
<script>
var params = new URLSearchParams(window.location.search);
var video = {{ id: {vid_json}, start: parseInt(params.get("start") || "0", 10),
               rel: params.get("rel"), autoplay: params.get("autoplay") === "1" }};
document.getElementById("state").textContent =
    "start " + video.start + (video.autoplay ? " - playing" : " - paused");
document.getElementById("screen").addEventListener("click", function () {{
    if (document.fullscreenElement)
        document.exitFullscreen();
    else
        document.documentElement.requestFullscreen();
}});
</script>
</body></html>
"""


def send(handler, status, body, content_type, headers=()):
    if isinstance(body, str):
        body = body.encode("utf-8")
    handler.send_response(status)
    handler.send_header("Content-Type", content_type)
    for key, value in headers:
        handler.send_header(key, value)
    handler.send_header("Content-Length", str(len(body)))
    handler.end_headers()
    if handler.command != "HEAD":
        handler.wfile.write(body)


def login_page(french):
    # The site's own paths, whatever the page's depth: the French page lies one folder deeper.
    site = "/" + PREFIX
    if french:
        texts = dict(lang="fr", title="Connexion", user="Identifiant", password="Mot de passe",
                     files="Fichiers partagés", other="Une autre page")
    else:
        texts = dict(lang="en", title="Log in", user="User name", password="Password",
                     files="Shared files", other="Another page")
    return LOGIN_PAGE.format(site=site, **texts)


def serve_slow(handler, stopping):
    handler.send_response(200)
    handler.send_header("Content-Type", "application/octet-stream")
    handler.send_header("Content-Disposition", 'attachment; filename="%s"' % SLOW_FILE)
    handler.send_header("Content-Length", str(SLOW_SIZE))
    handler.end_headers()
    try:
        handler.wfile.write(b"\0" * 65536)
        handler.wfile.flush()
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline and not stopping.is_set():
            time.sleep(0.05)
    except (BrokenPipeError, ConnectionResetError):
        pass
    handler.close_connection = True


def other_origin(handler):
    """The address of the other port's site: pages sent there are of another origin."""
    server = handler.server
    main = getattr(server, "main", server)
    other = main.community_other
    port = main.server_address[1] if server is other else other.server_address[1]
    return "http://127.0.0.1:%d/%s" % (port, PREFIX)


def leaving_page(handler):
    target = other_origin(handler) + "session-expired"
    return LEAVING_PAGE.format(target=json.dumps(target))


def route(handler, path, files, stopping):
    """Serves the stand-in pages; False when the path is not one of them."""
    if handler.command not in ("GET", "HEAD"):
        return False
    if path == EMBED_PREFIX + "leaving":
        send(handler, 200, leaving_page(handler), "text/html; charset=utf-8")
        return True
    if path.startswith(EMBED_PREFIX):
        vid = path[len(EMBED_PREFIX):]
        send(handler, 200, EMBED_PAGE.format(vid=html.escape(vid), vid_json=json.dumps(vid).replace("<", "\\u003c")),
             "text/html; charset=utf-8")
        return True
    if not path.startswith(PREFIX):
        return False
    page = path[len(PREFIX):]
    if page in LOGIN_PATHS:
        send(handler, 200, login_page(page.startswith("fr/")), "text/html; charset=utf-8")
    elif page == "other-page":
        send(handler, 200, OTHER_PAGE, "text/html; charset=utf-8")
    elif page == "session-expired":
        send(handler, 200, SESSION_EXPIRED_PAGE, "text/html; charset=utf-8")
    elif page == "leaving":
        send(handler, 200, leaving_page(handler), "text/html; charset=utf-8")
    elif page == "clicking-out":
        base = other_origin(handler) + "other-page?clicked="
        send(handler, 200, CLICKING_OUT_PAGE.format(outside=html.escape(other_origin(handler) + "other-page"),
                                                    base=json.dumps(base)),
             "text/html; charset=utf-8")
    elif page == "files/" + SLOW_FILE:
        serve_slow(handler, stopping)
    elif page.startswith("files/") and page[len("files/"):] in files:
        name = page[len("files/"):]
        data, content_type = files[name]
        send(handler, 200, data, content_type,
             [("Content-Disposition", 'attachment; filename="%s"' % name)])
    else:
        send(handler, 404, "Not found", "text/plain")
    return True


class OtherPortHandler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *_):
        pass

    def do_GET(self):  # noqa: N802
        path = urlsplit(self.path).path.lstrip("/")
        main = self.server.main
        if not route(self, path, main.community_files, main.stopping):
            send(self, 404, "Not found", "text/plain")

    do_HEAD = do_GET


def setup(server):
    server.community_files = dict(DEFAULT_FILES)
    other = ThreadingHTTPServer(("127.0.0.1", 0), OtherPortHandler)
    other.daemon_threads = True
    other.main = server
    server.community_other = other
    threading.Thread(target=other.serve_forever, kwargs={"poll_interval": 0.1}, daemon=True).start()


def control(handler, what, payload):
    server = handler.server
    if what == "community":
        handler.send(200, {"other_port": server.community_other.server_address[1]})
        return True
    if what == "community_file":
        name = payload.get("name", "")
        if "/" in name or not name:
            handler.send(400, {"error": "bad name"})
            return True
        server.community_files[name] = (base64.b64decode(payload.get("base64", "")),
                                        payload.get("content_type", "application/octet-stream"))
        handler.send(200, {"ok": True})
        return True
    return False
