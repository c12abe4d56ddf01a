import QtQuick 2.15
import QtWebEngine 1.10

// Keeps a web view on its own site. The program's own loads, the history and reloads stay as
// asked, and frames are the page's business; otherwise a page may take the view only to pages of
// its own origin (scheme, host and port), or it could draw any other site's page, a password
// form say, inside the program's window. A link to anywhere else opens in the system's browser,
// but only the link the user clicked (with the mouse, or a key on it): a script clicking links
// or setting location.href by itself opens nothing and leaves the page where it is. New windows
// likewise: only a link the user clicked opens one, in the system's browser.
//
// The view calls navigationRequested and newViewRequested from its handlers of those signals.
QtObject {
    id: guard

    property var view: null
    // Tells whether an address is of the view's own origin.
    property var isOwnOrigin: function (url) { return false }

    // "scheme://host:port" of a web address, the port written out; "" for any other address.
    function origin(url) {
        var match = /^(https?):\/\/(?:[^\/?#]*@)?(\[[^\]]*\]|[^\/?#:]*)(?::(\d+))?(?:[\/?#]|$)/i.exec(String(url))
        if (!match || match[2] === "")
            return ""
        var scheme = match[1].toLowerCase()
        var port = match[3] !== undefined ? parseInt(match[3], 10) : (scheme === "https" ? 443 : 80)
        return scheme + "://" + match[2].toLowerCase() + ":" + port
    }

    function sameOrigin(url, other) {
        var own = guard.origin(url)
        return own !== "" && own === guard.origin(other)
    }

    // Only web addresses open in the system's browser.
    function opensOutside(url) {
        var scheme = String(url).split(":")[0].toLowerCase()
        return scheme === "http" || scheme === "https"
    }

    // Notes, in every page of the view, the address of the last link that a click of the user
    // reached: the web engine marks the events that real input made (isTrusted), which no script
    // of the page can make. It runs in the engine's isolated world, where the page's scripts can
    // neither see nor change it, and before them, so that none can stop the click from reaching
    // it. Each address so clicked may leave for the system's browser once.
    readonly property WebEngineScript userLinkWatcher: WebEngineScript {
        name: "kyUserLinks"
        worldId: WebEngineScript.ApplicationWorld
        injectionPoint: WebEngineScript.DocumentCreation
        runOnSubframes: false
        sourceCode: "(function () {"
                    + " var clicked = null;"
                    + " window.addEventListener('click', function (event) {"
                    + "  var link = event.isTrusted && event.target && event.target.closest"
                    + "   ? event.target.closest('a[href], area[href]') : null;"
                    + "  clicked = link ? String(link.href) : null;"
                    + " }, true);"
                    + " window.kyTakeUserLink = function (url) {"
                    + "  var taken = clicked !== null && clicked === url;"
                    + "  if (taken) clicked = null;"
                    + "  return taken;"
                    + " };"
                    + "})();"
    }

    function install() {
        if (guard.view)
            guard.view.userScripts = [guard.userLinkWatcher]
    }
    onViewChanged: install()
    Component.onCompleted: install()

    function navigationRequested(request) {
        if (!request.isMainFrame || guard.isOwnOrigin(request.url)
                || request.navigationType === WebEngineNavigationRequest.TypedNavigation
                || request.navigationType === WebEngineNavigationRequest.BackForwardNavigation
                || request.navigationType === WebEngineNavigationRequest.ReloadNavigation)
            return
        request.action = WebEngineNavigationRequest.IgnoreRequest
        var url = request.url
        if (request.navigationType !== WebEngineNavigationRequest.LinkClickedNavigation || !guard.opensOutside(url)) {
            console.warn("Navigation refused, not to the view's own site:", url)
            return
        }
        guard.openIfClicked(url, "Link")
    }

    // A page asking for a new window gets none: the system's browser opens the address instead,
    // and only when it is that of the link the user's last click reached. Any click or key of the
    // user lets a page's script ask (the web engine marks such windows userInitiated), so that
    // mark alone opens nothing; and no window is ever made that the page could lead elsewhere
    // afterwards.
    function newViewRequested(request) {
        var url = request.requestedUrl
        if (!request.userInitiated || !guard.opensOutside(url)) {
            console.warn("Window refused, not opened by the user:", url)
            return
        }
        guard.openIfClicked(url, "Window")
    }

    function openIfClicked(url, what) {
        var asked = "window.kyTakeUserLink ? window.kyTakeUserLink(" + JSON.stringify(String(url)) + ") : false"
        guard.view.runJavaScript(asked, WebEngineScript.ApplicationWorld, function (byUser) {
            if (byUser === true)
                Qt.openUrlExternally(url)
            else
                console.warn(what, "refused, not clicked by the user:", url)
        })
    }
}
