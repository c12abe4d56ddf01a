#pragma once

// The start and end of a window flow on the real program, for a flow's test class to derive from
// (besides QObject): the local test web service the program talks to, the simulated instrument
// bus, the main manager and its window shown, a user logged in through the welcome and login
// dialogues, and the instruments the flow plugs; at the end the instruments unplugged, the program
// closed once its transfers and downloads ended and its workers given time to end, and the bus
// taken away. What differs from flow to flow is said in Options. Builds on ProgramSession.
#include "KySimBus.h"
#include "KySimInstrument.h"
#include "LocalService.h"
#include "MainManager.h"
#include "ProgramSession.h"
#include "SoundManager.h"
#include "ThreadKyZidur.h"

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QQuickWindow>
#include <QSettings>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

class WindowFixture
{
public:
    // How a flow starts the program and ends it, each setting given by name:
    // `Options().logIn("alice", password).at(QPoint(0, 0))`.
    class Options
    {
    public:
        // The user logs in through the welcome and login dialogues once the window shows, with
        // `beforeOk` run before "Ok" (a screenshot, say); without it the window shows the welcome.
        Options &logIn(const QString &user, const QString &password,
                       const std::function<void()> &beforeOk = {})
        {
            m_user = user;
            m_password = password;
            m_beforeOk = beforeOk;
            return *this;
        }
        // The window's size, 1400 x 1000 without it.
        Options &size(const QSize &size)
        {
            m_size = size;
            return *this;
        }
        // Where the window shows on the screen, where the window system puts it without it.
        Options &at(const QPoint &position)
        {
            m_position = position;
            return *this;
        }
        // How long the welcome, the login and each of its steps may take.
        Options &timeout(int timeoutMs)
        {
            m_timeoutMs = timeoutMs;
            return *this;
        }
        // The language the program starts in, as a user who chose it ("fr_FR"); the program reads
        // it once, when it starts.
        Options &language(const QString &locale)
        {
            m_language = locale;
            return *this;
        }
        // The program looks for USB devices on the machine's own bus, not on the simulated one.
        Options &machineBus()
        {
            m_simulatedBus = false;
            return *this;
        }
        // Each instrument's soundbank check runs as in the program, with the service: the flow
        // answers its offer. Without it the check ends at once, as one that found nothing.
        Options &soundbankCheck()
        {
            m_soundbankCheck = true;
            return *this;
        }
        // The main manager is deleted at the end, once its workers have ended.
        Options &deleteAtEnd()
        {
            m_deleteAtEnd = true;
            return *this;
        }

    private:
        friend class WindowFixture;
        QString m_user;
        QString m_password;
        std::function<void()> m_beforeOk;
        QSize m_size{1400, 1000};
        std::optional<QPoint> m_position;
        int m_timeoutMs = 30000;
        QString m_language;
        bool m_simulatedBus = true;
        bool m_soundbankCheck = false;
        bool m_deleteAtEnd = false;
    };

protected:
    // The service runs from here on (started with `serviceOptions` on its command line, "--demo"
    // say), and the program's network clients will go to it.
    explicit WindowFixture(const QStringList &serviceOptions = {})
        : m_service(serviceOptions)
    {
        if (m_service.isRunning())
            ProgramSession::useService(m_service.baseUrl());
    }

    // An account of `name` on the service (its address name@example.org); its id, 0 or less when
    // the service refused it.
    int addAccount(const QString &name, const QString &password)
    {
        return m_service.addUser(name, password, name + QStringLiteral("@example.org"));
    }

    // Starts the program as `options` say: the simulated bus installed, the main manager started
    // against the service, its window shown and active, and the user logged in when one is
    // named. Returns the window (m_window), nullptr when the service did not run, the window did
    // not show or the login failed.
    QQuickWindow *startProgram(const Options &options)
    {
        m_options = options;
        if (!m_service.isRunning()) {
            qWarning("starting: the local service does not run");
            return nullptr;
        }
        if (!options.m_language.isEmpty())
            QSettings().setValue(QStringLiteral("lang/lastLocale"), options.m_language);
        if (options.m_simulatedBus)
            KySimBus::instance().install(true);
        m_manager = MainManager::getInstance();
        m_window = ProgramSession::start(m_manager, m_service.baseUrl(), options.m_size, options.m_position);
        if (m_window && !options.m_user.isEmpty() &&
            !ProgramSession::logIn(m_manager, m_window, options.m_user, options.m_password,
                                   options.m_timeoutMs, options.m_beforeOk))
            m_window = nullptr;
        if (m_window && options.m_soundbankCheck) {
            ThreadKyZidur *worker = ThreadKyZidur::getInstance();
            QObject::disconnect(worker, &ThreadKyZidur::checkSoundbankUpdate, worker, nullptr);
            if (!QObject::connect(worker, SIGNAL(checkSoundbankUpdate(QString)), m_manager->soundManager(),
                                  SLOT(updatedKyZidurDetected(QString))))
                m_window = nullptr;
        }
        return m_window;
    }

    QQuickWindow *startProgram() { return startProgram(Options()); }

    // Plugs `sim` into the simulated bus; the end unplugs it if it is still plugged.
    void plugInstrument(const std::shared_ptr<KySimInstrument> &sim)
    {
        m_plugged << sim;
        KySimBus::instance().plug(sim);
    }

    // Plugs `sim` and waits until the program has read its content and it stays at rest.
    bool plugAtRest(const std::shared_ptr<KySimInstrument> &sim, int timeoutMs = 60000)
    {
        plugInstrument(sim);
        return ProgramSession::instrumentsAtRest({QString::fromStdString(sim->serial)}, timeoutMs);
    }

    // The end of the flow: the instruments it plugged unplugged, the program closed as a user who
    // lets a transfer or a download end first would, its workers given time to end (the manager
    // deleted then, when the options say so), and the simulated bus taken away.
    void endProgram()
    {
        for (const std::shared_ptr<KySimInstrument> &sim : qAsConst(m_plugged))
            KySimBus::instance().unplug(sim);
        m_plugged.clear();
        const QPointer<MainManager> manager(m_manager);
        if (manager) {
            ProgramSession::closeAfterWork(manager);
            if (!ProgramSession::workersEnded(manager))
                qWarning("closing: the workers did not end");
            if (m_options.m_deleteAtEnd)
                delete manager.data();
        }
        m_manager = nullptr;
        m_window = nullptr;
        KySimBus::instance().uninstall();
    }

    LocalService m_service;
    MainManager *m_manager = nullptr;
    QQuickWindow *m_window = nullptr;

private:
    Options m_options;
    QList<std::shared_ptr<KySimInstrument>> m_plugged;
};
