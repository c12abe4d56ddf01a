import QtQuick 2.15
import QtWebEngine 1.10
import "../Util"

// The web view of the file-sharing site, with a web-engine profile of its own. Kept in a file
// of its own and loaded on demand, so that the web engine starts only when the site is shown.
//
// The view stays on the site: files are saved only from the site's own origin (scheme, host and
// port), and a link to anywhere else opens in the system's browser when the user follows it.
// A page may otherwise lead the view anywhere, and any page could drop any file into the
// downloads folder unasked.
WebEngineView {
    id: root
    objectName: "fileSharingView"
    // A page that cannot be reached is told by the page of the program's own over the view.
    settings.errorPageEnabled: false

    // Tells whether an address is of the community site's own origin.
    property var isSiteOrigin: function (url) { return false }

    signal pageLoaded()
    signal downloadStarted(var download)
    // completed: the download ended with the whole file saved at path.
    signal downloadEnded(var download, bool completed, string path)

    profile: WebEngineProfile {
        storageName: "ky-community"
        onDownloadRequested: {
            if (!root.isSiteOrigin(download.url)) {
                console.warn("Download refused, not from the community site:", download.url)
                download.cancel()
                return
            }
            download.accept()
            root.downloadStarted(download)
        }
        onDownloadFinished: {
            if (!root.isSiteOrigin(download.url))
                return
            root.downloadEnded(download, download.state === WebEngineDownloadItem.DownloadCompleted,
                               download.downloadDirectory + "/" + download.downloadFileName)
        }
    }

    // A page may take the view only to the site's own pages; a link elsewhere that the user
    // followed opens in the system's browser. Frames are the page's business: their downloads
    // meet the check above.
    KyWebGuard {
        id: guard
        view: root
        isOwnOrigin: function (url) { return root.isSiteOrigin(url) }
    }
    onNavigationRequested: guard.navigationRequested(request)
    // A new window of the site's own stays unopened; one elsewhere opens in the system's browser
    // when the user clicked its link.
    onNewViewRequested: {
        if (root.isSiteOrigin(request.requestedUrl))
            console.warn("Window refused, of the site's own:", request.requestedUrl)
        else
            guard.newViewRequested(request)
    }

    // Writes the account into the login form of the page shown when it is the site's login page
    // at loginPage (whatever its query or fragment), and only while the site does not mark it as
    // a logged-in user's page (the class "logged-in" on its body): into the two fields of the top
    // document, never a frame's. The script runs in a world of the program's own: the page shares
    // the fields with it, not its script objects, so that no hook the page planted on the fields
    // sees the values on their way.
    function fillLoginForm(loginPage, login, password) {
        var script = "(function () {"
                + " var wanted = new URL(" + JSON.stringify(String(loginPage)) + ");"
                + " if (location.origin !== wanted.origin || location.pathname !== wanted.pathname) return false;"
                + " if (!document.body || document.body.classList.contains('logged-in')) return false;"
                + " var login = document.getElementById('ks_user_login');"
                + " var pass = document.getElementById('ks_user_pass');"
                + " if (!login || !pass || login.tagName !== 'INPUT' || pass.tagName !== 'INPUT') return false;"
                + " login.value = " + JSON.stringify(String(login)) + ";"
                + " pass.value = " + JSON.stringify(String(password)) + ";"
                + " return true;"
                + "})()"
        root.runJavaScript(script, WebEngineScript.ApplicationWorld)
    }

    onLoadingChanged: {
        if (loadRequest.status === WebEngineView.LoadSucceededStatus)
            root.pageLoaded()
        else if (loadRequest.status === WebEngineView.LoadFailedStatus)
            console.error("Page failed to load:", loadRequest.url, loadRequest.errorString)
    }
}
