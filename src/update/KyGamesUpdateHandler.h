#pragma once

#include "KyContentUpdateChecker.h"
#include "KyGame.h"
#include "KyGameDisplayData.h"
#include "KyMusic.h"
#include "KySound.h"

#include <QMap>

// One va-reze project of the web service's list.
struct KyGameProjectInfo
{
    int gameId = 0;
    QString name;
    Version latestVersion;
};

// Keeps the library's va-rezes in step with the published ones, and installs those the library
// lacks: fetches the project list, then downloads each outdated va-reze, one run at a time, and
// hands game, music and ze-vorods to the database worker. The world manager owns it.
class KyGamesUpdateHandler : public KyContentUpdateChecker
{
    Q_OBJECT

public:
    explicit KyGamesUpdateHandler(QObject *parent = nullptr);

    int updateProgressValue() const;
    QList<KyGameProjectInfo> projects() const { return m_projects; }
    // Starts a check with the stored va-rezes; during a walk it follows the walk.
    void checkUpdates(const QList<KyGameDisplayData> &games);
    QList<KyGameProjectInfo> parseProjects(const QByteArray &reply);
    // The same without the notification: on a refusal, an empty list and why, for the user.
    static QList<KyGameProjectInfo> readProjects(const QByteArray &reply, QString *failure);

signals:
    void updateProgressValueChanged(int value);
    void kyGameProjectsReceived();
    void updateReady(KyGamePtr game, KyMusicPtr music, QList<KySoundPtr> sounds, QString logs);

protected:
    QString failureText() const override;
    Notification::Category failureCategory() const override;
    void takeProjects(QByteArray body) override;
    int projectCount() const override { return m_projects.size(); }
    bool takeUpProject(int index) override;
    void afterStateChange() override;
    void afterStep() override;
    const char *projectTypeLogName() const override { return "kygame"; }

private:
    void readRelease(const KyGameProjectInfo &project, const QList<VersionChecker::UpdateFile> &files,
                     const QString &logs);

    QMap<int, Version> m_versions;
    QList<KyGameProjectInfo> m_projects;
};
