#pragma once

#include "Version.h"
#include "VersionChecker.h"

#include <QList>
#include <QObject>
#include <QString>

class AbstractUpdateDialog;

// The update flow of one project: checks the update server and hands the result to its
// dialog.
class UpdateHandler : public QObject
{
    Q_OBJECT

public:
    UpdateHandler(VersionChecker::Project project, QString projectName, AbstractUpdateDialog *dialog,
                  QObject *parent);

    VersionChecker::Project project() const { return m_project; }
    QString projectName() const { return m_projectName; }

signals:
    void startChecking();

public slots:
    void checkUpdate(Version localVersion, VersionChecker::AuthorizationLevel auth,
                     VersionChecker::Project compatProject, Version compatVersion, QString serialNumber,
                     bool autoLaunch, bool forceUpdate, QList<VersionChecker::FileType> fileTypes,
                     bool ignoreMilestones);

private:
    VersionChecker::Project m_project;
    QString m_projectName;
    AbstractUpdateDialog *m_dialog;
};
