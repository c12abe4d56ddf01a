import QtQuick 2.15
import QtWebEngine 1.10

// The web view of the file-sharing site, with a web-engine profile of its own. Kept in a file
// of its own and loaded on demand, so that the web engine starts only when the site is shown.
WebEngineView {
    id: root
    objectName: "fileSharingView"

    signal pageLoaded()
    signal downloadStarted(var download)
    // completed: the download ended with the whole file saved at path.
    signal downloadEnded(var download, bool completed, string path)

    profile: WebEngineProfile {
        storageName: "ky-community"
        onDownloadRequested: {
            download.accept()
            root.downloadStarted(download)
        }
        onDownloadFinished: root.downloadEnded(download,
                                               download.state === WebEngineDownloadItem.DownloadCompleted,
                                               download.downloadDirectory + "/" + download.downloadFileName)
    }
    onLoadingChanged: {
        if (loadRequest.status === WebEngineView.LoadSucceededStatus)
            root.pageLoaded()
        else if (loadRequest.status === WebEngineView.LoadFailedStatus)
            console.error("Page failed to load:", loadRequest.url, loadRequest.errorString)
    }
}
