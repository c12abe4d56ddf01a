// The window driver's answers to Qt's own dialogs, as a busy machine meets them, on a small
// program of its own (StandInProgram.h) that opens the program's save dialog with a proposed name
// already on disk, so that the dialog's list holds that file selected. The path typed into the
// name field is what gets written, never the selected file, also when the dialog's window gets
// the keys late (another window holds them a moment, as on a loaded desktop). A flow that meets a
// question nobody answers, a dialog that never opens, or waits past its time limit, fails at once
// with what the screen showed, never hangs: each runs in a program of its own
// (windowdriver_planted.cpp), whose output is read here.
#include "../support/WindowDriver.h"
#include "StandInProgram.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace WindowDriver;

namespace {

QString home()
{
    return QDir::homePath();
}

// Another window takes the keys as the save dialog shows, and again each time the dialog gets them,
// for a second and a half from when it first had them, as another program's window does while a
// busy machine maps the dialog late. Its having the keys is seen by the window system's own event,
// however briefly it held them, and its second and a half counts from then: on a loaded machine
// the dialog may take longer than that to come up at all.
class LateKeys : public QObject
{
public:
    LateKeys() { qApp->installEventFilter(this); }
    ~LateKeys() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_other && watched == m_other && event->type() == QEvent::WindowActivate)
            hold();
        auto *dialog = qobject_cast<QFileDialog *>(watched);
        if (dialog && event->type() == QEvent::Show && !m_other) {
            m_other = new QWidget(dialog, Qt::Window);
            m_other->setWindowTitle(QStringLiteral("Another program"));
            m_other->setGeometry(1200, 700, 200, 100);
            m_other->show();
            m_other->activateWindow();
            m_since.start();
            QObject::connect(&m_timer, &QTimer::timeout, this, [this] { take(); });
            m_timer.start(20);
        }
        return false;
    }

    // The other window had the keys while the dialog showed.
    bool held = false;

private:
    void hold()
    {
        if (!held)
            m_since.restart();
        held = true;
    }

    void take()
    {
        // Ten seconds without ever getting the keys: the window system would not give them.
        if (!m_other || m_since.elapsed() > (held ? 1500 : 10000)) {
            m_timer.stop();
            if (m_other)
                m_other->close();
            return;
        }
        if (m_other->isActiveWindow())
            hold();
        else
            m_other->activateWindow();
    }

    QPointer<QWidget> m_other;
    QElapsedTimer m_since;
    QTimer m_timer;
};

// Drops one key press given to `field` (the `which`th with a text), as keys go astray when the
// window system hands the keys to another window for a moment.
class LostKey : public QObject
{
public:
    LostKey(QObject *field, int which)
        : m_field(field)
        , m_which(which)
    {
        qApp->installEventFilter(this);
    }
    ~LostKey() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_field || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->text().isEmpty() || key->modifiers() & Qt::ControlModifier)
            return false;
        if (event->type() == QEvent::KeyPress)
            ++m_presses;
        return m_presses == m_which;
    }

private:
    QObject *m_field;
    int m_which;
    int m_presses = 0;
};

} // namespace

class TestWindowDriver : public QObject
{
    Q_OBJECT

    StandInProgram m_program;
    QQuickWindow *m_window = nullptr;

private slots:
    void initTestCase() { QVERIFY((m_window = m_program.show())); }

    void typedPathIsWritten_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("lateKeys");
        QTest::addColumn<QString>("written");
        const QString missing = home() + QStringLiteral("/missing/key 0.wav");
        QTest::newRow("path into a missing folder") << missing << false << missing;
        QTest::newRow("path into a missing folder, the keys late") << missing << true << missing;
        QTest::newRow("another name, the keys late")
            << QStringLiteral("other.wav") << true << home() + QStringLiteral("/other.wav");
    }

    // The save dialog proposes "key 0.wav", on disk and so selected in its list; what is typed
    // into its name field is what the program gets.
    void typedPathIsWritten()
    {
        QFETCH(QString, typed);
        QFETCH(bool, lateKeys);
        QFETCH(QString, written);
        QFile existing(home() + QLatin1Char('/') + StandInProgram::proposedName());
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();
        std::unique_ptr<LateKeys> late(lateKeys ? new LateKeys : nullptr);
        const int before = m_program.saved.size();
        {
            FileDialogAnswerer answer(typed);
            QVERIFY(clickText(m_window, QStringLiteral("Export")));
            QVERIFY(answer.shown());
            QCOMPARE(answer.titles, QStringList{StandInProgram::saveTitle()});
            QCOMPARE(answer.names, QStringList{StandInProgram::proposedName()});
        }
        QCOMPARE(m_program.saved.size(), before + 1);
        QVERIFY(m_program.saved.last().accepted);
        QCOMPARE(m_program.saved.last().file, written);
        if (late)
            QVERIFY(late->held);
    }

    // The proposed name kept: the question whether to replace the file is answered "Yes".
    void replacingAsked()
    {
        FileDialogAnswerer answer(StandInProgram::proposedName());
        BoxAnswerer yes(QMessageBox::Yes);
        QVERIFY(clickText(m_window, QStringLiteral("Export")));
        QVERIFY(yes.answered());
        QCOMPARE(yes.seen.size(), 1);
        QVERIFY2(yes.seen.first().contains(QStringLiteral("already exists")), qPrintable(yes.seen.first()));
        QVERIFY(m_program.saved.last().accepted);
        QCOMPARE(m_program.saved.last().file, home() + QLatin1Char('/') + StandInProgram::proposedName());
    }

    void typedIntoField_data()
    {
        QTest::addColumn<int>("lostKey");
        QTest::addColumn<int>("maximumLength");
        QTest::addColumn<QString>("held");
        QTest::newRow("every key taken") << 0 << 32767 << "Stage Pad";
        QTest::newRow("a key gone astray") << 3 << 32767 << "Stage Pad";
        // The field's own rule shapes what it takes, alike each time: not a failure of the typing.
        QTest::newRow("a field that takes five characters") << 0 << 5 << "Stage";
    }

    // What a field holds after typing into it is what was typed, also when a key went astray; a
    // field that shapes what it takes is given back as it holds it.
    void typedIntoField()
    {
        QFETCH(int, lostKey);
        QFETCH(int, maximumLength);
        QFETCH(QString, held);
        QQuickItem *field = find(m_window, QStringLiteral("nameField"));
        QVERIFY(field);
        field->setProperty("text", QStringLiteral("before"));
        field->setProperty("maximumLength", maximumLength);
        std::unique_ptr<LostKey> lost(lostKey ? new LostKey(field, lostKey) : nullptr);
        QCOMPARE(typeInto(m_window, QStringLiteral("nameField"), QStringLiteral("Stage Pad")), field);
        QCOMPARE(field->property("text").toString(), held);
    }

    void plantedFailures_data()
    {
        QTest::addColumn<QString>("flow");
        // The test's limit as ctest gives it, in seconds.
        QTest::addColumn<int>("limit");
        // What its output tells, and how soon it ends.
        QTest::addColumn<QStringList>("told");
        QTest::addColumn<int>("endsWithinS");
        QTest::newRow("a question opened inside the save dialog")
            << "questionInsideTheSaveDialog" << 600
            << QStringList{"A dialog nobody answers: QMessageBox \"Export sample as WAV\": \"key 0.wav "
                           "already "
                           "exists.",
                           "dialog QFileDialog \"Export sample as WAV\"",
                           "Last events given:", "click on \"Export\""}
            << 60;
        QTest::newRow("Qt's own question") << "unansweredQuestion" << 600
                                           << QStringList{"A dialog nobody answers: QMessageBox \"Remove "
                                                          "from di-radud\": \"Remove the ze-vorod "
                                                          "from the instrument?\"",
                                                          "click on \"Ask\""}
                                           << 60;
        QTest::newRow("a dialog that never shows")
            << "dialogNeverShows" << 600
            << QStringList{"no save dialog showed",
                           "Where the failure above was met:", "click on \"Nothing\""}
            << 60;
        // Ended 20 s short of the limit, with the report.
        QTest::newRow("waiting past the time limit")
            << "waitsPastItsTimeLimit" << 40
            << QStringList{"the test ran out of its time", "click on \"Wait\"", "The test run ends here"}
            << 38;
    }

    // Each planted flow fails within its limit, with the report and the screenshot it names.
    void plantedFailures()
    {
        QFETCH(QString, flow);
        QFETCH(int, limit);
        QFETCH(QStringList, told);
        QFETCH(int, endsWithinS);
        QTemporaryDir failures;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("KY_TEST_STARTED"));
        environment.insert(QStringLiteral("KY_TEST_TIMEOUT"), QString::number(limit));
        environment.insert(QStringLiteral("KY_FAILURE_DIR"), failures.path());
        environment.insert(QStringLiteral("QTEST_FUNCTION_TIMEOUT"), QString::number((limit - 10) * 1000));
        QProcess planted;
        planted.setProcessEnvironment(environment);
        planted.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer clock;
        clock.start();
        planted.start(QStringLiteral(KY_PLANTED_FLOWS), {flow});
        QVERIFY(planted.waitForStarted());
        const bool ended = KyWait::until([&] { return planted.state() == QProcess::NotRunning; }, 120000);
        const qint64 took = clock.elapsed();
        if (!ended) {
            planted.kill();
            planted.waitForFinished();
        }
        const QString output = QString::fromLocal8Bit(planted.readAll());
        QVERIFY2(ended, qPrintable(QStringLiteral("still running after two minutes:\n") + output));
        QVERIFY2(planted.exitStatus() == QProcess::NormalExit && planted.exitCode() != 0, qPrintable(output));
        QVERIFY2(took < endsWithinS * 1000, qPrintable(QStringLiteral("%1 ms\n").arg(took) + output));
        QVERIFY2(output.contains(QStringLiteral("FAIL!")), qPrintable(output));
        for (const QString &text : qAsConst(told))
            QVERIFY2(output.contains(text), qPrintable(text + QStringLiteral("\nnot in:\n") + output));
        const QRegularExpressionMatch shot =
            QRegularExpression(QStringLiteral("Screenshot: (\\S+\\.png)")).match(output);
        QVERIFY2(shot.hasMatch(), qPrintable(output));
        QVERIFY(shot.captured(1).startsWith(failures.path()));
        const QImage image(shot.captured(1));
        QVERIFY2(image.width() >= 400 && image.height() >= 300, qPrintable(shot.captured(1)));
    }
};

int main(int argc, char *argv[])
{
    return StandInProgram::run<TestWindowDriver>(argc, argv);
}

#include "tst_windowdriver.moc"
