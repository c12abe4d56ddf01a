/*
 * Plays the web worker by hand: a test calls the profile or login manager, emits the matching
 * result signal from the web double, then reads what was sent, logged or shown in a dialogue. The
 * doubles, the settings, the call log and both managers are renewed around each test, while the
 * dialogue handler and the message announcer are singletons that live on between tests. One
 * connection made at the start accepts the announced message boxes, so no test blocks on a
 * dialogue. The profile object is also tested alone, without managers.
 */
#include "AccountDoubles.h"
#include "FacebookInvitationHandler.h"
#include "KyDeviceObject.h"
#include "KyPasswordHash.h"
#include "KyProfileObject.h"
#include "LoginManager.h"
#include "MessageDialog.h"
#include "MessageDialogAnnouncer.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "ProfileManager.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The profile object's signals, and the profile manager's edits, password change and invitation
// against doubles of the workers.
class TestProfileManager : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase once, init and cleanup around each test and each data row, and the
    // remaining slots in the order declared here; applyChanges_data only supplies rows to
    // applyChanges.
    void initTestCase();
    void init();
    void cleanup();
    void emptyObject();
    void signalOrder();
    void applyChanges_data();
    void applyChanges();
    void changeAvatar();
    void passwordChange();
    void invitation();
    void logoutEmptiesProfile();
    void profileChangeLogsNoPersonalData();

private:
    QStringList messageTitles() const { return m_titles; }

    QTemporaryDir m_home;
    // One list shared by the web, database and keychain doubles, so calls to different workers can
    // be compared in the order they came.
    QStringList m_log;
    // The message boxes announced since init, each kept as "title: text".
    QStringList m_titles;
    // The managers hold plain pointers to these doubles, so the doubles must outlive them; cleanup
    // keeps that order.
    std::unique_ptr<ShellDouble> m_shell;
    std::unique_ptr<WebDouble> m_web;
    std::unique_ptr<DbDouble> m_db;
    LoginManager *m_login = nullptr;
    ProfileManager *m_profiles = nullptr;
};

void TestProfileManager::initTestCase()
{
    QVERIFY(m_home.isValid());
    // Set before the tests make their first QSettings, so that the clear() in init empties a file
    // in the temporary folder and not the settings of the person running the tests.
    qputenv("XDG_CONFIG_HOME", m_home.path().toUtf8());
    QCoreApplication::setOrganizationName(QStringLiteral("velto"));
    QCoreApplication::setApplicationName(QStringLiteral("di-zorurev-test"));
    ModalsHandler *modals = ModalsHandler::getInstance();
    modals->setConnectedToGUI();
    // No window displays the dialogues here, so the test itself reports a closed one as gone. The
    // connection is queued, so the report arrives after the closing call has returned, and tests
    // must let the event loop run before they look at the list of open dialogues.
    connect(modals, &ModalsHandler::currentModalClosed, modals, &ModalsHandler::viewClosed,
            Qt::QueuedConnection);
    // Connected once for the whole run because the announcer is a singleton: connecting again in
    // init would record each title several times.
    connect(MessageDialogAnnouncer::getInstance(), &MessageDialogAnnouncer::showMessageDialog, this,
            [this](int boxId, int, QString title, QString text) {
                m_titles << title + QStringLiteral(": ") + text;
                // Accepted from the event loop, once the code that announced the box has returned.
                // The id is captured by value because the lambda runs after this slot has ended.
                QTimer::singleShot(0, this,
                                   [boxId] { MessageDialogAnnouncer::getInstance()->accept(boxId, 0); });
            });
}

void TestProfileManager::init()
{
    QSettings().clear();
    m_log.clear();
    m_titles.clear();
    m_shell = std::make_unique<ShellDouble>();
    m_web = std::make_unique<WebDouble>(&m_log);
    m_db = std::make_unique<DbDouble>(&m_log);
    m_login = new LoginManager(m_web.get(), m_db.get(), new MemoryKeychain(&m_log), m_shell.get());
    m_profiles = new ProfileManager(m_web.get(), m_db.get(), m_shell.get());
    m_profiles->setLoginManager(m_login);
}

void TestProfileManager::cleanup()
{
    // Managers first, as they still point to the doubles reset below.
    delete m_profiles;
    delete m_login;
    m_shell.reset();
    m_web.reset();
    m_db.reset();
    // The handler outlives the test, and later tests look at the first open dialogue by position,
    // so one left open here would be mistaken for theirs.
    for (ModalWindow *modal : ModalsHandler::getInstance()->openedModals())
        modal->close();
    // The closes end through queued calls: the next test starts with no dialogue left.
    QTRY_VERIFY_WITH_TIMEOUT(ModalsHandler::getInstance()->openedModals().isEmpty(), 20000);
}

void TestProfileManager::emptyObject()
{
    // With no profile behind it the object still answers: -1 for the id and its maximum, 0 for
    // counts and sizes, an empty string for texts.
    KyProfileObject object(KyProfilePtr(), nullptr);
    QCOMPARE(object.guid(), -1);
    QCOMPARE(object.role(), KyProfile::None);
    QCOMPARE(object.nbKyZidur(), 0);
    QCOMPARE(object.firstname(), QString());
    QCOMPARE(object.firstname_maxSize(), 0);
    QCOMPARE(object.guid_max(), -1);
    // A setter without a profile has nothing to write to, so it must stay silent.
    QSignalSpy spy(&object, &KyProfileObject::firstnameChanged);
    object.setFirstname(QStringLiteral("Ada"));
    QCOMPARE(spy.count(), 0);
    // Below the range and just past its end: with no instruments, 0 is already out of range.
    QCOMPARE(object.kyZidurAt(-1), nullptr);
    QCOMPARE(object.kyZidurAt(0), nullptr);
}

void TestProfileManager::signalOrder()
{
    KyProfileObject object(KyProfilePtr(), nullptr);
    QStringList emitted;
    // Makes one slot per signal that appends the signal's name to the shared list, so a single
    // comparison checks which signals came and in what order. The name is captured as a pointer,
    // which is fine for string literals.
    auto record = [&emitted](const char *name) {
        return [&emitted, name] { emitted << QString::fromLatin1(name); };
    };
    connect(&object, &KyProfileObject::hasDataChanged, this, record("hasData"));
    connect(&object, &KyProfileObject::firstnameChanged, this, record("firstname"));
    connect(&object, &KyProfileObject::pseudoChanged, this, record("pseudo"));
    connect(&object, &KyProfileObject::guidChanged, this, record("guid"));
    connect(&object, &KyProfileObject::kyZidursChanged, this, record("kyZidurs"));
    connect(&object, &KyProfileObject::nbKyZidurChanged, this, record("nbKyZidur"));
    connect(&object, &KyProfileObject::linkedInIDChanged, this, record("linkedInID"));

    // Null to a profile: every property signal, after hasDataChanged.
    const KyProfilePtr first = makeProfile(42, QStringLiteral("alice"), KyProfile::Beta, 1);
    object.setData(first);
    QCOMPARE(emitted,
             (QStringList{"hasData", "firstname", "pseudo", "guid", "kyZidurs", "nbKyZidur", "linkedInID"}));
    QCOMPARE(object.displayString(), QStringLiteral("alice"));
    QVERIFY(!object.isNull());
    QCOMPARE(object.nbKyZidur(), 1);
    QCOMPARE(object.kyZidurAt(0)->serialNumber(), QStringLiteral("SN0"));
    // With a profile an unlimited text gives -1, while the empty object gives 0 for the same
    // getter.
    QCOMPARE(object.firstname_maxSize(), -1);
    QCOMPARE(object.guid_default(), 0);
    QCOMPARE(object.guid_max(), 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so the lowest value cannot
    // be written directly as a negated int literal.
    QCOMPARE(object.guid_min(), -2147483647 - 1);

    // The same pointer: nothing.
    emitted.clear();
    object.setData(first);
    QCOMPARE(emitted, QStringList());

    // Same values, same number of instruments: the rows get the new records, nothing else changes.
    KyDeviceObject *row = object.kyZidurAt(0);
    // A new pointer with equal values still counts as new data, so hasData and kyZidurs come, but
    // the comparison by value keeps the other signals quiet. The row object is the same one as
    // before, so whoever holds it need not fetch it again.
    object.setData(makeProfile(42, QStringLiteral("alice"), KyProfile::Beta, 1));
    QCOMPARE(emitted, (QStringList{"hasData", "kyZidurs"}));
    QCOMPARE(object.kyZidurAt(0), row);

    // One more instrument: new rows.
    emitted.clear();
    object.setData(makeProfile(42, QStringLiteral("alice"), KyProfile::Beta, 2));
    QCOMPARE(emitted, (QStringList{"hasData", "kyZidurs", "nbKyZidur"}));
    QVERIFY(object.kyZidurAt(0) != row);

    emitted.clear();
    object.setPseudo(QStringLiteral("bob"));
    // The second call sets the value already there and must not signal again, hence a single
    // "pseudo" below.
    object.setPseudo(QStringLiteral("bob"));
    QCOMPARE(emitted, QStringList{"pseudo"});
    QCOMPARE(object.displayString(), QStringLiteral("bob"));
}

void TestProfileManager::applyChanges_data()
{
    QTest::addColumn<QString>("firstname");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("year");
    QTest::addColumn<bool>("sent");
    // Compare with the next row: "+33" is refused and "+331" is sent, so one digit after the
    // prefix is enough.
    QTest::newRow("bare prefix") << "Ada"
                                 << "+33"
                                 << "1990" << false;
    QTest::newRow("prefix and a digit") << "Ada"
                                        << "+331"
                                        << "1990" << true;
    QTest::newRow("empty phone") << "Ada"
                                 << ""
                                 << "1990" << false;
    // Only the exact text "0" counts as no year. The next two rows, "00" and a single space, are
    // sent, so the check neither converts to a number nor trims.
    QTest::newRow("year 0") << "Ada"
                            << "+331"
                            << "0" << false;
    QTest::newRow("year 00") << "Ada"
                             << "+331"
                             << "00" << true;
    QTest::newRow("year blank") << "Ada"
                                << "+331"
                                << " " << true;
    QTest::newRow("no first name") << ""
                                   << "+331"
                                   << "1990" << false;
}

void TestProfileManager::applyChanges()
{
    QFETCH(QString, firstname);
    QFETCH(QString, phone);
    QFETCH(QString, year);
    QFETCH(bool, sent);

    // Without a profile nothing is sent and nothing is asked.
    m_profiles->applyChanges(firstname, "", "a@studio.online", QUrl(), phone, year, "", "", "", "", "", "",
                             "", "", "");
    QVERIFY(m_web->sentProfiles.isEmpty());

    // This is how the manager gets its current profile; the same call as above now has something
    // to edit.
    emit m_web->profileReceived(makeProfile(42, QStringLiteral("alice")));
    KyProfileObject *profile = m_profiles->getCurrentProfile();
    m_profiles->applyChanges(firstname, "", "a@studio.online", profile->avatarUrl(), phone, year, "France",
                             "", "", "fb", "", "", "", "", "");
    if (!sent) {
        // The refusal shows first: by then nothing may have gone out.
        QTRY_COMPARE_WITH_TIMEOUT(
            m_titles, QStringList{"Operation failed: Please complete all the required fields"}, 20000);
        QVERIFY(m_web->sentProfiles.isEmpty());
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_web->sentProfiles.size(), 1, 20000);
    const KyProfileConstPtr copy = m_web->sentProfiles.first();
    // The web thread gets its own copy with the edits.
    QVERIFY(copy.data() != profile->data().data());
    QCOMPARE(copy->getCountry(), QStringLiteral("France"));
    QCOMPARE(copy->getBirthdayYear(), year);
    QCOMPARE(profile->facebookID(), QStringLiteral("fb"));
    // An edit made after sending must not reach the copy already handed over, which still says
    // France.
    profile->setCountry(QStringLiteral("Spain"));
    QCOMPARE(copy->getCountry(), QStringLiteral("France"));

    // Results carry the number of the operation they answer. Success and failure each show one
    // box, and the exact list below also proves that sending alone showed none.
    emit m_web->operationFinished(6, true, QStringLiteral("Profile changed successfully"));
    emit m_web->operationFailed(6, QStringLiteral("Problem with network"));
    QTRY_COMPARE_WITH_TIMEOUT(m_titles,
                              (QStringList{"Operation succeeded: Profile changed successfully",
                                           "Operation failed: Problem with network"}),
                              20000);
}

void TestProfileManager::changeAvatar()
{
    QStringList asked;
    QString answer;
    // Stands in for the file dialogue. It captures by reference, so changing `answer` later
    // changes what the next call returns; an empty answer means cancelled.
    m_profiles->setOpenFileProvider([&](const QString &caption, const QString &, const QString &filter) {
        asked << caption << filter;
        return answer;
    });
    m_profiles->changeAvatar(); // no profile yet
    QVERIFY(asked.isEmpty());
    emit m_web->profileReceived(makeProfile(42, QStringLiteral("alice")));
    m_profiles->changeAvatar(); // cancelled
    // One caption and one filter: the call made without a profile never opened the dialogue.
    QCOMPARE(asked, (QStringList{"Change avatar", "Images (*.jpg *.jpeg *.gif *.png)"}));
    QVERIFY(m_web->sentProfiles.isEmpty());
    answer = QStringLiteral("/home/me/face.png");
    m_profiles->changeAvatar();
    // Choosing a picture sends the profile at once, without applyChanges.
    QCOMPARE(m_web->sentProfiles.size(), 1);
    QCOMPARE(m_web->sentProfiles.first()->getAvatarUrl(), QUrl::fromLocalFile(answer));
}

void TestProfileManager::passwordChange()
{
    // The account is stored under the full login name while the profile's pseudo is plain "alice",
    // so a mix-up of the two would show in the update checked further down.
    m_db->hashes.insert(QStringLiteral("alice@studio.online"), KyPasswordHash::hash(QStringLiteral("old")));
    m_web->profile = makeProfile(42, QStringLiteral("alice"));
    m_login->logIn(QStringLiteral("alice@studio.online"), QStringLiteral("old"), false);
    QTRY_COMPARE(m_login->loggedInUser(), QStringLiteral("alice@studio.online"));
    ModalWindow *modal = m_profiles->changePswModal();

    m_profiles->askChangePassword();
    // "new" and "new " differ by a space: the comparison is exact, and a mismatch is refused
    // before anything is sent.
    modal->setOutData({{"currentPsw", "old"}, {"newPsw", "new"}, {"newPswConf", "new "}});
    modal->setClickedButton(0);
    QCOMPARE(modal->footerData().value("error").toString(), QStringLiteral("New passwords don't match"));
    QVERIFY(!modal->busy());
    QVERIFY(m_web->passwordChanges.isEmpty());

    // A wrong current password is not caught locally: the request goes out, the dialogue turns
    // busy, and the refusal comes back as a finished operation with a false result.
    modal->setOutData({{"currentPsw", "wrong"}, {"newPsw", "new"}, {"newPswConf", "new"}});
    modal->setClickedButton(0);
    QVERIFY(modal->busy());
    emit m_web->operationFinished(7, false, QStringLiteral("The current password is incorrect."));
    QCOMPARE(modal->footerData().value("error").toString(),
             QStringLiteral("The current password is incorrect."));
    QVERIFY(!modal->busy());

    // Sent, then Cancel and reopen with other text typed: the password sent is the one kept.
    modal->setOutData({{"currentPsw", "old"}, {"newPsw", "new"}, {"newPswConf", "new"}});
    modal->setClickedButton(0);
    // The list holds two entries per request. The refused attempt filled 0 and 1, so mid(2) is
    // this request alone.
    QCOMPARE(m_web->passwordChanges.mid(2), (QStringList{"old", "new"}));
    modal->setClickedButton(1);
    m_profiles->askChangePassword();
    modal->setOutData({{"newPsw", "typed later"}});
    m_log.clear();
    // The result arrives after the dialogue was cancelled and reopened with "typed later" in it;
    // what gets stored must still be "new".
    emit m_web->operationFinished(7, true, QStringLiteral("Password changed successfully"));
    // The offline account is the one of the login name used, not the pseudo.
    QCOMPARE(m_log, QStringList{"db.updatePassword alice@studio.online"});
    QCOMPARE(m_db->hashes.value("alice@studio.online"), KyPasswordHash::hash(QStringLiteral("new")));
    QCOMPARE(m_login->loggedInUserPsw(), QStringLiteral("new"));
    QTRY_COMPARE(ModalsHandler::getInstance()->openedModals().value(0)->title(),
                 QStringLiteral("Password changed successfully!"));
    QVERIFY(!modal->busy());

    // A transport failure does not leave the dialog busy.
    m_profiles->askChangePassword();
    modal->setOutData({{"currentPsw", ""}, {"newPsw", ""}, {"newPswConf", ""}});
    modal->setClickedButton(0);
    // Three empty texts match each other and are sent too: two requests gave four entries, this
    // one makes six.
    QCOMPARE(m_web->passwordChanges.size(), 6);
    emit m_web->operationFailed(7, QStringLiteral("Problem with network"));
    QVERIFY(!modal->busy());
    QCOMPARE(modal->footerData().value("error").toString(), QStringLiteral("Problem with network"));
}

void TestProfileManager::invitation()
{
    emit m_web->profileReceived(makeProfile(42, QStringLiteral("alice")));
    FacebookInvitationHandler *handler = m_profiles->invitationHandler();
    ModalWindow *modal = handler->modal();
    QSignalSpy finished(handler, &FacebookInvitationHandler::finished);
    m_profiles->fbSendInvit(QStringLiteral("Join the group"));
    QCOMPARE(modal->title(), QStringLiteral("Join the group"));
    QCOMPARE(modal->bodyData().value("defaultInput").toString(), QStringLiteral("alice@studio.online"));

    modal->setOutData({{"input", ""}});
    modal->setClickedButton(0);
    QCOMPARE(modal->footerData().value("error").toString(), QStringLiteral("You have to enter an email."));
    QVERIFY(modal->enabled());

    // Only an empty input is refused; a single space passes untrimmed, so the log entry ends in
    // two spaces, the separator and the typed one.
    modal->setOutData({{"input", " "}});
    modal->setClickedButton(0);
    QVERIFY(m_log.contains("web.invitation  "));
    QVERIFY(!modal->enabled());
    QCOMPARE(modal->footerData().value("status").toString(), QStringLiteral("Sending..."));
    // Results of other operations, finished or failed, must not release the dialogue; only number
    // 17 does.
    emit m_web->operationFinished(6, false, QStringLiteral("other kind"));
    emit m_web->operationFailed(7, QStringLiteral("other kind"));
    QVERIFY(!modal->enabled());
    emit m_web->operationFinished(17, false, QStringLiteral("The email must be a valid email address."));
    QVERIFY(modal->enabled());
    QCOMPARE(modal->footerData().value("error").toString(),
             QStringLiteral("The email must be a valid email address."));
    QCOMPARE(modal->footerData().value("status").toString(), QString());

    modal->setClickedButton(0);
    emit m_web->operationFailed(17, QStringLiteral("Problem with network"));
    QVERIFY(modal->enabled());
    QCOMPARE(modal->footerData().value("error").toString(), QStringLiteral("Problem with network"));

    modal->setClickedButton(0);
    emit m_web->operationFinished(17, true, QStringLiteral("Invitation request sent."));
    QTRY_COMPARE(ModalsHandler::getInstance()->openedModals().value(0)->title(),
                 QStringLiteral("Facebook invitation request successful!"));
    ModalWindow *done = ModalsHandler::getInstance()->openedModals().value(0);
    // Becomes null when the dialogue is destroyed, which shows that the success box does not pile
    // up after it is acknowledged.
    QPointer<ModalWindow> gone(done);
    done->setClickedButton(0);
    QCOMPARE(finished.count(), 1);
    QTRY_VERIFY(gone.isNull());

    // Reopening must clear the state left by the earlier attempts, and Cancel must signal finished
    // as well, so the count goes from 1 to 2.
    m_profiles->fbSendInvit(QStringLiteral("again"));
    QVERIFY(modal->enabled() && !modal->busy());
    QCOMPARE(modal->footerData().value("error").toString(), QString());
    modal->setClickedButton(1);
    QCOMPARE(finished.count(), 2);
}

void TestProfileManager::logoutEmptiesProfile()
{
    m_db->hashes.insert(QStringLiteral("alice"), KyPasswordHash::hash(QStringLiteral("pw")));
    m_web->profile = makeProfile(42, QStringLiteral("alice"), KyProfile::Dev, 1);
    // Fetched before the login and kept through the logout: the profile inside it is swapped, the
    // object is not.
    KyProfileObject *object = m_profiles->getCurrentProfile();
    m_login->logIn(QStringLiteral("alice"), QStringLiteral("pw"), false);
    QTRY_COMPARE(object->guid(), 42);
    QCOMPARE(object->role(), KyProfile::Dev);
    m_login->logOut();
    // The next user inherits no rights; the object stays the same.
    QCOMPARE(m_profiles->getCurrentProfile(), object);
    QCOMPARE(object->guid(), -1);
    QCOMPARE(object->role(), KyProfile::None);
    QCOMPARE(object->nbKyZidur(), 0);
}

namespace {
// A Qt message handler is a plain function and cannot capture, so the target list goes through
// this pointer, valid only while the handler is installed.
QStringList *g_logLines = nullptr;
void keepLogLine(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The line starts with the message type as a number, which the test uses to find critical
    // ones. Both texts go in through one arg call, so a percent sign with a digit in the category
    // is not taken for a placeholder.
    g_logLines->append(
        QStringLiteral("%1 %2 %3").arg(int(type)).arg(QLatin1String(context.category), message));
}
} // namespace

// Every category on, as with "--dev": profiles received and edited leave no personal field in
// the log, and nothing of it at critical level.
void TestProfileManager::profileChangeLogsNoPersonalData()
{
    QStringList lines;
    g_logLines = &lines;
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    // No check may stand between here and the restoring below: a failed QVERIFY returns at once
    // and would leave the handler writing to a list that no longer exists.
    const QtMessageHandler previous = qInstallMessageHandler(keepLogLine);
    emit m_web->profileReceived(makeProfile(42, QStringLiteral("ada.private"), KyProfile::Default, 1));
    KyProfilePtr changed = makeProfile(42, QStringLiteral("ada.private"), KyProfile::Default, 1);
    changed->setLastname(QStringLiteral("Lovelace"));
    emit m_web->profileReceived(changed);
    emit m_web->profileReceived(KyProfilePtr());
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    g_logLines = nullptr;

    // One line for each of the three deliveries, the null profile included; without this count the
    // checks below would also pass on an empty log.
    QVERIFY2(lines.filter(QStringLiteral("Profile changed")).size() == 3, qPrintable(lines.join('\n')));
    for (const QString &line : lines) {
        QVERIFY2(!line.contains(QStringLiteral("ada.private@studio.online")), qPrintable(line));
        QVERIFY2(!line.contains(QStringLiteral("+331234")), qPrintable(line));
        QVERIFY2(!line.contains(QStringLiteral("Lovelace")), qPrintable(line));
        QVERIFY2(!line.startsWith(QString::number(QtCriticalMsg) + QLatin1Char(' ')), qPrintable(line));
    }
}

QTEST_MAIN(TestProfileManager)
#include "tst_profilemanager.moc"
