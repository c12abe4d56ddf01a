#pragma once

#include <QObject>
#include <QString>

// The dialog side of an update flow: how its results reach the user.
class AbstractUpdateDialog : public QObject
{
    Q_OBJECT

public:
    explicit AbstractUpdateDialog(QObject *parent = nullptr);

    bool isManualUpdateMode() const { return m_manualMode; }

signals:
    // The flow ended without installing anything; not emitted in manual mode.
    void updateDone(QString info = QString());

public slots:
    void activateManualUpdateMode();

private:
    bool m_manualMode = false;
};
