/*
 * Keeps a list of loop objects in step with the loops of a track. The constructor builds them all;
 * setData later updates them in place when the number of loops is unchanged and rebuilds them
 * otherwise.
 */
#include "KyTrackObject.h"

#include "KyLoopObject.h"

KyTrackObject::KyTrackObject(const QSharedPointer<KyTrack> &track, QObject *parent)
    : KyAbstractModelObject<KyTrack>(track, parent)
{
    updateDisplayData();
    buildLoops(track);
}

void KyTrackObject::buildLoops(const QSharedPointer<KyTrack> &track)
{
    // Old loop objects stay children of the track and go with it.
    m_loops.clear();
    const auto loops = track ? track->getLoops() : QSharedPointer<KyArray<KyLoop>>();
    if (!loops) {
        return;
    }
    for (int i = 0; i < loops->count(); ++i) {
        m_loops.append(new KyLoopObject(loops->at(i), this));
    }
}

KyLoopObject *KyTrackObject::loopAt(int index) const
{
    if (index < 0 || index >= m_loops.size()) {
        return nullptr;
    }
    return qobject_cast<KyLoopObject *>(m_loops.at(index));
}

void KyTrackObject::setData(const QSharedPointer<KyTrack> &track)
{
    // The comparison is by pointer, so passing the held track again after editing it in place does
    // nothing.
    const QSharedPointer<KyTrack> held = data();
    if (track == held) {
        return;
    }
    bool loopsChangedMark = false;
    bool countChanged = false;
    const auto newLoops = track ? track->getLoops() : QSharedPointer<KyArray<KyLoop>>();
    const auto oldLoops = held ? held->getLoops() : QSharedPointer<KyArray<KyLoop>>();
    // With four loops before and after and just the third replaced, one loop object gets new data
    // and the list stays the same, so QML keeps its objects.
    if (track && held && newLoops && oldLoops && newLoops->count() == m_loops.size() &&
        oldLoops->count() == m_loops.size()) {
        for (int i = 0; i < m_loops.size(); ++i) {
            if (newLoops->at(i) != oldLoops->at(i)) {
                loopAt(i)->setData(newLoops->at(i));
                loopsChangedMark = true;
            }
        }
    } else {
        buildLoops(track);
        loopsChangedMark = true;
        countChanged = true;
    }
    // The new track is stored before the signals, so receivers that read this object see the new
    // data.
    storeData(track);
    updateDisplayData();
    emit hasDataChanged();
    if (loopsChangedMark) {
        emit loopsChanged(m_loops);
    }
    if (countChanged) {
        emit nbLoopChanged(m_loops.size());
    }
}

void KyTrackObject::updateDisplayData()
{
    const bool none = !data();
    setDisplayData(KyModelDisplayData(none, none, true, QString(), -1, QStringList(), -1, QString(), {}));
}
