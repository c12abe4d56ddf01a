#include "UpdateHandler.h"

#include "AbstractUpdateDialog.h"
#include "KyLogging.h"

#include <QTimer>

UpdateHandler::UpdateHandler(VersionChecker::Project project, QString projectName,
                             AbstractUpdateDialog *dialog, QObject *parent)
    : QObject(parent)
    , m_project(project)
    , m_projectName(std::move(projectName))
    , m_dialog(dialog)
{}

void UpdateHandler::checkUpdate(Version localVersion, VersionChecker::AuthorizationLevel auth,
                                VersionChecker::Project compatProject, Version, QString, bool, bool,
                                QList<VersionChecker::FileType>, bool)
{
    qCDebug(LOG_CAT_UPDATE) << m_projectName << localVersion << auth << compatProject;
    emit startChecking();
    // The flow does not ask the update server yet: the check ends at once, as an offline
    // one does, so start-up goes on.
    AbstractUpdateDialog *dialog = m_dialog;
    QTimer::singleShot(0, dialog, [dialog]() {
        if (!dialog->isManualUpdateMode()) {
            emit dialog->updateDone();
        }
    });
}
