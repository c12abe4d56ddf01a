// The association and dissociation dialogues, driven through their modals against worker
// doubles, and the password check while the database worker itself waits on this thread.
#include "../support/UrlRecorder.h"
#include "DeviceDoubles.h"
#include "RegisterDeviceHandler.h"
#include "UnregisterDeviceHandler.h"

#include <QDesktopServices>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

namespace {

// Both helpers read whichever modal is current at the moment of the call and give an empty string
// when there is none, so a test may ask after the dialogue has closed.
QString title()
{
    return currentModal() ? currentModal()->title() : QString();
}

QString bodyText()
{
    return currentModal() ? currentModal()->bodyData().value("text").toString() : QString();
}

} // namespace

// Each test function builds its own handlers, while the worker doubles are members shared by the
// whole run. A handler's requests end up in the doubles' calls lists as text such as
// registerKyZidur(SN1,Kiki), and a worker's answer is played by emitting the double's signal. The
// order of clicks and emitted answers is the scenario itself.
class TestDeviceHandlers : public QObject
{
    Q_OBJECT

    FakeDeviceWorker device;
    FakeWebWorker web;
    FakeDatabaseWorker database;
    ModalViewStandIn modalView;
    UrlRecorder browser;

    DeviceWorkers workers() { return DeviceWorkers{&device, &web, &database}; }

private slots:
    // Takes https links away from the desktop for the whole run, so that joining the group is
    // counted by the recorder and opens no page.
    void initTestCase() { browser.handle({QStringLiteral("https")}); }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler("https"); }

    // Runs before every data row too. The doubles outlive the row, so calls left over from one
    // would make the exact list comparisons of the next fail.
    void init()
    {
        device.calls.clear();
        web.calls.clear();
        database.calls.clear();
        browser.clear();
        database.answer = true;
    }
    // Retries with the event loop running, since a modal may close a little after its click. A
    // modal left open would become the current one of the next test and receive its clicks.
    void cleanup() { QTRY_VERIFY(currentModal() == nullptr); }

    // Each step: the button clicked in the current modal (":" then the text typed, if any), or
    // the device worker's answer "ok"/"fail". Every title and text shown on the way is kept.
    void association_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("registered");
        QTest::addColumn<QString>("shownTitle");
        QTest::addColumn<QString>("shownText");
        QTest::addColumn<bool>("browserOpened");
        QTest::newRow("cancel at the question") << QStringList{"1"} << false << ""
                                                << "" << false;
        QTest::newRow("cancel at the name")
            << QStringList{"0", "1"} << false << "Please give a name to your di-radud:"
            << "" << false;
        QTest::newRow("cancel at the summary") << QStringList{"0", "0:Kiki", "1"} << false << "Thank you!"
                                               << "" << false;
        QTest::newRow("device refuses")
            << QStringList{"0", "0:Kiki", "0", "fail", "0"} << false << "Register failed!"
            << "Device error: Error when setting the user's id" << false;
        // After the answer ok two modals are left: 0 closes the result, and the next click decides
        // on the group, 1 to decline and 0 to join. The following row differs in that last click
        // and is the one that opens the browser.
        QTest::newRow("success, group declined")
            << QStringList{"0", "0:Kiki", "0", "ok", "0", "1"} << true << "Register succeeded!"
            << "Now that you have a di-radud associated to your account, you can join the private group "
               "\"The "
               "velto community\" on Facebook."
            << false;
        QTest::newRow("success, group joined")
            << QStringList{"0", "0:Kiki", "0", "ok", "0", "0"} << true << ""
            << "You have successfully associated the device Kiki (SN1) to "
               "your account."
            << true;
    }
    void association()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, registered);
        QFETCH(QString, shownTitle);
        QFETCH(QString, shownText);
        QFETCH(bool, browserOpened);
        RegisterDeviceHandler handler(workers(), nullptr);
        QSignalSpy finished(&handler, &RegisterDeviceHandler::registerFinished);
        handler.askRegisterDevice("SN1");
        QCOMPARE(
            title(),
            QString("A new di-radud has been detected.\nDo you want to associate it with your account?"));
        QCOMPARE(bodyText(), QString("Serial number: SN1"));
        QStringList titles, texts;
        for (const QString &step : steps) {
            // The handler may report its end after the last step at the earliest. Together with
            // the count of 1 below, this catches a signal sent too soon as well as one sent twice.
            QVERIFY(finished.isEmpty());
            if (step == "ok" || step == "fail") {
                QCOMPARE(title(), QString("Registering di-radud..."));
                emit device.registerFinished(step == "ok",
                                             step == "ok" ? "Done!" : "Error when setting the user's id");
            } else {
                const QStringList parts = step.split(':');
                click(parts.at(0).toInt(), parts.size() > 1 ? parts.at(1) : QString());
            }
            // Taken after the step, so the opening question is not in the lists, and a step that
            // ends the dialogue adds an empty string.
            titles << title();
            texts << bodyText();
        }
        if (!shownTitle.isEmpty())
            QVERIFY2(titles.contains(shownTitle), qPrintable(titles.join('|')));
        if (!shownText.isEmpty())
            QVERIFY2(texts.contains(shownText), qPrintable(texts.join('|')));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toBool(), registered);
        QCOMPARE(browser.urls().size(), browserOpened ? 1 : 0);
        // Cancelling at the summary must leave the instrument untouched, so the write is expected
        // only in rows that reach an answer. The database follows only after ok: a refusal leaves
        // a device call but no stored association.
        const bool wrote = steps.contains("ok") || steps.contains("fail");
        QCOMPARE(device.calls, wrote ? QStringList{"registerKyZidur(SN1,Kiki)"} : QStringList{});
        QCOMPARE(database.calls, registered ? QStringList{"associateKyZidur(SN1,Kiki)"} : QStringList{});
    }

    void associationDetails()
    {
        RegisterDeviceHandler handler(workers(), nullptr);
        // A missing serial number is shown as a question mark but passed on unchanged, hence the
        // empty first argument in the recorded call.
        handler.askRegisterDevice(QString());
        QCOMPARE(bodyText(), QString("Serial number: ?"));
        QCOMPARE(currentModal()->defaultButton(), 0);
        click(0);
        QCOMPARE(currentModal()->bodyData().value("maximumLength").toInt(), 16);
        click(0, "");
        click(0);
        QCOMPARE(device.calls, QStringList{"registerKyZidur(,)"}); // an empty name goes through
        // An answer while not writing is ignored; this one is for the handler.
        emit device.registerFinished(true, "Done!");
        // Had this second answer been taken, the title would have turned to the failure one. The
        // title and the single database call together show that the first answer settled the
        // matter.
        emit device.registerFinished(false, "late");
        QCOMPARE(title(), QString("Register succeeded!"));
        QCOMPARE(database.calls, QStringList{"associateKyZidur(,)"});
        click(0);
        click(1);
    }

    // registerFinished carries a result and a text but no serial number, so two handlers writing
    // at once can be told apart only by the order in which they began. The answers here are
    // success then failure, so a swap would show in both states.
    void twoAssociationsAtOnce()
    {
        RegisterDeviceHandler first(workers(), nullptr);
        RegisterDeviceHandler second(workers(), nullptr);
        QSignalSpy firstDone(&first, &RegisterDeviceHandler::registerFinished);
        QSignalSpy secondDone(&second, &RegisterDeviceHandler::registerFinished);
        first.askRegisterDevice("A");
        click(0);
        click(0, "a");
        click(0); // first writing
        second.askRegisterDevice("B");
        // The second dialogue waits behind the first's progress modal; drive its modals directly.
        const QList<ModalWindow *> opened = ModalsHandler::getInstance()->openedModals();
        ModalWindow *secondConfirm = opened.last();
        secondConfirm->setClickedButton(0);
        // The list is fetched again after each click, because the click has just opened the
        // following modal and the newest one stands last.
        ModalWindow *naming = ModalsHandler::getInstance()->openedModals().last();
        // The text has to be in place before the click, which the handler acts on at once: the
        // summary modal is taken from the list right after it.
        naming->setOutData({{"input", "b"}});
        naming->setClickedButton(0);
        ModalsHandler::getInstance()->openedModals().last()->setClickedButton(0); // second writing
        QCOMPARE(first.state(), RegisterDeviceHandler::Writing);
        QCOMPARE(second.state(), RegisterDeviceHandler::Writing);
        emit device.registerFinished(true, "Done!"); // the first answer is the first's
        QCOMPARE(first.state(), RegisterDeviceHandler::Succeeded);
        QCOMPARE(second.state(), RegisterDeviceHandler::Writing);
        emit device.registerFinished(false, "Error when setting the name");
        QCOMPARE(second.state(), RegisterDeviceHandler::Failed);
        QCOMPARE(database.calls, QStringList{"associateKyZidur(A,a)"});
        click(0);
        click(1);
        click(0);
        QCOMPARE(firstDone.size(), 1);
        QCOMPARE(secondDone.size(), 1);
    }

    // Steps: "0:password" or "1" clicks in the password modal, "dev:ok|fail", "web:ok|fail|transport",
    // "web:other" (another operation's answer), "wait" (let the password check answer).
    void dissociation_data()
    {
        // plugged picks the way the request goes: to the instrument as dissociateKyZidur, or to
        // the server as requestScheduleDissociateDevice. sent joins the calls of both workers,
        // stored holds what the database was told besides password checks.
        QTest::addColumn<bool>("plugged");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("resultTitle");
        QTest::addColumn<QString>("resultText");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("cancel") << true << QStringList{"1"} << ""
                                << "" << QStringList{} << QStringList{};
        // The wrong password keeps the dialogue open for a second try. The foreign network answers
        // arrive while the instrument is still working and must not end the wait.
        QTest::newRow("wrong then right, plugged, success")
            << true << QStringList{"0:wrong", "wait", "0:right", "wait", "web:other", "dev:ok"}
            << "Unregister succeeded!"
            << "You have successfully dissociated the device SN1 from your account."
            << QStringList{"dissociateKyZidur(SN1)"} << QStringList{"dissociateKyZidur(SN1)"};
        QTest::newRow("plugged, instrument gone")
            << true << QStringList{"0:right", "wait", "dev:fail"} << "Unregister failed!"
            << "Device error: Can't find device SN1" << QStringList{"dissociateKyZidur(SN1)"}
            << QStringList{};
        // The device answer comes first and has to be ignored, since an unplugged instrument is
        // dissociated through the server; the result text must be the one from the network.
        QTest::newRow("remote, success")
            << false << QStringList{"0:right", "wait", "dev:ok", "web:ok"} << "Unregister succeeded!"
            << "Device's dissociation scheduled successfully"
            << QStringList{"requestScheduleDissociateDevice(SN1)"} << QStringList{"dissociateKyZidur(SN1)"};
        // A refusal arrives as operationFinished with false, a lost connection in the next row as
        // operationFailed. Both must end in the same failure title with the network prefix, and
        // leave the database alone.
        QTest::newRow("remote, refused")
            << false << QStringList{"0:right", "wait", "web:fail"} << "Unregister failed!"
            << "Network error: Not allowed" << QStringList{"requestScheduleDissociateDevice(SN1)"}
            << QStringList{};
        QTest::newRow("remote, unreachable")
            << false << QStringList{"0:right", "wait", "web:transport"} << "Unregister failed!"
            << "Network error: Connection refused" << QStringList{"requestScheduleDissociateDevice(SN1)"}
            << QStringList{};
    }
    void dissociation()
    {
        QFETCH(bool, plugged);
        QFETCH(QStringList, steps);
        QFETCH(QString, resultTitle);
        QFETCH(QString, resultText);
        QFETCH(QStringList, sent);
        QFETCH(QStringList, stored);
        UnregisterDeviceHandler handler(plugged, workers(), nullptr);
        QSignalSpy finished(&handler, &UnregisterDeviceHandler::unregisterFinished);
        handler.askUnregisterKyZidur("SN1");
        QCOMPARE(title(), QString("Please enter your password:"));
        QCOMPARE(currentModal()->bodyData().value("echoMode").toString(), QString("password"));
        for (const QString &step : steps) {
            if (step == "wait") {
                // The password answer arrives through the event loop, so the test waits until the
                // handler leaves Checking. Back in Asking means a wrong password; otherwise the
                // request has gone out already and the progress modal is up.
                QTRY_VERIFY(handler.state() != UnregisterDeviceHandler::Checking);
                if (handler.state() == UnregisterDeviceHandler::Asking) {
                    QCOMPARE(currentModal()->footerData().value("error").toString(),
                             QString("Password incorrect"));
                } else {
                    QCOMPARE(title(), QString("Unregistering di-radud..."));
                    QCOMPARE(currentModal()->footerData().value("status").toString(),
                             plugged ? QString("Sending data to device...")
                                     : QString("Sending data to network..."));
                }
            } else if (step == "dev:ok" || step == "dev:fail") {
                emit device.unregisterFinished(step == "dev:ok",
                                               step == "dev:ok" ? "Done!" : "Can't find device SN1");
            } else if (step == "web:ok") {
                emit web.operationFinished(14, true, "Device's dissociation scheduled successfully");
            } else if (step == "web:fail") {
                emit web.operationFinished(14, false, "Not allowed");
            } else if (step == "web:transport") {
                emit web.operationFailed(14, "Connection refused");
            } else if (step == "web:other") {
                emit web.operationFinished(6, true, "Profile saved");
                emit web.operationFailed(15, "boom");
            } else {
                const QStringList parts = step.split(':');
                click(parts.at(0).toInt(), parts.size() > 1 ? parts.at(1) : QString());
            }
        }
        if (!resultTitle.isEmpty()) {
            QCOMPARE(title(), resultTitle);
            QCOMPARE(bodyText(), resultText);
            click(0);
        }
        QCOMPARE(finished.size(), 1);
        QCOMPARE(device.calls + web.calls, sent);
        // The number of checks varies with the row, from none when cancelled to two after a wrong
        // password, so they are taken out before comparing.
        database.calls.removeAll("checkPswAsync");
        QCOMPARE(database.calls, stored);
    }

    // As with the associations, the answer names no instrument and belongs to the handler that has
    // waited longest. Both answers are equal here, so the states after the first one are what
    // shows who took it.
    void twoDissociationsAtOnce()
    {
        UnregisterDeviceHandler first(true, workers(), nullptr);
        UnregisterDeviceHandler second(true, workers(), nullptr);
        first.askUnregisterKyZidur("A");
        click(0, "right");
        QTRY_COMPARE(first.state(), UnregisterDeviceHandler::Waiting);
        second.askUnregisterKyZidur("B");
        ModalWindow *psw = ModalsHandler::getInstance()->openedModals().last();
        psw->setOutData({{"input", "right"}});
        psw->setClickedButton(0);
        QTRY_COMPARE(second.state(), UnregisterDeviceHandler::Waiting);
        emit device.unregisterFinished(true, "Done!");
        QCOMPARE(first.state(), UnregisterDeviceHandler::Done);
        QCOMPARE(second.state(), UnregisterDeviceHandler::Waiting);
        emit device.unregisterFinished(true, "Done!");
        QCOMPARE(second.state(), UnregisterDeviceHandler::Done);
        click(0);
        click(0);
    }

    // The database worker is blocked in a question to this thread when the check is asked: the
    // window must go on answering, and the check must come once the worker is free again.
    void passwordCheckWhileDatabaseWaits()
    {
        QThread thread;
        FakeDatabaseWorker busyDatabase;
        busyDatabase.moveToThread(&thread);
        thread.start();
        QObject window; // stands for the window answering the conflict question
        bool questionAnswered = false;
        // Posted before the handler exists, so the worker's thread takes it first and then stands
        // still in the inner blocking call until this thread's event loop runs the window's
        // lambda. A handler that asked for the check with a blocking call would leave both threads
        // waiting for each other.
        QMetaObject::invokeMethod(
            &busyDatabase,
            [&] {
                QMetaObject::invokeMethod(
                    &window, [&] { questionAnswered = true; }, Qt::BlockingQueuedConnection);
            },
            Qt::QueuedConnection);
        UnregisterDeviceHandler handler(true, DeviceWorkers{&device, &web, &busyDatabase}, nullptr);
        handler.askUnregisterKyZidur("SN1");
        click(0, "right");
        // Runs this thread's event loop, which answers the question and so frees the worker for
        // the password check.
        QTRY_VERIFY(questionAnswered);
        QTRY_COMPARE(handler.state(), UnregisterDeviceHandler::Waiting);
        emit device.unregisterFinished(true, "Done!");
        click(0);
        // The thread has to be finished before the locals go: destroying a QThread that still runs
        // aborts the program, and the worker lives in it.
        thread.quit();
        thread.wait();
    }
};

QTEST_MAIN(TestDeviceHandlers)
#include "tst_devicehandlers.moc"
