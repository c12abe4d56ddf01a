/*
 * Manages the one simulated instrument a process can present. Installing checks the model name,
 * switches the bus to simulation, restores the instrument's memory and only then plugs it in.
 * Uninstalling stores the memory before the bus is reset. A lock guards the shared pointer
 * throughout, and an exit routine covers programs that never uninstall.
 */
#include "KySimulatedInstrument.h"

#include "KySimBus.h"
#include "KySimInstrument.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>

#include <memory>

namespace {

QMutex presentedLock;
std::shared_ptr<KySimInstrument> presented;
bool storeAtExitRegistered = false;

// The program may end without letting go of the instrument: what it wrote last is kept
// when the application object goes.
void storeAtExit()
{
    std::shared_ptr<KySimInstrument> instrument;
    {
        QMutexLocker locker(&presentedLock);
        // The copied pointer keeps the instrument alive while it is stored after the lock is
        // released.
        instrument = presented;
    }
    if (instrument)
        instrument->storeMemoryIfChanged();
}

} // namespace

QString KySimulatedInstrument::memoryFileName(const QString &model)
{
    return QStringLiteral("simulated-instrument-%1.bin").arg(model);
}

bool KySimulatedInstrument::installFromEnvironment()
{
    // Trimmed and lowered because install() compares exactly: " Pro " becomes "pro".
    const QString model = QString::fromLocal8Bit(qgetenv(EnvironmentVariable)).trimmed().toLower();
    if (model.isEmpty())
        return false;
    return install(model, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

bool KySimulatedInstrument::install(const QString &model, const QString &memoryFolder)
{
    KySimInstrument::Model which;
    if (model == QLatin1String("pro"))
        which = KySimInstrument::Model_Pro;
    else if (model == QLatin1String("s"))
        which = KySimInstrument::Model_S;
    else if (model == QLatin1String("l"))
        which = KySimInstrument::Model_L;
    else
        return false;
    QMutexLocker locker(&presentedLock);
    // An instrument already presented stays, even if another valid model is asked for.
    if (presented)
        return true;
    KySimBus::instance().install(true);
    presented = std::make_shared<KySimInstrument>(which);
    if (!memoryFolder.isEmpty()) {
        presented->keepMemoryIn(QDir(memoryFolder).filePath(memoryFileName(model)));
        // Registered once per process, and only when an application object exists, since its
        // destruction runs the routine.
        if (!storeAtExitRegistered && QCoreApplication::instance()) {
            qAddPostRoutine(storeAtExit);
            storeAtExitRegistered = true;
        }
    }
    KySimBus::instance().plug(presented);
    return true;
}

void KySimulatedInstrument::uninstall()
{
    QMutexLocker locker(&presentedLock);
    if (!presented)
        return;
    presented->storeMemoryIfChanged();
    KySimBus::instance().uninstall();
    KySimBus::instance().reset(true);
    presented.reset();
}
