#include "KySimulatedInstrument.h"

#include "KySimBus.h"
#include "KySimInstrument.h"

#include <QMutex>
#include <QMutexLocker>

#include <memory>

namespace {

QMutex presentedLock;
std::shared_ptr<KySimInstrument> presented;

} // namespace

bool KySimulatedInstrument::installFromEnvironment()
{
    const QString model = QString::fromLocal8Bit(qgetenv(EnvironmentVariable)).trimmed().toLower();
    if (model.isEmpty())
        return false;
    return install(model);
}

bool KySimulatedInstrument::install(const QString &model)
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
    if (presented)
        return true;
    KySimBus::instance().install(true);
    presented = std::make_shared<KySimInstrument>(which);
    KySimBus::instance().plug(presented);
    return true;
}

void KySimulatedInstrument::uninstall()
{
    QMutexLocker locker(&presentedLock);
    if (!presented)
        return;
    KySimBus::instance().uninstall();
    KySimBus::instance().reset(true);
    presented.reset();
}
