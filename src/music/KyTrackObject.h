/*
 * Presents a track to QML as a list of loop objects and a count, each with its own change signal,
 * which setData emits when it replaces the track.
 */
#pragma once

#include "KyAbstractModelObject.h"
#include "KyTrack.h"

#include <QObjectList>
#include <QVariant>

class KyLoopObject;

// The QML object of one track of a ky-music: one loop object per loop of the track.
class KyTrackObject : public KyAbstractModelObject<KyTrack>
{
    Q_OBJECT
    Q_PROPERTY(QVariant loops READ loops NOTIFY loopsChanged)
    Q_PROPERTY(int nbLoop READ nbLoop NOTIFY nbLoopChanged)

public:
    KyTrackObject(const QSharedPointer<KyTrack> &track, QObject *parent);

    QVariant loops() const { return QVariant::fromValue(m_loops); }
    int nbLoop() const { return m_loops.size(); }
    KyLoopObject *loopAt(int index) const;

    void setData(const QSharedPointer<KyTrack> &track) override;

signals:
    void loopsChanged(QObjectList loops);
    void nbLoopChanged(int nbLoop);

public slots:
    void updateDisplayData() override;

private:
    void buildLoops(const QSharedPointer<KyTrack> &track);

    // Holds KyLoopObject children of this object; loopAt checks the range and casts an entry back.
    QObjectList m_loops;
};
