#pragma once

// The real program in a window benchmark's process, started as a user meets it: a home of its
// own, the local test web service with one account, the main window shown and that user logged
// in. prepare() comes before the application object, startLoggedIn() after it, runAndClose() last.
#include "../../tests/support/ProgramSession.h"
#include "LocalService.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

#include <unistd.h>

namespace BenchSession {

// The web engine's sandbox off when run as root (it cannot start there), debug lines off unless
// asked for, and `home` as the program's home.
inline void prepare(const QTemporaryDir &home)
{
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "*.debug=false");
    ProgramSession::useHome(home.path());
}

// The service started in `service` with the account "bench", the program started against it with
// its window at `size`, and "bench" logged in. The window, or nullptr after a warning saying what
// did not come.
inline QQuickWindow *startLoggedIn(std::unique_ptr<LocalService> &service, const QSize &size, int timeoutMs)
{
    ProgramSession::nameApplication();
    service = std::make_unique<LocalService>();
    if (!service->isRunning()) {
        qWarning("the local test service did not start");
        return nullptr;
    }
    ProgramSession::useService(service->baseUrl());
    if (service->addUser(QStringLiteral("bench"), QStringLiteral("bench-pass"),
                         QStringLiteral("bench@example.org")) <= 0) {
        qWarning("the local test service refused the account");
        return nullptr;
    }
    MainManager *manager = MainManager::getInstance();
    QQuickWindow *window = ProgramSession::start(manager, service->baseUrl(), size);
    if (!window || !ProgramSession::logIn(manager, window, QStringLiteral("bench"),
                                          QStringLiteral("bench-pass"), timeoutMs)) {
        qWarning("the program did not come up logged in");
        return nullptr;
    }
    return window;
}

// The registered benchmarks run as the command line picks them, then the program closed and the
// service stopped; what main() returns.
inline int runAndClose(int &argc, char **argv, std::unique_ptr<LocalService> &service)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ProgramSession::closeProgram();
    service.reset();
    return 0;
}

} // namespace BenchSession
