#pragma once

#include "KyAbstractModelObject.h"
#include "KyLoop.h"

#include <QVariant>

class KyPresetObject;

// The QML object of one loop of a ky-music track: its instrument's name and the preset
// object of that instrument, kept for the object's whole life.
class KyLoopObject : public KyAbstractModelObject<KyLoop>
{
    Q_OBJECT
    Q_PROPERTY(int nameForDevice_maxSize READ nameForDevice_maxSize CONSTANT)
    Q_PROPERTY(QString nameForDevice READ nameForDevice WRITE setNameForDevice NOTIFY nameForDeviceChanged)
    Q_PROPERTY(QVariant preset READ preset NOTIFY presetChanged)

public:
    KyLoopObject(const QSharedPointer<KyLoop> &loop, QObject *parent);

    int nameForDevice_maxSize() const;
    QString nameForDevice() const;
    QVariant preset() const;
    KyPresetObject *presetObject() const { return m_preset; }

    void setData(const QSharedPointer<KyLoop> &loop) override;

signals:
    void nameForDeviceChanged(QString nameForDevice);
    void presetChanged(QVariant preset);

public slots:
    void updateDisplayData() override;
    void setNameForDevice(QString value);

private:
    KyPresetObject *m_preset;
};
