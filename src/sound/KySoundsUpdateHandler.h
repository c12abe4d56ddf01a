#pragma once

#include "KySound.h"
#include "Version.h"

#include <QMap>
#include <QObject>

// The checker of the official ze-vorods. For now it keeps the library's versions it is
// handed and stays idle: the check against the update server comes with the updates.
class KySoundsUpdateHandler : public QObject
{
    Q_OBJECT

public:
    enum State { State_Idle = 0, State_Checking = 1, State_Updating = 2 };
    Q_ENUM(State)

    explicit KySoundsUpdateHandler(QObject *parent = nullptr);

    State state() const { return m_state; }
    // The official versions of the library at the last check, by sound id.
    QMap<int, Version> checkedVersions() const { return m_checkedVersions; }

    void checkUpdates(const QMap<int, Version> &versions);

signals:
    void stateChanged(KySoundsUpdateHandler::State state);
    void kySoundProjectsReceived();
    void updateReady(KySoundPtr sound, QString logs);

private:
    State m_state = State_Idle;
    QMap<int, Version> m_checkedVersions;
};
