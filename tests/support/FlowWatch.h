#pragma once

// The watch over a window test, one per process, started by the window driver's first use. Qt's
// own dialogs run an event loop of their own, and whatever opened one only returns once it is
// answered: a question nobody answers would hold the test until ctest killed it, without a word.
// Here a dialog that no answerer has taken fails the test at once, naming its title and text with
// a picture of the screen, and is closed so that whatever opened it returns. A test function, or
// the whole run, that outlives its time limit ends with the same report a little before Qt's
// watchdog or ctest would end it blind. Every failure of a test function gets the report too: the
// step the test named, the last events given to the window, the dialogs and windows shown, and a
// screenshot kept under the build folder (KY_FAILURE_DIR, or "failures" beside the test program).
#include "KyWait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QMutex>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QtTest/private/qabstracttestlogger_p.h>
#include <QtTest/private/qtestlog_p.h>
#include <QtTest/private/qtestresult_p.h>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

#include <unistd.h>

class FlowWatch : public QObject
{
public:
    // Whether an answerer takes a dialog shown.
    using Claim = std::function<bool(QWidget *)>;

    // The watch of this process, started at the first call once the application object exists;
    // nullptr before.
    static FlowWatch *instance()
    {
        QPointer<FlowWatch> &watch = current();
        if (!watch && qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            watch = new FlowWatch(QCoreApplication::instance());
        return watch;
    }

    // What the test does now, in its own words ("logging in", "exporting the sample").
    static void step(const QString &what)
    {
        if (FlowWatch *watch = instance()) {
            watch->follow();
            watch->m_step = what;
            watch->keepForStall();
        }
    }

    // An event given to the window (a click, keys typed), as a person would say it.
    static void event(const QString &what)
    {
        FlowWatch *watch = instance();
        if (!watch)
            return;
        watch->follow();
        watch->m_events
            << QStringLiteral("%1 s: %2").arg(watch->m_function.elapsed() / 1000.0, 0, 'f', 1).arg(what);
        while (watch->m_events.size() > 5)
            watch->m_events.removeFirst();
        watch->keepForStall();
    }

    // An answerer takes the dialogs `claim` accepts until release() with the number returned.
    static int claim(const Claim &claim)
    {
        FlowWatch *watch = instance();
        if (!watch)
            return 0;
        watch->m_claims.insert(++watch->m_lastClaim, claim);
        return watch->m_lastClaim;
    }

    static void release(int claim)
    {
        if (FlowWatch *watch = current())
            watch->m_claims.remove(claim);
    }

    // Adds to the report what `describe` says of the program's own state (its dialogues, say);
    // a later call with the same `name` replaces it.
    static void describeWith(const QString &name, const std::function<QString()> &describe)
    {
        if (FlowWatch *watch = instance())
            watch->m_describers.insert(name, describe);
    }

    // Fails the test function now with `why` and the report, and ends each wait under way: a flow
    // that cannot go on ends at its next check. A function still running a minute later (a Qt
    // Test wait runs out three times its limit) ends the run, as one past its time limit does.
    static void fail(const QString &why)
    {
        FlowWatch *watch = instance();
        if (watch)
            watch->follow();
        const QString text = watch ? why + QLatin1Char('\n') + watch->report(watch->screenshot()) : why;
        if (!QTest::currentTestFunction()) {
            qWarning("%s", qPrintable(text));
        } else {
            if (watch) {
                watch->m_reporting = true;
                if (!watch->m_endBy.isValid())
                    watch->m_endBy.start();
            }
            QTest::qFail(qPrintable(text), nullptr, 0);
            if (watch)
                watch->m_reporting = false;
        }
        KyWait::interrupt();
    }

    // What one dialog shows: its kind, title and texts, and for a file dialog its folder, its name
    // field and the file its button would take.
    static QString describe(QWidget *dialog)
    {
        QString text =
            QStringLiteral("%1 \"%2\"")
                .arg(QString::fromLatin1(dialog->metaObject()->className()), dialog->windowTitle());
        if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
            text += QStringLiteral(": \"%1\"").arg(box->text());
            if (!box->informativeText().isEmpty())
                text += QStringLiteral(" (%1)").arg(box->informativeText());
            QStringList buttons;
            for (QAbstractButton *button : box->buttons())
                buttons << button->text().remove(QLatin1Char('&'));
            text += QStringLiteral(", buttons ") + buttons.join(QStringLiteral(", "));
        } else if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
            auto *field = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            text += QStringLiteral(": folder \"%1\", name field \"%2\"%3, would take \"%4\"")
                        .arg(files->directory().absolutePath(), field ? field->text() : QString(),
                             field && field->hasFocus() ? QStringLiteral(" (with the keys)") : QString(),
                             files->selectedFiles().join(QStringLiteral("\", \"")));
        }
        if (!dialog->isActiveWindow())
            text += QStringLiteral(", not active");
        return text;
    }

private:
    // Taken by Qt Test's log as one of its own: a failure's report is written as the failure
    // is met, while the window still shows it.
    class Logger : public QAbstractTestLogger
    {
    public:
        Logger()
            : QAbstractTestLogger(nullptr)
        {}
        ~Logger() override
        {
            if (FlowWatch *watch = current())
                watch->m_logger = nullptr;
        }
        void startLogging() override {}
        void stopLogging() override {}
        void enterTestFunction(const char *) override {}
        void leaveTestFunction() override {}
        void addIncident(IncidentTypes type, const char *, const char *, int) override
        {
            FlowWatch *watch = current();
            if (watch && (type == Fail || type == BlacklistedFail))
                watch->failed();
        }
        void addBenchmarkResult(const QBenchmarkResult &) override {}
        void addMessage(MessageTypes, const QString &, const char *, int) override {}
    };

    // What the thread that outlives a stuck window thread prints, written on the window's thread;
    // one for the process, never freed: the thread outlives every watch.
    struct Stall
    {
        QMutex mutex;
        QByteArray text;
        qint64 deadline = 0; // ms since the epoch; 0 without one
    };

    static Stall *stall()
    {
        static Stall *const kept = [] {
            auto *made = new Stall;
            // A window thread stuck outside any event loop never looks: a thread of its own ends
            // the run shortly after the deadline with what was last known.
            std::thread([made] {
                for (;;) {
                    ::sleep(1);
                    QMutexLocker lock(&made->mutex);
                    if (made->deadline > 0 && QDateTime::currentMSecsSinceEpoch() > made->deadline + 15000) {
                        std::fputs(made->text.constData(), stderr);
                        std::fflush(stderr);
                        std::_Exit(EXIT_FAILURE);
                    }
                }
            }).detach();
            return made;
        }();
        return kept;
    }

    static QPointer<FlowWatch> &current()
    {
        static QPointer<FlowWatch> watch;
        return watch;
    }

    explicit FlowWatch(QObject *parent)
        : QObject(parent)
    {
        m_function.start();
        bool ok = false;
        const int functionLimit = qEnvironmentVariableIntValue("QTEST_FUNCTION_TIMEOUT", &ok);
        m_functionLimitMs = ok && functionLimit > 0 ? functionLimit : 300000;
        m_runDeadline = runDeadline();
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { look(); });
        m_timer.start(100);
        keepForStall();
    }

    ~FlowWatch() override
    {
        QMutexLocker lock(&stall()->mutex);
        stall()->deadline = 0;
    }

    // When the run must have ended, in ms since the epoch: the test's limit (KY_TEST_TIMEOUT, in
    // seconds, as ctest has it) less a margin for the report, from when the test started
    // (KY_TEST_STARTED, ms since the epoch, as its wrapper tells) or this process did.
    static qint64 runDeadline()
    {
        bool ok = false;
        const int limit = qEnvironmentVariableIntValue("KY_TEST_TIMEOUT", &ok);
        if (!ok || limit <= 0)
            return 0;
        qint64 started = qEnvironmentVariable("KY_TEST_STARTED").toLongLong(&ok);
        if (!ok)
            started = QDateTime::currentMSecsSinceEpoch() - processAgeMs();
        return started + qint64(limit) * 1000 - 20000;
    }

    // How long this process has run, from the system's own count.
    static qint64 processAgeMs()
    {
        QFile stat(QStringLiteral("/proc/self/stat"));
        QFile uptime(QStringLiteral("/proc/uptime"));
        if (!stat.open(QIODevice::ReadOnly) || !uptime.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray line = stat.readAll();
        // The fields after the program's name, which may hold spaces; its start is the 22nd field.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        const double ticks = fields.value(19).toDouble();
        const double up = uptime.readAll().split(' ').value(0).toDouble();
        return qMax<qint64>(0, qint64((up - ticks / double(sysconf(_SC_CLK_TCK))) * 1000));
    }

    QString where() const
    {
        const char *tag = QTest::currentDataTag();
        return QStringLiteral("%1::%2(%3)")
            .arg(QString::fromLatin1(QTestResult::currentTestObjectName()), m_functionName,
                 tag ? QString::fromLocal8Bit(tag) : QString());
    }

    // The test function (and row) under way: what was told of an earlier one is forgotten.
    void follow()
    {
        const char *function = QTest::currentTestFunction();
        const char *tag = QTest::currentDataTag();
        const QString name = function ? QString::fromLatin1(function) : QString();
        const QString row = tag ? QString::fromLocal8Bit(tag) : QString();
        if (name != m_functionName || row != m_row) {
            m_functionName = name;
            m_row = row;
            m_function.restart();
            m_endBy.invalidate();
            m_step.clear();
            m_events.clear();
            m_reports = 0;
            keepForStall();
        }
    }

    // Looked at ten times a second, within every event loop the window thread runs.
    void look()
    {
        const char *function = QTest::currentTestFunction();
        if (function && !m_logger) {
            m_logger = new Logger;
            QTestLog::addLogger(m_logger);
        }
        follow();
        if (!function)
            return;
        lookForUnanswered();
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // Qt's watchdog ends the function at its limit with a stack only.
        if (m_endBy.isValid() && m_endBy.elapsed() > 60000)
            giveUp(QStringLiteral("%1 went on for a minute after it failed").arg(where()));
        else if (m_function.elapsed() > m_functionLimitMs - 10000)
            giveUp(QStringLiteral("%1 ran for %2 s, its limit less 10 s")
                       .arg(where())
                       .arg(m_function.elapsed() / 1000));
        else if (m_runDeadline > 0 && now > m_runDeadline)
            giveUp(QStringLiteral("the test ran out of its time (KY_TEST_TIMEOUT less 20 s) in %1")
                       .arg(where()));
    }

    bool claimed(QWidget *dialog) const
    {
        for (const Claim &claim : m_claims) {
            if (claim(dialog))
                return true;
        }
        return false;
    }

    // A dialog shown for a second that no answerer takes fails the test, and every dialog shown is
    // closed then, the top one first, so that what opened them returns.
    void lookForUnanswered()
    {
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
            return;
        QList<QPointer<QDialog>> shown;
        QStringList unanswered;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QDialog *>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            shown << dialog;
            if (claimed(dialog)) {
                m_unclaimedSince.remove(dialog);
                continue;
            }
            if (!m_unclaimedSince.contains(dialog)) {
                m_unclaimedSince.insert(dialog, QDateTime::currentMSecsSinceEpoch());
                continue;
            }
            if (QDateTime::currentMSecsSinceEpoch() - m_unclaimedSince.value(dialog) >= 1000)
                unanswered << describe(dialog);
        }
        for (auto it = m_unclaimedSince.begin(); it != m_unclaimedSince.end();) {
            if (!shown.contains(it.key()))
                it = m_unclaimedSince.erase(it);
            else
                ++it;
        }
        if (unanswered.isEmpty())
            return;
        fail(QStringLiteral("A dialog nobody answers: %1").arg(unanswered.join(QStringLiteral("; "))));
        // The dialog opened last lies on top, and returns first.
        for (int i = shown.size() - 1; i >= 0; --i) {
            if (shown.at(i) && shown.at(i)->isVisible())
                shown.at(i)->reject();
        }
        m_unclaimedSince.clear();
    }

    // The function can go on no further: its report, then the end of the run.
    void giveUp(const QString &why)
    {
        m_timer.stop();
        fail(why);
        std::fputs("The test run ends here: whatever it waits for would hold it past its limit.\n", stdout);
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }

    // A failure met by the test's own check: the report, at most three times a function.
    void failed()
    {
        follow();
        if (m_reporting || ++m_reports > 3)
            return;
        const QString text = QStringLiteral("Where the failure above was met:\n") + report(screenshot());
        std::fputs(text.toLocal8Bit().constData(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }

    // The windows and dialogs shown, and the program's own state as its describers tell it.
    QString shownNow() const
    {
        QStringList lines;
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            if (!window->isVisible())
                continue;
            QString line = QStringLiteral("window %1 \"%2\" %3x%4 at %5,%6")
                               .arg(QString::fromLatin1(window->metaObject()->className()), window->title())
                               .arg(window->width())
                               .arg(window->height())
                               .arg(window->x())
                               .arg(window->y());
            if (window == QGuiApplication::focusWindow())
                line += QStringLiteral(" (active)");
            lines << line;
        }
        if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (qobject_cast<QDialog *>(widget) && widget->isVisible())
                    lines << QStringLiteral("dialog ") + describe(widget);
            }
        }
        for (auto it = m_describers.cbegin(); it != m_describers.cend(); ++it) {
            const QString said = it.value()();
            if (!said.isEmpty())
                lines << it.key() + QStringLiteral(": ") + said;
        }
        return lines.join(QStringLiteral("\n      "));
    }

    QString report(const QString &screenshot) const
    {
        QString text = QStringLiteral("   In: %1, %2 s into it\n")
                           .arg(where())
                           .arg(m_function.elapsed() / 1000.0, 0, 'f', 1);
        text +=
            QStringLiteral("   Step: %1\n").arg(m_step.isEmpty() ? QStringLiteral("(none named)") : m_step);
        text += QStringLiteral("   Last events given: %1\n")
                    .arg(m_events.isEmpty() ? QStringLiteral("(none this function)")
                                            : m_events.join(QStringLiteral("\n      ")));
        text += QStringLiteral("   Shown:\n      %1\n").arg(shownNow());
        text += QStringLiteral("   Screenshot: %1")
                    .arg(screenshot.isEmpty() ? QStringLiteral("(none could be saved)") : screenshot);
        return text;
    }

    // The screen as the X server shows it (every window, the dialogs over them), or the windows
    // drawn one over another where the platform has no screen to grab; the file, empty when none
    // was written.
    QString screenshot() const
    {
        QImage image;
        if (QGuiApplication::platformName() == QLatin1String("xcb") && QGuiApplication::primaryScreen())
            image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        if (image.isNull())
            image = drawnWindows();
        if (image.isNull())
            return QString();
        QString folder = qEnvironmentVariable("KY_FAILURE_DIR");
        if (folder.isEmpty())
            folder = QCoreApplication::applicationDirPath() + QStringLiteral("/failures");
        QDir().mkpath(folder);
        const char *tag = QTest::currentDataTag();
        QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName() + QLatin1Char('-') +
                       qEnvironmentVariable("KY_TEST_LOCALE") + QLatin1Char('-') + m_functionName +
                       (tag ? QLatin1Char('-') + QString::fromLocal8Bit(tag) : QString());
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]+")), QStringLiteral("_"));
        const QString path = QStringLiteral("%1/%2-%3-%4.png")
                                 .arg(folder, name)
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(++m_shots);
        return image.save(path) ? path : QString();
    }

    static QImage drawnWindows()
    {
        QRect area;
        QList<QPair<QRect, QImage>> drawn;
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            if (!window->isVisible())
                continue;
            QImage image;
            if (auto *quick = qobject_cast<QQuickWindow *>(window)) {
                image = quick->grabWindow();
            } else if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
                for (QWidget *widget : QApplication::topLevelWidgets()) {
                    if (widget->windowHandle() == window && widget->isVisible())
                        image = widget->grab().toImage();
                }
            }
            if (image.isNull())
                continue;
            drawn << qMakePair(window->geometry(), image);
            area |= window->geometry();
        }
        if (drawn.isEmpty())
            return QImage();
        QImage all(area.size(), QImage::Format_RGB32);
        all.fill(Qt::darkGray);
        QPainter painter(&all);
        for (const auto &window : qAsConst(drawn))
            painter.drawImage(window.first.topLeft() - area.topLeft(), window.second);
        return all;
    }

    // The thread that outlives a stuck window thread says what was known last.
    void keepForStall()
    {
        // A test function's limit counts while one runs; the run's always.
        qint64 deadline = m_functionName.isEmpty() ? m_runDeadline
                                                   : QDateTime::currentMSecsSinceEpoch() -
                                                         m_function.elapsed() + m_functionLimitMs;
        if (m_runDeadline > 0)
            deadline = qMin(deadline, m_runDeadline);
        const QByteArray text = QStringLiteral("The window thread is stuck past the time limit in %1.\n   "
                                               "Step: %2\n   Last events given: %3\n")
                                    .arg(m_functionName, m_step, m_events.join(QStringLiteral("; ")))
                                    .toLocal8Bit();
        QMutexLocker lock(&stall()->mutex);
        stall()->text = text;
        stall()->deadline = deadline;
    }

    QTimer m_timer;
    QElapsedTimer m_function;
    // Since the watch failed the function, while it still runs.
    QElapsedTimer m_endBy;
    QString m_functionName;
    QString m_row;
    QString m_step;
    QStringList m_events;
    int m_functionLimitMs = 300000;
    qint64 m_runDeadline = 0;
    QMap<int, Claim> m_claims;
    int m_lastClaim = 0;
    QMap<QString, std::function<QString()>> m_describers;
    // Compared, never followed: a dialog deleted meanwhile is no longer shown.
    QHash<QDialog *, qint64> m_unclaimedSince;
    Logger *m_logger = nullptr;
    bool m_reporting = false;
    int m_reports = 0;
    mutable int m_shots = 0;
};
