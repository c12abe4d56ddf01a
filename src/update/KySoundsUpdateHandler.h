#pragma once

#include "KyContentUpdateChecker.h"
#include "KySound.h"

#include <QMap>

// One official ze-vorod as the web service's project list gives it.
struct KySoundProjectInfo
{
    int soundId = -1;
    int defaultSlotL = -1;
    int defaultSlotS = -1;
    bool isInLFactorySndbk = false;
    bool isInSFactorySndbk = false;
    QString name;
    int soundType = 0;
    int soundCategory = 0;
    Version latestVersion;
};

// Keeps the official ze-vorods of the library current without asking the user: fetches the
// project list, then updates each outdated sound, one run at a time. The sound library manager
// owns it, gives it its versions and stores what it hands over.
class KySoundsUpdateHandler : public KyContentUpdateChecker
{
    Q_OBJECT

public:
    explicit KySoundsUpdateHandler(QObject *parent = nullptr);

    QList<KySoundProjectInfo> projects() const { return m_projects; }
    // The library's official versions of the newest check asked for, by sound id.
    QMap<int, Version> checkedVersions() const { return m_requestedVersions; }
    // Starts a check with the library's versions by sound id; during a walk it follows the walk.
    void checkUpdates(const QMap<int, Version> &versions);
    // Reads a reply body, all or nothing: an empty list (and a notification) on any problem.
    QList<KySoundProjectInfo> parseProjects(const QByteArray &reply);
    // The same without the notification: on a refusal, an empty list and why, for the user.
    static QList<KySoundProjectInfo> readProjects(const QByteArray &reply, QString *failure);

signals:
    void kySoundProjectsReceived();
    void updateReady(KySoundPtr sound, QString logs);

protected:
    QString failureText() const override;
    Notification::Category failureCategory() const override;
    void takeProjects(QByteArray body) override;
    int projectCount() const override { return m_projects.size(); }
    bool takeUpProject(int index) override;
    const char *projectTypeLogName() const override { return "kysound"; }

private:
    QMap<int, Version> m_versions;
    QMap<int, Version> m_requestedVersions;
    QList<KySoundProjectInfo> m_projects;
};
