"""Stand-in pages of the community file-sharing site and of the video service's player.

Served by the local test service under "community/" (the login page at both language paths,
downloads, a page without the login form) and "embed/<video id>" (the player). The same
community pages answer under any host name that reaches the service and on a second port,
opened at start, so that tests can show pages of another origin.

The site's accounts are the service's: its login form posts the user name ("log") and the
password ("pwd") to the login page, which then keeps the session in the cookie "ks_session"
until "community/logout". As sites of its kind do, it marks the pages it shows a logged-in user
with the class "logged-in" on their body, and its login page keeps the form, to log in as
someone else.

Its users publish pages of their own on it: "community/pages/<name>", as the control endpoint
"community_page" sets them; the video service likewise shows, for a video whose uploader made
it so, the player page published at "embed/<video id>". Such pages are of the site's (or the
player's) origin, whatever they hold.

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
  community_page       publish a page {"path": "community/pages/<name>" or "embed/<video id>",
                       "html": "..."}
"""

import base64
import html
import json
import secrets
import threading
import time
from http.cookies import SimpleCookie
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qsl, urlsplit

PREFIX = "community/"
EMBED_PREFIX = "embed/"
LOGIN_PATHS = ("di-zorurev-login", "fr/connexion-di-zorurev/")
# Where the site's and the player's users publish pages of their own.
PUBLISHED_PREFIXES = (PREFIX + "pages/", EMBED_PREFIX)
SESSION_COOKIE = "ks_session"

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
<body class="{body_class}">
<h1>{title}</h1>
{session}
<form id="login" method="post" action="">
<label for="ks_user_login">{user}</label><input id="ks_user_login" name="log" type="text">
<label for="ks_user_pass">{password}</label><input id="ks_user_pass" name="pwd" type="password">
<p><button id="ks_submit" type="submit">{submit}</button></p>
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
<body class="{body_class}"><h1>Shared files</h1>{session}
<p id="no_form">A page of the site without the login form.</p></body></html>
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


def main_server(handler):
    return getattr(handler.server, "main", handler.server)


def session_user(handler):
    """The name of the user logged in on the site by this request's cookie, or None."""
    cookie = SimpleCookie()
    try:
        cookie.load(handler.headers.get("Cookie", ""))
    except Exception:  # noqa: BLE001 - a cookie the site never set is no session
        return None
    morsel = cookie.get(SESSION_COOKIE)
    if morsel is None:
        return None
    main = main_server(handler)
    with main.lock:
        return main.community_sessions.get(morsel.value)


def session_parts(handler, french=False):
    """The body class and the greeting of a page of the site, as the session makes them."""
    user = session_user(handler)
    if user is None:
        return {"body_class": "", "session": ""}
    text = "Connecté en tant que %s" if french else "Logged in as %s"
    return {"body_class": "logged-in",
            "session": '<p id="ks_session">%s - <a id="ks_logout" href="/%slogout">%s</a></p>'
                       % (html.escape(text % user), PREFIX, "Déconnexion" if french else "Log out")}


def login_page(handler, french, failed=False):
    # The site's own paths, whatever the page's depth: the French page lies one folder deeper.
    site = "/" + PREFIX
    if french:
        texts = dict(lang="fr", title="Connexion", user="Identifiant", password="Mot de passe",
                     files="Fichiers partagés", other="Une autre page", submit="Se connecter")
    else:
        texts = dict(lang="en", title="Log in", user="User name", password="Password",
                     files="Shared files", other="Another page", submit="Log in")
    parts = session_parts(handler, french)
    if failed:
        parts["session"] += '<p id="ks_error">%s</p>' % (
            "Identifiant ou mot de passe incorrect." if french else "Unknown user name or wrong password.")
    return LOGIN_PAGE.format(site=site, **texts, **parts)


def log_in(handler, page, body):
    """The login form posted: a session for the account it names, or the form again."""
    fields = dict(parse_qsl(body.decode("utf-8", "replace"), keep_blank_values=True))
    main = main_server(handler)
    user = main.store.find_login(fields.get("log", ""), fields.get("pwd", ""))
    if user is None:
        send(handler, 200, login_page(handler, page.startswith("fr/"), failed=True), "text/html; charset=utf-8")
        return
    token = secrets.token_hex(16)
    with main.lock:
        main.community_sessions[token] = user["name"]
    send(handler, 303, "", "text/plain",
         [("Location", "/" + PREFIX + page),
          ("Set-Cookie", "%s=%s; Path=/%s; HttpOnly; SameSite=Lax" % (SESSION_COOKIE, token, PREFIX))])


def log_out(handler):
    cookie = SimpleCookie()
    try:
        cookie.load(handler.headers.get("Cookie", ""))
    except Exception:  # noqa: BLE001
        pass
    main = main_server(handler)
    morsel = cookie.get(SESSION_COOKIE)
    if morsel is not None:
        with main.lock:
            main.community_sessions.pop(morsel.value, None)
    send(handler, 303, "", "text/plain",
         [("Location", "/" + PREFIX + LOGIN_PATHS[0]),
          ("Set-Cookie", "%s=; Path=/%s; Max-Age=0" % (SESSION_COOKIE, PREFIX))])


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


def route(handler, path, files, stopping, body=b""):
    """Serves the stand-in pages; False when the path is not one of them."""
    if handler.command == "POST" and path.startswith(PREFIX) and path[len(PREFIX):] in LOGIN_PATHS:
        log_in(handler, path[len(PREFIX):], body)
        return True
    if handler.command not in ("GET", "HEAD"):
        return False
    main = main_server(handler)
    with main.lock:
        published = main.community_pages.get(path)
    if published is not None:
        send(handler, 200, published, "text/html; charset=utf-8")
        return True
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
        send(handler, 200, login_page(handler, page.startswith("fr/")), "text/html; charset=utf-8")
    elif page == "logout":
        log_out(handler)
    elif page == "other-page":
        send(handler, 200, OTHER_PAGE.format(**session_parts(handler)), "text/html; charset=utf-8")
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
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        main = self.server.main
        if not route(self, path, main.community_files, main.stopping, body):
            send(self, 404, "Not found", "text/plain")

    do_HEAD = do_GET
    do_POST = do_GET


def setup(server):
    server.community_files = dict(DEFAULT_FILES)
    server.community_pages = {}
    server.community_sessions = {}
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
    if what == "community_page":
        path = payload.get("path", "")
        prefix = next((p for p in PUBLISHED_PREFIXES if path.startswith(p)), None)
        name = path[len(prefix):] if prefix else ""
        if not name or "/" in name or name in ("..", "leaving"):
            handler.send(400, {"error": "pages are published under " + " or ".join(PUBLISHED_PREFIXES)})
            return True
        with server.lock:
            server.community_pages[path] = payload.get("html", "")
        handler.send(200, {"ok": True})
        return True
    return False
