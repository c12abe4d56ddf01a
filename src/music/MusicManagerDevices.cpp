// The instrument lists of the ky-music page: one list, model and proxy per owned
// instrument of a supported protocol, row = music slot, kept in step with the instrument
// worker.
#include "KyDeviceList.h"
#include "KyLibraryDevices.h"
#include "KyLogging.h"
#include "KyMusicModel.h"
#include "KyMusicProxyModel.h"
#include "ListModel.h"
#include "MusicManager.h"
#include "ThreadKyZidur.h"

#include <QMetaEnum>

void MusicManager::addDeviceMusicList(KyDevicePtr deviceStruct)
{
    if (!deviceStruct) {
        return;
    }
    const QString serialNumber = deviceStruct->getSerialNumber();
    const KyDevice::Type type = deviceStruct->getType();
    qCDebug(LOG_CAT_MUSIC) << serialNumber;
    const int numMusics = ThreadKyZidur::numMusics(type);
    switch (KyLibraryDevices::qualify(*deviceStruct, ThreadKyZidur::currentlySupportedApiMajor(type),
                                      numMusics)) {
    case KyLibraryDevices::NotHandled:
        qCDebug(LOG_CAT_MUSIC) << "This type of device doesn't handle ky-musics:" << type;
        return;
    case KyLibraryDevices::FlashMe:
        qCDebug(LOG_CAT_MUSIC) << "This device is in \"flash me\" state";
        return;
    case KyLibraryDevices::Refused:
        if (m_deviceModels.contains(serialNumber)) {
            removeDeviceMusicList(serialNumber);
        }
        return;
    case KyLibraryDevices::Qualifies:
        break;
    }
    m_defaultListModel->addList(QSharedPointer<KyDeviceList>::create(deviceStruct));
    if (m_deviceModels.contains(serialNumber)) {
        return;
    }
    auto *model = new KyMusicModel(this, numMusics);
    // Its slots stand for nothing until the instrument is read.
    model->setContentRead(false);
    m_deviceModels.insert(serialNumber, model);
    auto *proxy = new KyMusicProxyModel(this);
    proxy->setSourceModel(model);
    m_deviceProxies.insert(serialNumber, proxy);
}

void MusicManager::addKyZidurMusicModel(QString serialNumber, QList<KyModelDisplayData> musicListDisplayData)
{
    qCDebug(LOG_CAT_MUSIC) << serialNumber;
    KyMusicModel *model = m_deviceModels.value(serialNumber);
    if (!model) {
        return;
    }
    // Row = slot for every slot, also when the instrument reported fewer slots than it has.
    const int slotCount = model->rowCount();
    QList<KyModelDisplayData> rows = musicListDisplayData.mid(0, slotCount);
    for (int slot = rows.size(); slot < slotCount; ++slot) {
        rows.append(
            KyModelDisplayData(true, true, false, QString(), -1, QStringList(), slot, serialNumber, {}));
    }
    model->resetModelFromDisplayData(rows);
    model->setContentRead(true);
}

void MusicManager::updateKyZidurMusicModelDisplayData(QString serialNumber, int numMusic,
                                                      KyModelDisplayData musicDisplayData)
{
    qCDebug(LOG_CAT_MUSIC) << serialNumber << numMusic;
    if (KyMusicModel *model = m_deviceModels.value(serialNumber)) {
        model->setRowDisplayData(numMusic, musicDisplayData);
    }
}

void MusicManager::updateKyZidurMusicModel(QString serialNumber, int numMusic, KyMusicPtr music)
{
    qCDebug(LOG_CAT_MUSIC) << serialNumber << numMusic;
    if (KyMusicModel *model = m_deviceModels.value(serialNumber)) {
        model->setRowData(numMusic, music);
    }
}

void MusicManager::removeDeviceMusicList(QString serialNumber)
{
    qCDebug(LOG_CAT_MUSIC) << serialNumber;
    // An instrument that never had a list (not the user's, or of another protocol) leaves
    // nothing to remove: nothing is wrong.
    if (!m_deviceModels.contains(serialNumber) && !m_deviceProxies.contains(serialNumber)) {
        qCDebug(LOG_CAT_MUSIC) << "No ky-music list for sn" << serialNumber;
        return;
    }
    m_defaultListModel->removeListFromSerialNumber(serialNumber);
    if (KyMusicModel *model = m_deviceModels.take(serialNumber)) {
        delete model;
    } else {
        qCCritical(LOG_CAT_MUSIC) << "No model for sn" << serialNumber;
    }
    if (KyMusicProxyModel *proxy = m_deviceProxies.take(serialNumber)) {
        delete proxy;
    } else {
        qCCritical(LOG_CAT_MUSIC) << "No proxy model for sn" << serialNumber;
    }
}
