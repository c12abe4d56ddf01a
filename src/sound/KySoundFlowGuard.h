#pragma once

#include <QPointer>
#include <QString>

class KySoundModel;
class SoundManager;

// What a sound flow holds of an instrument across a nested wait (a fetch, a modal, a
// message box): the flow asks gone() after each wait and ends quietly once the manager
// or the instrument's model has gone or been replaced.
class KySoundFlowGuard
{
public:
    KySoundFlowGuard(const SoundManager *manager, const QString &serialNumber);

    bool gone() const;
    KySoundModel *model() const { return gone() ? nullptr : m_model.data(); }
    QString serialNumber() const { return m_serialNumber; }

private:
    QPointer<const SoundManager> m_manager;
    QString m_serialNumber;
    QPointer<KySoundModel> m_model;
};
