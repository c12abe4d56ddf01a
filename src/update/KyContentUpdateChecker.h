#pragma once

#include "JsonApiDocument.h"
#include "KyAnswerReader.h"
#include "Notification.h"
#include "Version.h"
#include "VersionChecker.h"

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class UpdateHandler;

// What the official ze-vorod and va-reze checkers share: the "projects" request of one project
// type with its time-out and failure texts, the walk over the reply's projects with at most one
// dialog-less update run at a time, and one walk at a time (a check asked for during a walk runs
// after it, with the newest arguments only). GUI thread only.
class KyContentUpdateChecker : public QObject
{
    Q_OBJECT

public:
    enum State { State_Idle = 0, State_Checking = 1, State_Updating = 2 };

    // A silent server would otherwise keep the waiting views up for good.
    static constexpr int kProjectsTimeoutMs = 30000;

    State state() const { return m_state; }
    void setProjectsTimeout(int ms) { m_timeoutMs = ms; }

signals:
    void stateChanged(KyContentUpdateChecker::State state);

public slots:
    void projectsReady();
    void checkNextProjectUpdate();

protected:
    KyContentUpdateChecker(const QString &projectType, QObject *parent);

    // Runs `start` at once when idle, else keeps it (replacing an earlier one) for the end of
    // the walk.
    void whenIdle(std::function<void()> start);
    // Sends the projects request; the state becomes State_Checking.
    void requestProjects();
    void setState(State state);

    // The checks every reply goes through before its resources: JSON, JSON:API, not an error
    // document. False with the notification details when refused.
    static bool readDocument(const QByteArray &body, QList<JsonApiResourceObject> *resources,
                             QString *details);
    static QString unexpectedResponseText();

    // Starts one dialog-less run; its outcome takes the next step of the walk, after
    // `downloaded` for a release that came.
    void
    startRun(VersionChecker::Project project, const QString &projectName, const Version &localVersion,
             std::function<void(QList<VersionChecker::UpdateFile>, Version, UpdateHandler *)> downloaded);

    int position() const { return m_position; }

    // Tells that the check failed, why in `details`; `unreachable`: no answer of the server.
    void notifyFailure(const QString &details, bool unreachable = false);
    // What the failure notification names, and its category.
    virtual QString failureText() const = 0;
    virtual Notification::Category failureCategory() const = 0;
    // Reads the body into the project list, through readProjectsAway.
    virtual void takeProjects(QByteArray body) = 0;
    // Reads the body with `read` here, and notifies a refusal.
    template<typename Info>
    QList<Info> readAndNotify(const QByteArray &body, QList<Info> (*read)(const QByteArray &, QString *))
    {
        QString failure;
        const QList<Info> projects = read(body, &failure);
        if (!failure.isEmpty())
            notifyFailure(failure);
        return projects;
    }
    // Reads the body with `read` away from the window's thread; back on it, notifies a refusal
    // (an empty list), hands the list to `take` and walks it.
    template<typename Info>
    void readProjectsAway(QByteArray body, QList<Info> (*read)(const QByteArray &, QString *),
                          std::function<void(const QList<Info> &)> take)
    {
        using Reading = QPair<QList<Info>, QString>;
        KyAnswerReader::read<Reading>(
            this, std::move(body),
            [read](const QByteArray &answer) {
                Reading reading;
                reading.first = read(answer, &reading.second);
                return reading;
            },
            [this, take](Reading reading) {
                if (!reading.second.isEmpty())
                    notifyFailure(reading.second);
                take(reading.first);
                walkProjects();
            });
    }
    virtual int projectCount() const = 0;
    // Deals with the project at that position: true when a run was started.
    virtual bool takeUpProject(int index) = 0;
    virtual void afterStateChange() {}
    virtual void afterStep() {}
    virtual const char *projectTypeLogName() const = 0;

private slots:
    void handleNetworkError(QNetworkReply::NetworkError error);
    void projectsTimedOut();

private:
    void walkProjects();

    QString m_projectType;
    State m_state = State_Idle;
    int m_position = -1;
    int m_timeoutMs = kProjectsTimeoutMs;
    QPointer<QNetworkReply> m_reply;
    bool m_timedOut = false;
    QTimer m_timeout;
    std::function<void()> m_pending;
};
