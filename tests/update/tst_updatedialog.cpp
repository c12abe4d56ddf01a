/*
 * Plays update runs against the dialogs by calling their slots in the order a run would, pressing
 * buttons on the shown modals and notifications, and comparing the signals sent and the windows
 * left on screen. init() gives each data row fresh views and a fresh TestDialog whose signals go
 * to m_log; tests of the application, firmware and soundbank dialogs build a local one and watch
 * it with QSignalSpy. The instrument's side is played by emitting the signals of the ThreadKyZidur
 * singleton or of a stand-alone row object. The installer tests replace the opener and the quit
 * function, so that nothing is opened and the test process goes on. Since windows can follow a
 * call only later, tests process events before they look at what is shown.
 */
#include "AbstractUpdateDialog.h"
#include "KyInstallerOpener.h"
#include "KyRarezivUpdateDialog.h"
#include "KyZidurUpdateDialog.h"
#include "SoundbankUpdateDialog.h"
#include "ThreadKyZidur.h"
#include "UpdateTestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

#include <memory>

#include <utime.h>

namespace {

// A dialog with plain texts, so the table reads the flow and nothing else.
class TestDialog : public AbstractUpdateDialog
{
    Q_OBJECT
public:
    using AbstractUpdateDialog::AbstractUpdateDialog;
    // These literals come back in the expected columns: flow() notes each modal as its title, "="
    // and its default button, so this title appears there as "Checking=-1". Changing a text here
    // means changing the tables too.
    QString checkTitle() const override { return QStringLiteral("Checking"); }
    QString updateAvailableTitle() const override { return QStringLiteral("Offer"); }
    // The two bodies differ so that a test can tell which path asked for them: the notification of
    // a patch offer must carry NotifBody, and the modal its "Yes" opens must carry ModalBody,
    // although both belong to one offer.
    QString updateAvailableBody(bool patch) const override
    {
        return patch ? QStringLiteral("NotifBody") : QStringLiteral("ModalBody");
    }
    QString upToDateTitle() const override { return QStringLiteral("UpToDate"); }
    // The icon and the category below are compared in patchOfferReusesNotification() and
    // failedCheckNotification(), which shows that the base dialog passes the derived class's
    // choice on to its windows.
    ModalWindow::ModalIconType iconType() const override { return ModalWindow::Modal_Music; }
    Notification::Category notifType() const override { return Notification::Music; }
    // Travels as the argument of updateDone, which init() logs behind "done:"; every "done:info"
    // in the tables is this string.
    QString getInfo() const override { return QStringLiteral("info"); }
    // Empty on purpose of the flow table: it ends at the download window, and what happens to
    // downloaded files is tested on the concrete dialogs instead.
    void launchUpdate(QList<VersionChecker::UpdateFile>, Version) override {}
};

// An instrument list's row, as far as an instrument's run follows it.
class InstrumentRow : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool plugged MEMBER plugged NOTIFY pluggedChanged)
public:
    // Assigning this field directly sends no signal, so a test sets it for the state a run finds
    // at its start and emits pluggedChanged itself for a later change. The field then keeps its
    // old value: in the "unplugged" row it is still true while the signal carries false, so the
    // follower has to go by the signal's argument.
    bool plugged = true;
signals:
    void pluggedChanged(bool plugged);
};

// Makes a file as the download would leave it, with its bytes already in memory and the size taken
// from them, so the two cannot disagree. Members not set here keep the defaults of UpdateFile.
VersionChecker::UpdateFile installerFile(const QByteArray &data, VersionChecker::FileType type)
{
    VersionChecker::UpdateFile file;
    file.type = type;
    file.data = data;
    file.size = data.size();
    return file;
}

} // namespace

// Qt Test calls init() and cleanup() around every data row, not just around every function, so no
// row sees the windows or the log of the one before. A function whose name ends in _data fills the
// table for the test of the same name. Only the temporary folder and the process-wide settings of
// initTestCase() last for the whole run.
class TestUpdateDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void flow_data();
    void flow();
    void patchOfferReusesNotification();
    void failedCheckNotification();
    void failureTextShownAsTyped_data();
    void failureTextShownAsTyped();
    void destroyedWhileShown_data();
    void destroyedWhileShown();
    void progress_data();
    void progress();
    void errorLineUntilNextReport();
    void forceUpdate_data();
    void forceUpdate();
    void dialogTexts_data();
    void dialogTexts();
    void instrumentDialogHandsOver();
    void soundbankQuestionSaysWhatIsErased_data();
    void soundbankQuestionSaysWhatIsErased();
    void soundbankCountCancelled();
    void unpluggedInstrumentWithdrawsRun_data();
    void unpluggedInstrumentWithdrawsRun();
    void runFollowsInstrumentRow_data();
    void runFollowsInstrumentRow();
    void installer();
    void installerRecorded();
    void earlierInstallerFoldersGo();
    void installerFailures_data();
    void installerFailures();
    void busyInstrumentWaits();

private:
    // The installer folders land in the system's temporary folder: this run's own one.
    QTemporaryDir m_tmp;
    // Declared before the dialog so that it is also destroyed after it: a dialog still owns modals
    // when it goes, and the views have to be there until then. cleanup() keeps the same order by
    // hand.
    std::unique_ptr<FakeViews> m_views;
    std::unique_ptr<TestDialog> m_dialog;
    // The signals of m_dialog in the order they were sent. Tests compare the whole list, so a
    // signal sent twice or in the wrong order fails as surely as a missing one.
    QStringList m_log;
};

void TestUpdateDialog::initTestCase()
{
    QCoreApplication::setApplicationVersion(QStringLiteral("2.8.0"));
    // QSignalSpy can keep an argument only if its type is known to the meta-type system;
    // instrumentDialogHandsOver() reads the file list back out of updateReadyToInstall and depends
    // on this.
    qRegisterMetaType<QList<VersionChecker::UpdateFile>>("QList<VersionChecker::UpdateFile>");
    QVERIFY(m_tmp.isValid());
    // QDir::tempPath() reads TMPDIR on Unix, so this has to be set before the first installer is
    // written. earlierInstallerFoldersGo() counts the update folders it finds there and would be
    // misled by folders of a program really in use on the machine.
    qputenv("TMPDIR", QFile::encodeName(m_tmp.path()));
}

// The views come first, then the dialog and its init(), and only then the connections, so that the
// log holds what the test's own steps cause.
void TestUpdateDialog::init()
{
    m_views = std::make_unique<FakeViews>();
    m_dialog = std::make_unique<TestDialog>();
    m_dialog->init();
    // The test object lives through all rows, so the log would otherwise begin with the entries of
    // the previous one.
    m_log.clear();
    AbstractUpdateDialog *d = m_dialog.get();
    connect(d, &AbstractUpdateDialog::updateDone, this, [this](QString info) { m_log << "done:" + info; });
    connect(d, &AbstractUpdateDialog::dialogClosed, this, [this]() { m_log << "closed"; });
    connect(d, &AbstractUpdateDialog::updateConfirmed, this, [this]() { m_log << "confirmed"; });
    connect(d, &AbstractUpdateDialog::checkingCanceled, this, [this]() { m_log << "checkCanceled"; });
    connect(d, &AbstractUpdateDialog::downloadCanceled, this, [this]() { m_log << "downloadCanceled"; });
    connect(d, &AbstractUpdateDialog::retryAsked, this, [this]() { m_log << "retry"; });
}

// The dialog goes before the views it shows its windows in. The opener is put back because the
// tests install lambdas that refer to their own local variables, which no longer exist once the
// test function has returned.
void TestUpdateDialog::cleanup()
{
    m_dialog.reset();
    m_views.reset();
    KyInstallerOpener::setOpener({});
}

// Each row plays a flow through the real modal and notification services: the steps call the
// dialog's slots as the run would, or click the shown modal or the update notification, as the
// user would. The row gives the signals, the default button of each modal met (what Enter
// presses), and what is shown at the end.
void TestUpdateDialog::flow_data()
{
    // Switched on before the first step. In the rows below, a manual run that ends sends "closed"
    // alone, while an automatic one sends "done:info" before it.
    QTest::addColumn<bool>("manual");
    // "click:N" presses button N of the shown modal and "notif:N" button N of the update
    // notification. "offer2" is an offer with two warnings, "patch" one for a patch release, and
    // "auto" starts the download without asking. "failCheck" and "failDownload" report an error
    // from the check or from the download.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("signalsSent");
    // One "title=default button" entry for each modal met, where a window that stays up over
    // several steps counts once. The checking and downloading windows stand here with -1, the
    // questions and reports with the index of a real button.
    QTest::addColumn<QStringList>("defaults");
    QTest::addColumn<QString>("finallyShown");

    QTest::newRow("automatic, nothing newer")
        << false << QStringList{"check", "none"} << QStringList{"done:info", "closed"}
        << QStringList{"Checking=-1"} << QString();
    QTest::newRow("manual, nothing newer, Ok")
        << true << QStringList{"check", "none", "click:0"} << QStringList{"closed"}
        << QStringList{"Checking=-1", "UpToDate=0"} << QString();
    // The failure opens no modal in an automatic run, hence the single entry for the checking
    // window; failedCheckNotification() looks at the notification that takes its place.
    QTest::newRow("automatic, check failed")
        << false << QStringList{"check", "failCheck"} << QStringList{"done:info", "closed"}
        << QStringList{"Checking=-1"} << QString();
    QTest::newRow("manual, check failed, Ok")
        << true << QStringList{"check", "failCheck", "click:0"} << QStringList{"closed"}
        << QStringList{"Checking=-1", "An error occured while checking for updates=0"} << QString();
    // Cancelling only sends checkCanceled. The run ends when the stopped check reports back,
    // played here by "failCheck", and only then do updateDone and dialogClosed follow.
    QTest::newRow("automatic, check cancelled")
        << false << QStringList{"check", "click:0", "failCheck"}
        << QStringList{"checkCanceled", "done:info", "closed"} << QStringList{"Checking=-1"} << QString();
    QTest::newRow("automatic, offer declined")
        << false << QStringList{"check", "offer", "click:1"} << QStringList{"done:info", "closed"}
        << QStringList{"Checking=-1", "Offer=0"} << QString();
    QTest::newRow("manual, offer declined")
        << true << QStringList{"check", "offer", "click:1"} << QStringList{"closed"}
        << QStringList{"Checking=-1", "Offer=0"} << QString();
    QTest::newRow("offer accepted") << false << QStringList{"check", "offer", "click:0"}
                                    << QStringList{"confirmed"}
                                    << QStringList{"Checking=-1", "Offer=0", "Downloading update data=-1"}
                                    << QString("Downloading update data");
    // Click 0 accepts the offer, the first click 1 goes on to the second warning and the next
    // click 1 starts the download. "Warning!=1" is listed once although two warnings were read,
    // because the same modal shows both and equal neighbours are noted once. In the warning,
    // button 1 continues and button 0 cancels.
    QTest::newRow("two warnings, both continued")
        << false << QStringList{"check", "offer2", "click:0", "click:1", "click:1"}
        << QStringList{"confirmed"}
        << QStringList{"Checking=-1", "Offer=0", "Warning!=1", "Downloading update data=-1"}
        << QString("Downloading update data");
    QTest::newRow("second warning cancels")
        << false << QStringList{"check", "offer2", "click:0", "click:1", "click:0"}
        << QStringList{"done:info", "closed"} << QStringList{"Checking=-1", "Offer=0", "Warning!=1"}
        << QString();
    QTest::newRow("patch offer, No on the notification")
        << false << QStringList{"check", "patch", "notif:1"} << QStringList{"done:info", "closed"}
        << QStringList{"Checking=-1"} << QString();
    // "Yes" on the notification opens the question and "No" there ends the run. Both are answers
    // to one offer, so updateDone must not be sent for each: whoever waits for it would go on
    // twice.
    QTest::newRow("patch offer, Yes then No: one updateDone")
        << false << QStringList{"check", "patch", "notif:0", "click:1"} << QStringList{"done:info", "closed"}
        << QStringList{"Checking=-1", "Offer=0"} << QString();
    // The user who asked for the check is waiting in front of it, so even a patch release is
    // offered in a modal, and button 0 leads straight to the download.
    QTest::newRow("manual patch offer goes to a modal")
        << true << QStringList{"check", "patch", "click:0"} << QStringList{"confirmed"}
        << QStringList{"Checking=-1", "Offer=0", "Downloading update data=-1"}
        << QString("Downloading update data");
    QTest::newRow("download failed, Ok")
        << false << QStringList{"check", "offer", "click:0", "failDownload", "click:0"}
        << QStringList{"confirmed", "done:info", "closed"}
        << QStringList{"Checking=-1", "Offer=0", "Downloading update data=-1",
                       "An error occured during update=0"}
        << QString();
    // Button 1 is "Retry". The download window is listed twice because the failure came between,
    // so the two entries are no neighbours. Neither updateDone nor dialogClosed is sent, since the
    // run goes on.
    QTest::newRow("download failed, Retry")
        << false << QStringList{"check", "offer", "click:0", "failDownload", "click:1"}
        << QStringList{"confirmed", "retry"}
        << QStringList{"Checking=-1", "Offer=0", "Downloading update data=-1",
                       "An error occured during update=0", "Downloading update data=-1"}
        << QString("Downloading update data");
    // The dialog takes its window down and sends downloadCanceled, but neither updateDone nor
    // dialogClosed.
    QTest::newRow("download cancelled")
        << false << QStringList{"check", "offer", "click:0", "click:0"}
        << QStringList{"confirmed", "downloadCanceled"}
        << QStringList{"Checking=-1", "Offer=0", "Downloading update data=-1"} << QString();
    // No question is asked and updateConfirmed is not sent: the log stays empty while the download
    // window comes up.
    QTest::newRow("automatic launch")
        << false << QStringList{"check", "auto"} << QStringList{}
        << QStringList{"Checking=-1", "Downloading update data=-1"} << QString("Downloading update data");
}

void TestUpdateDialog::flow()
{
    QFETCH(bool, manual);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, signalsSent);
    QFETCH(QStringList, defaults);
    QFETCH(QString, finallyShown);

    // Has to come before the first step, as the mode decides where the results of that step are
    // shown.
    if (manual)
        m_dialog->activateManualUpdateMode();
    QStringList met;
    auto noteShown = [&met]() {
        ModalWindow *modal = FakeViews::shown();
        if (!modal)
            return;
        const QString entry = modal->title() + "=" + QString::number(modal->defaultButton());
        // A window still up after the next step would otherwise be listed again: "check" followed
        // by a step that leaves it alone gives one "Checking=-1", not two. The default button is
        // part of the entry, so a change of it under the same title is noted.
        if (met.isEmpty() || met.last() != entry)
            met << entry;
    };
    for (const QString &step : qAsConst(steps)) {
        if (step == "check") {
            m_dialog->setChecking();
        } else if (step == "none") {
            m_dialog->setNoUpdateAvailable("<p>log</p>");
        } else if (step == "offer" || step == "offer2") {
            m_dialog->setAskingConfirmation("<p>log</p>", false,
                                            step == "offer" ? QStringList{} : QStringList{"first", "second"});
        } else if (step == "patch") {
            m_dialog->setAskingConfirmation("<p>log</p>", true, {});
        } else if (step == "auto") {
            m_dialog->autoConfirmUpdate();
        } else if (step == "failCheck") {
            m_dialog->setUpdateFailed("Checking canceled.", true);
        } else if (step == "failDownload") {
            m_dialog->setUpdateFailed("Update failed: network error!", false);
        } else if (step.startsWith("click:")) {
            ModalWindow *modal = FakeViews::shown();
            QVERIFY2(modal, qPrintable(step));
            // mid(6) drops the six characters of "click:", so "click:1" presses button 1; "notif:"
            // has the same length. The modal is tested first, so a step with nothing to click
            // fails under its own name instead of crashing.
            modal->setClickedButton(step.mid(6).toInt());
        } else if (step.startsWith("notif:")) {
            Notification *notification = m_dialog->updateNotification();
            // A notification can be asked for while it is closed; without this test a step could
            // answer an offer the user does not see.
            QVERIFY(notification->getOpened());
            notification->handleButtonClicked(step.mid(6).toInt());
        }
        // The second pass picks up what the first one left queued, so that the window noted next
        // is the one the user would end up with after this step.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        noteShown();
        // The warning modal stays up and shows the next warning.
        if (step == "click:1" && FakeViews::shownTitle() == "Warning!")
            QCOMPARE(FakeViews::shown()->bodyData().value("text").toString(), QString("second"));
    }
    // Compared after the last step only, so a failure here tells what the whole flow sent; the
    // list of modals below helps to find the step that went wrong.
    QCOMPARE(m_log, signalsSent);
    QCOMPARE(met, defaults);
    QCOMPARE(FakeViews::shownTitle(), finallyShown);
    // Every flow that ends leaves the dialog in automatic mode.
    if (m_log.contains("closed"))
        QVERIFY(!m_dialog->isManualUpdateMode());
}

void TestUpdateDialog::patchOfferReusesNotification()
{
    m_dialog->setChecking();
    m_dialog->setAskingConfirmation("old", true, {});
    Notification *notification = m_dialog->updateNotification();
    QVERIFY(notification->getOpened());
    QCOMPARE(notification->getText(), QString("Offer"));
    QCOMPARE(notification->getDetails(), QString("NotifBody"));
    QCOMPARE(notification->buttons(), (QStringList{"Yes", "No"}));
    QCoreApplication::processEvents();
    // The close cross runs no handler: the offer stays pending, the dialog automatic.
    notification->handleCloseButtonClicked();
    QVERIFY(!m_dialog->isManualUpdateMode());
    QCOMPARE(m_log, QStringList{"done:info"});

    // A second run on the same dialog while the first offer was closed but never answered. Its log
    // text differs from the first one's, so that the modal opened later shows which of the two
    // offers was answered.
    m_dialog->setChecking();
    m_dialog->setAskingConfirmation("new", true, {});
    // The same object is used again, so repeated automatic checks do not pile up notifications. It
    // also means that the handler of the first offer has to be replaced: were it still connected,
    // the click below would answer twice and open a second modal.
    QCOMPARE(m_dialog->updateNotification(), notification);
    notification->handleButtonClicked(0);
    QCoreApplication::processEvents();
    // Only the newest handler answered: one confirmation modal, with the newest log.
    ModalWindow *modal = FakeViews::shown();
    QVERIFY(modal);
    QCOMPARE(modal->type(), ModalWindow::Modal_Update);
    QCOMPARE(modal->bodyData().value("logs").toString(), QString("new"));
    QCOMPARE(modal->bodyData().value("text").toString(), QString("ModalBody"));
    QCOMPARE(modal->iconType(), ModalWindow::Modal_Music);
    QCOMPARE(ModalsHandler::getInstance()->openedModals().size(), 1);
}

// In an automatic run nobody waits for the answer, so the failure goes to a notification with a
// close button. The run does not wait for it to be read: updateDone and dialogClosed are already
// sent while it is open.
void TestUpdateDialog::failedCheckNotification()
{
    m_dialog->setChecking();
    m_dialog->setUpdateFailed("Checking canceled.", true);
    QVERIFY(!m_views->notifications.isEmpty());
    Notification *notification = m_views->notifications.last();
    QVERIFY(notification);
    QCOMPARE(notification->getText(), QString("An error occured while checking for updates"));
    QCOMPARE(notification->getDetails(), QString("Checking canceled."));
    QCOMPARE(notification->category(), Notification::Music);
    QVERIFY(notification->getOpened());
    QVERIFY(notification->hasCloseButton());
    QCOMPARE(m_log, (QStringList{"done:info", "closed"}));
}

void TestUpdateDialog::failureTextShownAsTyped_data()
{
    QTest::addColumn<bool>("duringCheck");
    QTest::newRow("check") << true;
    QTest::newRow("download") << false;
}

// The server's error text, holding markup, reads in the failure modal (a rich text) as written.
void TestUpdateDialog::failureTextShownAsTyped()
{
    QFETCH(bool, duringCheck);
    const QString text =
        QStringLiteral("Version check failed: <b>x</b><img src=\"http://127.0.0.1:1/x\"> & <i>co</i>");
    // Needed for the check row: in an automatic run the failed check would become a notification
    // and there would be no modal to read.
    m_dialog->activateManualUpdateMode();
    if (duringCheck)
        m_dialog->setChecking();
    m_dialog->setUpdateFailed(text, duringCheck);
    ModalWindow *failure = FakeViews::shown();
    QVERIFY(failure);
    QCOMPARE(failure->title(), duringCheck ? QString("An error occured while checking for updates")
                                           : QString("An error occured during update"));
    // Parses the body as a rich text view would and reads back what the user sees. Unescaped,
    // "<b>x</b>" would come back as "x" and the image would vanish from the text; escaped, the
    // whole string returns unchanged.
    QTextDocument shown;
    shown.setHtml(failure->bodyData().value("text").toString());
    QCOMPARE(shown.toPlainText(), text);
}

// A dialog destroyed with its owner while its window is up: that window leaves the queue
// and the modal waiting behind it is shown.
void TestUpdateDialog::destroyedWhileShown_data()
{
    QTest::addColumn<bool>("downloading");
    QTest::newRow("checking") << false;
    QTest::newRow("downloading") << true;
}

void TestUpdateDialog::destroyedWhileShown()
{
    QFETCH(bool, downloading);
    m_dialog->setChecking();
    // Takes the run from the checking window to the download window, so that each row destroys the
    // dialog with a different one of the two in front.
    if (downloading)
        m_dialog->autoConfirmUpdate();
    QCoreApplication::processEvents();
    QCOMPARE(FakeViews::shownTitle(), downloading ? QString("Downloading update data") : QString("Checking"));
    // Queued behind the dialog's window, and belonging to no dialog: it has to survive the
    // destruction below and come to the front by itself.
    ModalWindow *next = ModalsHandler::getInstance()->registerNewModal(ModalWindow::Modal_Simple);
    next->setTitle(QStringLiteral("Next"));
    next->setDeleteAfterClose(true);
    next->open();
    // A QPointer becomes null when its object is deleted, so these two tell afterwards whether the
    // windows went with the dialog. They must be taken before reset(), since the dialog can no
    // longer be asked after it.
    const QPointer<ModalWindow> checking = m_dialog->checkingModal();
    const QPointer<ModalWindow> download = m_dialog->downloadModal();
    m_dialog.reset();
    QVERIFY(!checking);
    QVERIFY(!download);
    // The list is compared whole: a deleted window left in the queue would be a dangling pointer
    // and would keep the next one from being shown.
    QCOMPARE(ModalsHandler::getInstance()->openedModals(), QList<ModalWindow *>{next});
    QCOMPARE(FakeViews::shownTitle(), QString("Next"));
}

void TestUpdateDialog::progress_data()
{
    // The columns are qlonglong, and Qt Test accepts a value only when its type is exactly the
    // column's, which is why the numbers carry LL.
    QTest::addColumn<qlonglong>("received");
    QTest::addColumn<qlonglong>("total");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("status");
    // The bar counts in thousandths: 512 * 1000 / 2048 = 250. The text uses units of 1024 with one
    // decimal and plain bytes below that, hence 2.0 KB next to 512 Bytes.
    QTest::newRow("quarter") << 512LL << 2048LL << 1000 << 250 << "Downloading (512 Bytes/2.0 KB)";
    QTest::newRow("a third, truncated") << 1LL << 3LL << 1000 << 333 << "Downloading (1 Bytes/3 Bytes)";
    // Without a usable total there is nothing to divide by, so maximum and value are both 0. The
    // next row reports the total as -1, as Qt's network code does when the length is unknown, and
    // the text shows it as 0 Bytes.
    QTest::newRow("no total") << 5LL << 0LL << 0 << 0 << "Downloading (5 Bytes/0 Bytes)";
    QTest::newRow("unknown total") << 5LL << -1LL << 0 << 0 << "Downloading (5 Bytes/0 Bytes)";
    QTest::newRow("megabytes") << 3LL * 1024 * 1024 << 100LL * 1024 * 1024 << 1000 << 30
                               << "Downloading (3.0 MB/100.0 MB)";
}

void TestUpdateDialog::progress()
{
    QFETCH(qlonglong, received);
    QFETCH(qlonglong, total);
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(QString, status);
    m_dialog->autoConfirmUpdate();
    m_dialog->updateProgress(received, total);
    ModalWindow *modal = m_dialog->downloadModal();
    QCOMPARE(modal->maxProgressValue(), maximum);
    QCOMPARE(modal->progress(), value);
    QCOMPARE(modal->footerData().value("status").toString(), status);
}

// Follows the bar through three states: -1 before anything is reported, 0 while a connection error
// is being retried, and 1000 once bytes arrive again. The error is a passing one, so the download
// window stays and carries the message itself.
void TestUpdateDialog::errorLineUntilNextReport()
{
    m_dialog->autoConfirmUpdate();
    ModalWindow *modal = m_dialog->downloadModal();
    QCOMPARE(modal->maxProgressValue(), -1);
    m_dialog->updateProgress(10, 100);
    m_dialog->setError("Connection refused", QNetworkReply::ConnectionRefusedError);
    QCOMPARE(modal->footerData().value("error").toString(),
             QString("Error: Connection refused\nRetrying..."));
    QCOMPARE(modal->maxProgressValue(), 0);
    // The next report takes the error line away and restores the scale: 20 * 1000 / 100 = 200.
    m_dialog->updateProgress(20, 100);
    QCOMPARE(modal->footerData().value("error").toString(), QString());
    QCOMPARE(modal->maxProgressValue(), 1000);
    QCOMPARE(modal->progress(), 200);
}

void TestUpdateDialog::forceUpdate_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

void TestUpdateDialog::forceUpdate()
{
    QFETCH(bool, yes);
    // The soundbank dialog is used because it is the one that offers to force an update, as the
    // flags in dialogTexts_data() show.
    SoundbankUpdateDialog dialog;
    dialog.init();
    dialog.setKyZidurInfo("KT0000123", "", Version(1, 0, 0));
    QSignalSpy confirmed(&dialog, &AbstractUpdateDialog::updateConfirmed);
    // Only a manual run reports "up to date" in a modal, and the "Force update" button is on that
    // modal.
    dialog.activateManualUpdateMode();
    dialog.setChecking();
    dialog.setNoUpdateAvailable("log");
    ModalWindow *upToDate = FakeViews::shown();
    QVERIFY(upToDate);
    QCOMPARE(upToDate->title(), QString("Your soundbank is up-to-date!"));
    QCOMPARE(upToDate->buttons(), (QStringList{"Ok", "Force update"}));
    // The answer is laid ready before the click, because the confirmation box is asked while the
    // click is handled and finds its answer in this list.
    m_views->answers << yes;
    upToDate->setClickedButton(1);
    QCoreApplication::processEvents();
    QCOMPARE(m_views->boxes,
             QStringList{"Confirm force update | Are you sure that you want to force the update? | "});
    // "Yes" continues like an accepted offer, with updateConfirmed and the download window. "No"
    // sends nothing and leaves the up-to-date window in place, so the user can still close it with
    // "Ok".
    QCOMPARE(confirmed.count(), yes ? 1 : 0);
    QCOMPARE(FakeViews::shownTitle(),
             yes ? QString("Downloading update data") : QString("Your soundbank is up-to-date!"));
}

void TestUpdateDialog::dialogTexts_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    // In the order dialogTexts() collects them: checking title, offer title, question, up-to-date
    // title, icon type, notification category, force-update flag and getInfo(). The three in the
    // middle are enum values and a bool written as numbers, so reordering one of those enums
    // breaks the rows.
    QTest::addColumn<QStringList>("texts");
    // The notification's body of a patch release, where it is not the question's.
    QTest::addColumn<QString>("notification");
    QTest::newRow("application") << "app"
                                 << ""
                                 << QStringList{"Checking software update...",
                                                "A new update is available for di-zorurev",
                                                "Do you want to update your di-zorurev?",
                                                "di-zorurev is up-to-date!",
                                                "1",
                                                "4",
                                                "0",
                                                ""}
                                 << QString();
    // The user's name for the instrument goes into the titles, but getInfo() still gives the
    // serial number, which identifies it whatever it is called.
    QTest::newRow("firmware, named") << "firmware"
                                     << "Stage"
                                     << QStringList{"Checking firmware update...",
                                                    "A new update is available for Stage",
                                                    "Do you want to update your di-radud?",
                                                    "Your di-radud Stage is up-to-date!",
                                                    "2",
                                                    "0",
                                                    "0",
                                                    "KT0000123"}
                                     << QString();
    QTest::newRow("firmware, without a name") << "firmware"
                                              << ""
                                              << QStringList{"Checking firmware update...",
                                                             "A new update is available for KT0000123",
                                                             "Do you want to update your di-radud?",
                                                             "Your di-radud KT0000123 is up-to-date!",
                                                             "2",
                                                             "0",
                                                             "0",
                                                             "KT0000123"}
                                              << QString();
    // No count of the user's own content has arrived, so the question uses the general wording
    // that also appears in the "not counted" row further down. The patch notification leaves that
    // sentence out, and the one about the library too.
    QTest::newRow("soundbank, without a name")
        << "soundbank"
        << ""
        << QStringList{"Checking soundbank's updates...",
                       "A new update is available for KT0000123's soundbank",
                       "Do you want to update your soundbank?\nInstalling it replaces every ze-vorod and "
                       "preset on "
                       "the di-radud with the soundbank's own. Any ze-vorods of your own and presets you "
                       "changed "
                       "on it would be lost with them.\nYour library keeps its ze-vorods, to send to the "
                       "di-radud "
                       "again.\nThis operation can be long (about 45 minutes).",
                       "Your soundbank is up-to-date!",
                       "3",
                       "3",
                       "1",
                       "KT0000123"}
        << "Do you want to update your soundbank?\nInstalling it replaces every ze-vorod and preset on the "
           "di-radud with the soundbank's own.\nThis operation can be long (about 45 minutes).";
}

void TestUpdateDialog::dialogTexts()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QStringList, texts);
    QFETCH(QString, notification);
    std::unique_ptr<AbstractUpdateDialog> dialog;
    if (kind == "app") {
        dialog = std::make_unique<KyRarezivUpdateDialog>();
    } else {
        // setKyZidurInfo() belongs to the instrument dialogs, so the object is held by that type
        // until its identity is set and is then moved into the common pointer. The dialog's init()
        // is not called: the texts have to be available without its windows.
        std::unique_ptr<InstrumentUpdateDialog> instrument;
        if (kind == "firmware")
            instrument = std::make_unique<KyZidurUpdateDialog>();
        else
            instrument = std::make_unique<SoundbankUpdateDialog>();
        instrument->setKyZidurInfo("KT0000123", name, Version(2, 3, 1));
        dialog = std::move(instrument);
    }
    // The question comes first and the patch text second, because the patch pass overwrites
    // texts[2] for good. An empty notification column means that both passes expect the same body.
    for (bool patch : {false, true}) {
        if (patch && !notification.isEmpty())
            texts[2] = notification;
        const QStringList got{dialog->checkTitle(),
                              dialog->updateAvailableTitle(),
                              dialog->updateAvailableBody(patch),
                              dialog->upToDateTitle(),
                              QString::number(dialog->iconType()),
                              QString::number(dialog->notifType()),
                              QString::number(dialog->forceUpdateEnabled()),
                              dialog->getInfo()};
        QCOMPARE(got, texts);
    }
    QCOMPARE(dialog->validateUpdateButtonText(), QString("Yes"));
}

// Handing over ends the dialog's part but not the instrument's turn: the files still have to be
// installed. So dialogClosed is sent and updateDone is not, as whoever waits for updateDone would
// otherwise go on too early.
void TestUpdateDialog::instrumentDialogHandsOver()
{
    KyZidurUpdateDialog dialog;
    dialog.init();
    dialog.setKyZidurInfo("KT0000123", "Stage", Version(2, 3, 1));
    QSignalSpy ready(&dialog, &InstrumentUpdateDialog::updateReadyToInstall);
    QSignalSpy done(&dialog, &AbstractUpdateDialog::updateDone);
    QSignalSpy closed(&dialog, &AbstractUpdateDialog::dialogClosed);
    dialog.setChecking();
    dialog.autoConfirmUpdate();
    QList<VersionChecker::UpdateFile> files{installerFile("fw", VersionChecker::Firmware)};
    dialog.launchUpdate(files, Version(2, 4, 0));
    QCOMPARE(ready.count(), 1);
    // The serial number is read from the signal, since the dialog has forgotten it by now:
    // serialNumber() and name() are empty below, leaving it free for another instrument.
    QCOMPARE(ready.at(0).at(0).toString(), QString("KT0000123"));
    QCOMPARE(ready.at(0).at(1).value<QList<VersionChecker::UpdateFile>>().first().data, QByteArray("fw"));
    QCOMPARE(done.count(), 0);
    QCOMPARE(closed.count(), 1);
    QVERIFY(dialog.serialNumber().isEmpty());
    QVERIFY(dialog.name().isEmpty());
    QCoreApplication::processEvents();
    QCOMPARE(FakeViews::shownTitle(), QString());
}

// Before the soundbank is offered, the checking window says the instrument is read; the question
// then says what the installation erases of the user's own, or, when the instrument could not
// tell, that the user's own ze-vorods go too.
void TestUpdateDialog::soundbankQuestionSaysWhatIsErased_data()
{
    // -1 in both columns means that the instrument could not be counted, which is not the same as
    // 0: zero allows the sentence that nothing of the user's is on it, while -1 has to warn of a
    // possible loss.
    QTest::addColumn<int>("sounds");
    QTest::addColumn<int>("presets");
    QTest::addColumn<QString>("lost");
    QTest::newRow("ze-vorods and presets of the user's")
        << 3 << 2 << "3 of your ze-vorods and 2 presets you changed would be lost.";
    QTest::newRow("ze-vorods of the user's") << 2 << 0 << "2 of your ze-vorods would be lost.";
    QTest::newRow("presets of the user's") << 0 << 4 << "4 presets you changed would be lost.";
    QTest::newRow("nothing of the user's")
        << 0 << 0 << "None of your own ze-vorods or changed presets is on it.";
    QTest::newRow("not counted")
        << -1 << -1 << "Any ze-vorods of your own and presets you changed on it would be lost with them.";
}

void TestUpdateDialog::soundbankQuestionSaysWhatIsErased()
{
    QFETCH(int, sounds);
    QFETCH(int, presets);
    QFETCH(QString, lost);
    SoundbankUpdateDialog dialog;
    dialog.init();
    dialog.setKyZidurInfo("KT0000123", "Stage", Version(12, 0, 0));
    dialog.setChecking();
    // The offer is not shown at once. The checking window stays up with a new status line until
    // the count arrives, because the question's wording depends on it.
    dialog.setAskingConfirmation("log", false, {});
    ModalWindow *checking = FakeViews::shown();
    QVERIFY(checking);
    QCOMPARE(checking->title(), QString("Checking soundbank's updates..."));
    QCOMPARE(checking->footerData().value("status").toString(),
             QString("Reading the ze-vorods on the di-radud..."));
    // Another instrument's count is not this one's.
    emit ThreadKyZidur::getInstance()->ownContentCounted("KT0000999", 7, 7);
    QCOMPARE(FakeViews::shown(), checking);
    // The count for this dialog's own serial number releases the question. With 3 and 2 its second
    // line ends in "3 of your ze-vorods and 2 presets you changed would be lost."; a part with a
    // count of 0 is left out of the sentence.
    emit ThreadKyZidur::getInstance()->ownContentCounted("KT0000123", sounds, presets);
    QCoreApplication::processEvents();
    ModalWindow *question = FakeViews::shown();
    QVERIFY(question);
    QCOMPARE(question->title(), QString("A new update is available for Stage's soundbank"));
    QCOMPARE(question->bodyData().value("text").toString(),
             QStringList({"Do you want to update your soundbank?",
                          "Installing it replaces every ze-vorod and preset on the di-radud with the "
                          "soundbank's own. " +
                              lost,
                          "Your library keeps its ze-vorods, to send to the di-radud again.",
                          "This operation can be long (about 45 minutes)."})
                 .join('\n'));
    // Answers "No", so that the run is over before the local dialog goes out of scope.
    question->setClickedButton(1);
    QCoreApplication::processEvents();
}

// "Cancel" while the instrument is read answers the offer as "No" would: the run ends and the
// instrument's turn goes on; the count arriving afterwards shows nothing.
void TestUpdateDialog::soundbankCountCancelled()
{
    SoundbankUpdateDialog dialog;
    dialog.init();
    dialog.setKyZidurInfo("KT0000123", "Stage", Version(12, 0, 0));
    QSignalSpy done(&dialog, &AbstractUpdateDialog::updateDone);
    QSignalSpy closed(&dialog, &AbstractUpdateDialog::dialogClosed);
    dialog.setChecking();
    dialog.setAskingConfirmation("log", false, {});
    ModalWindow *checking = FakeViews::shown();
    QVERIFY(checking);
    // Pressed before any events are processed, while the checking window is still in front. The
    // check itself has already been answered here, so no later report will end the run, as it does
    // in the flow table's cancelled check; the click has to send updateDone and dialogClosed
    // itself.
    checking->setClickedButton(0);
    QCoreApplication::processEvents();
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.at(0).at(0).toString(), QString("KT0000123"));
    QCOMPARE(closed.count(), 1);
    emit ThreadKyZidur::getInstance()->ownContentCounted("KT0000123", 1, 1);
    QCoreApplication::processEvents();
    QTRY_VERIFY(ModalsHandler::getInstance()->openedModals().isEmpty());
    // Still one: the late count neither opens the question nor ends the run a second time.
    QCOMPARE(done.count(), 1);
}

// An instrument unplugged while its run checks, offers or reports takes the run with it: nothing
// of it stays on screen, its owner is not told to go on, and an answer arriving afterwards shows
// nothing and hands nothing over. Another instrument's unplug leaves the run alone.
void TestUpdateDialog::unpluggedInstrumentWithdrawsRun_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("unplugged");
    QTest::addColumn<bool>("withdrawn");
    // Each state is played twice, with the dialog's own serial number and with another one, which
    // makes twelve rows. The second kind shows that the unplug signal, which reaches the dialog
    // for any instrument, is filtered by serial number.
    for (const char *state : {"checking", "offer", "patch offer", "warning", "up to date", "failed"}) {
        QTest::addRow("%s, its own instrument", state) << QString(state) << "KT0000123" << true;
        QTest::addRow("%s, another instrument", state) << QString(state) << "KT0000999" << false;
    }
}

void TestUpdateDialog::unpluggedInstrumentWithdrawsRun()
{
    QFETCH(QString, state);
    QFETCH(QString, unplugged);
    QFETCH(bool, withdrawn);
    SoundbankUpdateDialog dialog;
    dialog.init();
    dialog.setKyZidurInfo("KT0000123", "Stage", Version(12, 0, 0));
    QSignalSpy ready(&dialog, &InstrumentUpdateDialog::updateReadyToInstall);
    QSignalSpy done(&dialog, &AbstractUpdateDialog::updateDone);
    QSignalSpy closed(&dialog, &AbstractUpdateDialog::dialogClosed);
    dialog.setChecking();
    if (state == "offer" || state == "warning") {
        dialog.setAskingConfirmation("log", false, {"Read this first"});
        if (state == "warning") {
            // The question has to be in front before its button 0 can lead to the warning, so
            // events are processed first. The title compared further down makes sure the click
            // really got there.
            QCoreApplication::processEvents();
            FakeViews::shown()->setClickedButton(0);
        }
    } else if (state == "patch offer") {
        dialog.setAskingConfirmation("log", true, {});
    } else if (state == "up to date") {
        dialog.activateManualUpdateMode();
        dialog.setNoUpdateAvailable("log");
    } else if (state == "failed") {
        dialog.activateManualUpdateMode();
        dialog.setUpdateFailed("Version check failed", true);
    }
    QCoreApplication::processEvents();
    const QString title = state == "warning" ? QString("Warning!") : QString();
    if (!title.isEmpty())
        QCOMPARE(FakeViews::shownTitle(), title);
    // Some states have sent updateDone before the unplug, the patch offer for one, so the number
    // is kept and the test asks only that the unplug adds none.
    const int doneBefore = done.count();

    emit ThreadKyZidur::getInstance()->deviceUnplugged(unplugged);
    // An unplug may take effect later than the signal, so the withdrawn rows wait for
    // dialogClosed. For another instrument the expected 0 holds from the start, and what is still
    // shown decides below.
    QTRY_COMPARE_WITH_TIMEOUT(closed.count(), withdrawn ? 1 : 0, 10000);
    QCoreApplication::processEvents();
    if (!withdrawn) {
        // Either is enough, as the patch offer lives in the notification and the other states in a
        // modal.
        QVERIFY(!ModalsHandler::getInstance()->openedModals().isEmpty() ||
                dialog.updateNotification()->getOpened());
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(ModalsHandler::getInstance()->openedModals().isEmpty(), 10000);
    QVERIFY(!dialog.updateNotification()->getOpened());
    QCOMPARE(done.count(), doneBefore);

    // The check's answer, or the download, comes after the unplug.
    dialog.setAskingConfirmation("late", false, {});
    // Each entry point a late answer could use is tried in turn. The counts below must stay as
    // they were, above all that of updateReadyToInstall: files must not be handed over for an
    // instrument that is gone.
    dialog.setNoUpdateAvailable("late");
    dialog.setUpdateFailed("late", false);
    dialog.launchUpdate({installerFile("sb", VersionChecker::Soundbank)}, Version(13, 0, 0));
    QCoreApplication::processEvents();
    QVERIFY(ModalsHandler::getInstance()->openedModals().isEmpty());
    QCOMPARE(ready.count(), 0);
    QCOMPARE(done.count(), doneBefore);
    QCOMPARE(closed.count(), 1);
}

// The worker told the unplug before the run began (it asked for the check just before its
// instrument went): the instrument list's row, which learns of the unplug afterwards, takes the
// run with it, and so do the row's removal and a row already unplugged when the run begins; the
// answer arriving after shows nothing.
void TestUpdateDialog::runFollowsInstrumentRow_data()
{
    // "unplugged before" is seen from the property when the run begins, "unplugged" from the
    // signal and "removed" from the row's destruction. "plugged again" sends the same signal with
    // true, which must leave the run alone.
    QTest::addColumn<QString>("row");
    QTest::addColumn<bool>("withdrawn");
    QTest::newRow("unplugged before") << "unplugged before" << true;
    QTest::newRow("unplugged") << "unplugged" << true;
    QTest::newRow("removed") << "removed" << true;
    QTest::newRow("plugged again") << "plugged" << false;
}

void TestUpdateDialog::runFollowsInstrumentRow()
{
    QFETCH(QString, row);
    QFETCH(bool, withdrawn);
    SoundbankUpdateDialog dialog;
    dialog.init();
    dialog.setKyZidurInfo("KT0000123", "Stage", Version(12, 0, 0));
    auto instrument = std::make_unique<InstrumentRow>();
    instrument->plugged = row != "unplugged before";
    QSignalSpy closed(&dialog, &AbstractUpdateDialog::dialogClosed);
    // Called before setChecking(), so that the run knows its row from the start, even when that
    // row is already unplugged.
    dialog.followInstrument(instrument.get());
    dialog.setChecking();
    QCoreApplication::processEvents();
    if (row == "unplugged")
        emit instrument->pluggedChanged(false);
    else if (row == "removed")
        instrument.reset();
    else if (row == "plugged")
        emit instrument->pluggedChanged(true);
    QCOMPARE(closed.count(), withdrawn ? 1 : 0);
    // An answer arriving now may show something only if the run was kept. So the screen is empty
    // exactly in the withdrawn rows, which the last comparison puts into one line.
    dialog.setAskingConfirmation("late", false, {});
    QCoreApplication::processEvents();
    QCOMPARE(FakeViews::shownTitle().isEmpty(), withdrawn);
}

void TestUpdateDialog::installer()
{
    QStringList opened;
    KyInstallerOpener::setOpener([&opened](const QString &path) {
        opened << path;
        return true;
    });
    KyRarezivUpdateDialog dialog;
    dialog.init();
    int quits = 0;
    // The real quit would end the test process; counting the calls also shows that two installers
    // lead to one quit.
    dialog.setQuitFunction([&quits]() { ++quits; });
    QSignalSpy done(&dialog, &AbstractUpdateDialog::updateDone);
    dialog.autoConfirmUpdate();
    // The firmware file between the two packages is passed over, leaving two calls of the opener.
    // Both packages get the same name, made from the version, so the second replaces the first and
    // "package two" is what remains on disk.
    dialog.launchUpdate({installerFile("package one", VersionChecker::SoftwareUpdater),
                         installerFile("ignored", VersionChecker::Firmware),
                         installerFile("package two", VersionChecker::SoftwareUpdater)},
                        Version(2, 9, 0, "beta1"));
    QCOMPARE(opened.size(), 2);
    QCOMPARE(opened.at(0), opened.at(1));
    const QFileInfo info(opened.first());
    QCOMPARE(info.fileName(), QString("di-zorurev_2.9.0-beta1.deb"));
    // A fresh folder only the user may enter, outside any predictable path.
    const QFileInfo folder(info.absolutePath());
    QCOMPARE(folder.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeGroup | QFile::ExeOther),
             QFileDevice::Permissions());
    QVERIFY(folder.fileName().startsWith("di-zorurev-update-"));
    QFile written(opened.first());
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray("package two"));
    QCOMPARE(quits, 1);
    // The program is about to quit, so nobody is told to go on to the next step.
    QCOMPARE(done.count(), 0);
    QDir(folder.absoluteFilePath()).removeRecursively();
}

void TestUpdateDialog::installerRecorded()
{
    // Whole-program test runs record the installer's path, one a line, and open nothing.
    QTemporaryDir logDir;
    const QString log = logDir.filePath(QStringLiteral("opened.txt"));
    KyInstallerOpener::setOpener(KyInstallerOpener::recorder(log));
    QStringList written;
    for (const QByteArray &content : {QByteArray("first"), QByteArray("second")}) {
        // A new dialog for each pass, as in two runs of the program, while the record file is
        // shared and grows by one line per pass.
        KyRarezivUpdateDialog dialog;
        dialog.init();
        int quits = 0;
        dialog.setQuitFunction([&quits]() { ++quits; });
        dialog.autoConfirmUpdate();
        dialog.launchUpdate({installerFile(content, VersionChecker::SoftwareUpdater)}, Version(2, 9, 0));
        QCOMPARE(quits, 1);
        QFile record(log);
        QVERIFY(record.open(QIODevice::ReadOnly));
        written = QFile::decodeName(record.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The last line belongs to this pass; after the second pass the list holds both paths,
        // which are compared after the loop.
        QFile installer(written.last());
        QVERIFY(installer.open(QIODevice::ReadOnly));
        QCOMPARE(installer.readAll(), content);
        QDir(QFileInfo(written.last()).absolutePath()).removeRecursively();
    }
    QCOMPARE(written.size(), 2);
    // The file name is the same for both, since the version is, so the difference lies in the
    // folder, which is made anew for each update.
    QVERIFY(written.at(0) != written.at(1));
    // A record that cannot be written is an opener that failed: no quit.
    KyInstallerOpener::setOpener(
        KyInstallerOpener::recorder(logDir.filePath(QStringLiteral("none/opened.txt"))));
    // The recorder is now given a path in a folder that does not exist, so it cannot create its
    // file. The failure must reach the user as a failed update instead of a program that quits
    // with nothing opened.
    KyRarezivUpdateDialog dialog;
    dialog.init();
    int quits = 0;
    dialog.setQuitFunction([&quits]() { ++quits; });
    dialog.autoConfirmUpdate();
    dialog.launchUpdate({installerFile("third", VersionChecker::SoftwareUpdater)}, Version(2, 9, 0));
    QCoreApplication::processEvents();
    QCOMPARE(quits, 0);
    QCOMPARE(FakeViews::shown()->title(), QString("An error occured during update"));
}

// An update removes the installer folders earlier updates left, once a day has passed.
void TestUpdateDialog::earlierInstallerFoldersGo()
{
    KyInstallerOpener::setOpener([](const QString &) { return true; });
    const QDir tmp(QDir::tempPath());
    // One folder for each reason to remove or keep: old with the update prefix goes, recent with
    // the prefix stays, and old without the prefix stays because it is not the program's. The
    // nested folder and the file put in next make sure that the removal is recursive.
    QVERIFY(tmp.mkpath("di-zorurev-update-old/inner") && tmp.mkpath("di-zorurev-update-recent") &&
            tmp.mkpath("other-old"));
    QFile installer(tmp.filePath("di-zorurev-update-old/di-zorurev_2.8.0.deb"));
    QVERIFY(installer.open(QIODevice::WriteOnly));
    installer.close();
    // 2 * 24 * 60 * 60 = 172800 seconds back, well past the one day after which a folder is
    // removed.
    const qint64 twoDaysAgo = QDateTime::currentSecsSinceEpoch() - 2 * 24 * 60 * 60;
    // The times are set last, because creating the file and the nested folder renews the
    // modification time of the folder that holds them.
    for (const char *name : {"di-zorurev-update-old", "other-old"}) {
        const struct utimbuf times
        {
            twoDaysAgo, twoDaysAgo
        };
        QCOMPARE(utime(QFile::encodeName(tmp.filePath(name)).constData(), &times), 0);
    }
    KyRarezivUpdateDialog dialog;
    dialog.init();
    dialog.setQuitFunction([]() {});
    dialog.autoConfirmUpdate();
    dialog.launchUpdate({installerFile("new", VersionChecker::SoftwareUpdater)}, Version(2, 9, 0));
    QVERIFY(!tmp.exists("di-zorurev-update-old"));
    QVERIFY(tmp.exists("di-zorurev-update-recent") && tmp.exists("other-old"));
    const QStringList left = tmp.entryList({"di-zorurev-update-*"}, QDir::Dirs);
    QCOMPARE(left.size(), 2); // the recent one and this update's
    // The temporary folder is shared by all tests of this run, so what is left here would be found
    // by the next one.
    for (const QString &name : left)
        QVERIFY(QDir(tmp.filePath(name)).removeRecursively());
    QVERIFY(QDir(tmp.filePath("other-old")).removeRecursively());
}

void TestUpdateDialog::installerFailures_data()
{
    QTest::addColumn<bool>("withInstaller");
    QTest::addColumn<bool>("openerWorks");
    QTest::addColumn<bool>("manual");
    QTest::addColumn<QString>("reason");
    // The opener would work in both rows without an installer, so the missing file is the only
    // possible cause of the failure.
    QTest::newRow("no installer, automatic") << false << true << false << "The update holds no installer.";
    QTest::newRow("no installer, manual") << false << true << true << "The update holds no installer.";
    QTest::newRow("opener fails") << true << false << false << "The installer could not be opened.";
}

void TestUpdateDialog::installerFailures()
{
    QFETCH(bool, withInstaller);
    QFETCH(bool, openerWorks);
    QFETCH(bool, manual);
    QFETCH(QString, reason);
    KyInstallerOpener::setOpener([openerWorks](const QString &) { return openerWorks; });
    KyRarezivUpdateDialog dialog;
    dialog.init();
    int quits = 0;
    dialog.setQuitFunction([&quits]() { ++quits; });
    QSignalSpy done(&dialog, &AbstractUpdateDialog::updateDone);
    QSignalSpy closed(&dialog, &AbstractUpdateDialog::dialogClosed);
    if (manual)
        dialog.activateManualUpdateMode();
    dialog.autoConfirmUpdate();
    QCOMPARE(FakeViews::shownTitle(), QString("Downloading update data"));
    QList<VersionChecker::UpdateFile> files;
    if (withInstaller)
        files << installerFile("package", VersionChecker::SoftwareUpdater);
    dialog.launchUpdate(files, Version(2, 9, 0));
    QCoreApplication::processEvents();
    QCOMPARE(quits, 0);
    // The run is over as soon as the failure is known, although its window is still up. As in the
    // flow table, updateDone is sent in the automatic rows only.
    QCOMPARE(closed.count(), 1);
    QCOMPARE(done.count(), manual ? 0 : 1);
    ModalWindow *failure = FakeViews::shown();
    QVERIFY(failure);
    QCOMPARE(failure->title(), QString("An error occured during update"));
    QCOMPARE(failure->bodyData().value("text").toString(), reason);
    // No "Retry" here, unlike the window for a failed download: downloading the same files again
    // would not add an installer or mend the opener.
    QCOMPARE(failure->buttons(), QStringList{"Ok"});
}

void TestUpdateDialog::busyInstrumentWaits()
{
    int opens = 0;
    KyInstallerOpener::setOpener([&opens](const QString &) {
        ++opens;
        return true;
    });
    KyRarezivUpdateDialog dialog;
    dialog.init();
    int quits = 0;
    dialog.setQuitFunction([&quits]() { ++quits; });
    bool busy = true;
    // Asked again after each "Retry", so it reads the variable by reference and sees the change
    // the answering code makes.
    dialog.setDeviceBusyTest([&busy]() { return busy; });
    // The user answers Retry while still busy, then Retry once idle.
    int asked = 0;
    QStringList texts;
    QMetaObject::Connection answer =
        connect(NotificationHandler::getInstance(), &NotificationHandler::newNotificationRegistered, this,
                [&](Notification *notification) {
                    // First question: asked is 1, busy stays true and "Retry" leads to a second
                    // one. Second question: busy becomes false before "Retry" is pressed, so the
                    // installation goes through. That gives the two questions, one opening and one
                    // quit expected below.
                    ++asked;
                    const bool stillBusy = asked == 1;
                    // The answer comes from a zero timer instead of the registration signal
                    // itself, so the texts and buttons are read once the notification is set up
                    // and waiting.
                    QTimer::singleShot(0, notification, [notification, stillBusy, &busy, &texts]() {
                        texts << notification->getText() + " | " + notification->getDetails() + " | " +
                                     notification->buttons().join(",");
                        busy = stillBusy;
                        notification->handleButtonClicked(0);
                    });
                });
    dialog.launchUpdate({installerFile("package", VersionChecker::SoftwareUpdater)}, Version(2, 9, 0));
    // No events are processed between the call and this check, so launchUpdate() itself waits for
    // the answers and returns only when the matter is settled.
    QCOMPARE(asked, 2);
    QCOMPARE(texts.first(),
             QString("The update can not be performed while there is an USB operation running. | "
                     "Please retry when the operation is finished | Retry,Cancel"));
    QCOMPARE(opens, 1);
    QCOMPARE(quits, 1);

    // Cancel installs nothing.
    busy = true;
    // Counted anew for the second part, while opens and quits are not reset: they must still be 1
    // after it.
    asked = 0;
    // Otherwise both handlers would answer the next notification, one with "Retry" and one with
    // "Cancel".
    disconnect(answer);
    connect(NotificationHandler::getInstance(), &NotificationHandler::newNotificationRegistered, this,
            [&](Notification *notification) {
                ++asked;
                QTimer::singleShot(0, notification,
                                   [notification]() { notification->handleButtonClicked(1); });
            });
    dialog.launchUpdate({installerFile("package", VersionChecker::SoftwareUpdater)}, Version(2, 9, 0));
    QCOMPARE(asked, 1);
    QCOMPARE(opens, 1);
    QCOMPARE(quits, 1);
}

// The include that follows brings in the meta-object code of the Q_OBJECT classes declared in this
// source; it has to come after their definitions.
QTEST_MAIN(TestUpdateDialog)
#include "tst_updatedialog.moc"
