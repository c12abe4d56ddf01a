#pragma once

// The instrument side of the library tests: the device worker on a thread of its own against the
// simulated bus, beside the real database worker started as the tests' user.
#include "../database/LibraryTestSupport.h"
#include "KySimBus.h"
#include "KySimInstrument.h"
#include "KyWait.h"
#include "SimInstruments.h"
#include "ThreadKyZidur.h"
#include "ThreadLocal.h"

#include <QThread>
#include <QtTest>

#include <memory>

class DeviceWorkerRig
{
public:
    // Installs the simulated bus, moves the device worker to its thread and starts the database
    // worker as the tests' user.
    bool start()
    {
        KySimBus::instance().install(true);
        worker = ThreadKyZidur::getInstance();
        worker->moveToThread(&m_thread);
        m_thread.start();
        support.reset(new LibraryTestSupport);
        local = ThreadLocal::getInstance();
        return support->startAsMe(local);
    }

    // Ends the device worker and its thread, then takes the simulated bus away.
    bool stop(int timeoutMs)
    {
        QMetaObject::invokeMethod(worker, "deleteLater", Qt::QueuedConnection);
        m_thread.quit();
        if (!m_thread.wait(timeoutMs))
            return false;
        KySimBus::instance().uninstall();
        return true;
    }

    // Plugs `instrument` (under `serial`) with the user `userId` logged in; its firmware check ends at
    // once, as offline, and the sound manager's soundbank check follows. True once the manager
    // holds the instrument's sounds, slot 0 read from it.
    template<class SoundManagerT>
    bool plugAndReadSounds(SoundManagerT &manager, const std::shared_ptr<KySimInstrument> &instrument,
                           const QString &serial, int userId, const QString &user, int timeoutMs)
    {
        KySimBus::instance().plug(instrument);
        emit local->userIdChanged(userId, user);
        if (!KyWait::until([&] { return manager.getDeviceSoundModel(serial) != nullptr; }, timeoutMs))
            return false;
        QMetaObject::invokeMethod(worker, "handleUpdateDone", Qt::QueuedConnection, Q_ARG(QString, serial));
        return KyWait::until(
            [&] {
                return manager.getDeviceSoundModel(serial) &&
                       manager.getDeviceSoundModel(serial)->objectAt(0)->isOnDevice();
            },
            timeoutMs);
    }

    std::unique_ptr<LibraryTestSupport> support;
    ThreadLocal *local = nullptr;
    ThreadKyZidur *worker = nullptr;

private:
    QThread m_thread;
};
