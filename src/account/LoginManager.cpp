/*
 * Runs the user's account session: logging in, logging out, registering, asking for a new password
 * and completing the profile, each through modals built once in the constructor. A login goes to
 * the web worker first; when the profile and the users have both arrived, or when the web cannot
 * be reached, the same name and password go to the database worker, whose answer decides. If the
 * local login holds without the web data, a timer repeats the web login. Workers answer through
 * signals, and the flags reset in logIn tell the handlers how far the attempt has come. Keychain
 * calls wait in a local event loop, so other handlers can run in the middle of a method: m_attempt
 * is copied before such a wait and compared after it.
 */
#include "LoginManager.h"

#include "KyKeychain.h"
#include "KyLogMask.h"
#include "KyLogging.h"
#include "KyNamedText.h"
#include "KyPasswordHash.h"
#include "KyQtKeychain.h"
#include "MessageDialog.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "Notification.h"
#include "NotificationHandler.h"
#include "ThreadKyZidur.h"
#include "ThreadLocal.h"
#include "ThreadWeb.h"
#include "TransferStopHandler.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QUrl>

namespace {
// createProfile writes this key; the login form, the automatic login and the removal of a stored
// password read it when they need a name.
const QString kLastUserKey = QStringLiteral("login/lastUser");
// Tested for presence and not for its value, so that a choice already stored, on or off, is left
// alone by setProfileReceived.
const QString kSaveLogsKey = QStringLiteral("logs/save");

// Web operation kinds handled here.
enum Kind {
    // These numbers arrive as plain ints in operationFinished and operationFailed, so they must
    // stay equal to what the web worker sends. A number not listed here falls into the default
    // branches and is ignored.
    Kind_Login = 0,
    Kind_Logout = 1,
    Kind_Register = 2,
    Kind_LostPsw = 3,
    // Both profile kinds take the same branches below, and a cancelled login drops their answers
    // together with those of Kind_Login.
    Kind_Profile4 = 4,
    Kind_Profile5 = 5,
    Kind_UpdateProfile = 23
};

ModalWindow *newModal(ModalWindow::ModalType type)
{
    return ModalsHandler::getInstance()->registerNewModal(type);
}

// A key the form did not deliver gives an empty string, the same as a field left blank, so
// checkFormPage reports both as not filled in.
QString outText(const QVariantMap &out, const char *key)
{
    return out.value(QLatin1String(key)).toString();
}

// A missing key gives an empty list, which checkFormPage treats as no choice made.
QList<QString> outList(const QVariantMap &out, const char *key)
{
    return out.value(QLatin1String(key)).toStringList();
}

// The local file of a form's file URL; empty for a text that names no local file.
QString localPath(const QString &avatar)
{
    return QUrl(avatar, QUrl::TolerantMode).toLocalFile();
}

// Connections by signature are resolved at run time, so a misspelt signal or slot still compiles;
// the critical log line is what reveals it. A null sender or receiver returns false without a log
// line.
bool connectChecked(const QObject *sender, const char *signal, const QObject *receiver, const char *method)
{
    if (!sender || !receiver)
        return false;
    const bool ok = QObject::connect(sender, signal, receiver, method);
    if (!ok)
        qCCritical(LOG_CAT_LOGIN) << "Connection failed:" << signal << method;
    return ok;
}
} // namespace

// Wires in the shared web and database workers and the platform keychain; the other constructor
// takes any objects with the same signals and slots.
LoginManager::LoginManager(QObject *parent)
    : LoginManager(ThreadWeb::getInstance(), ThreadLocal::getInstance(), new KyQtKeychain, parent)
{}

// Builds the modals once and keeps them for reuse, so each handler that ends a dialogue has to
// leave its modal unlocked and without an old error for the next opening.
LoginManager::LoginManager(QObject *webWorker, QObject *databaseWorker, KyKeychain *keychain, QObject *parent)
    : QObject(parent)
    , m_keychain(keychain)
{
    m_loginModal = newModal(ModalWindow::Modal_Login);
    connect(m_loginModal, &ModalWindow::buttonClicked, this, &LoginManager::handleLoginModalButtonClicked);

    m_waitModal = newModal(ModalWindow::Modal_Simple);
    m_waitModal->setOneBodyData(QStringLiteral("text"), tr("Please wait..."));
    m_waitModal->setBusy(true);
    // A slow or silent web service must not hold the user: the wait can be given up.
    m_waitModal->setButtons({tr("Cancel")});
    // Button numbers are positions in the list given to setButtons: 0 is Cancel here, the one
    // button of this modal, so cancelLogin needs no button number.
    m_waitModal->setCancelButton(0);
    connect(m_waitModal, &ModalWindow::buttonClicked, this, &LoginManager::cancelLogin);

    m_registerModal = newModal(ModalWindow::Modal_Register);
    // The page shown is body data set from here; turnFormPage moves it on and back, and reads the
    // current one from the form's output.
    m_registerModal->setOneBodyData(QStringLiteral("currentPage"), 0);
    connect(m_registerModal, &ModalWindow::buttonClicked, this,
            &LoginManager::handleRegisterModalButtonClicked);

    m_lostPswModal = newModal(ModalWindow::Modal_TextInput);
    m_lostPswModal->setTitle(tr("Lost password"));
    m_lostPswModal->setOneBodyData(QStringLiteral("text"),
                                   tr("To request a new password, enter your email address below and click "
                                      "the Request button."));
    m_lostPswModal->setButtons({tr("Request"), tr("Cancel")});
    // 0 is Request and 1 is Cancel. handleLostPswModalButtonClicked relies on this order: it sends
    // the request for 0 and goes back to the login form for any other number.
    m_lostPswModal->setDefaultButton(0);
    m_lostPswModal->setCancelButton(1);
    connect(m_lostPswModal, &ModalWindow::buttonClicked, this,
            &LoginManager::handleLostPswModalButtonClicked);

    m_pleaseUpdateProfileModal = newModal(ModalWindow::Modal_Simple);
    m_pleaseUpdateProfileModal->setOneBodyData(
        QStringLiteral("text"), tr("To give you the best experience possible, additional fields have been "
                                   "added to your profile; please "
                                   "fill up these informations (it will take less than a minute)."));
    m_pleaseUpdateProfileModal->setButtons({tr("Ok")});
    m_pleaseUpdateProfileModal->setDefaultButton(0);
    connect(m_pleaseUpdateProfileModal, &ModalWindow::buttonClicked, this,
            &LoginManager::handlePleaseUpdateYourProfileButtonClicked);

    m_updateProfileModal = newModal(ModalWindow::Modal_UpdateYourProfile);
    m_updateProfileModal->setOneBodyData(QStringLiteral("currentPage"), 0);
    connect(m_updateProfileModal, &ModalWindow::buttonClicked, this,
            &LoginManager::handleUpdateProfileModalButtonClicked);

    m_thanksModal = newModal(ModalWindow::Modal_Simple);
    m_thanksModal->setOneBodyData(QStringLiteral("text"), tr("Thank you for updating your account!"));
    m_thanksModal->setButtons({tr("Ok")});
    m_thanksModal->setDefaultButton(0);
    connect(m_thanksModal, &ModalWindow::buttonClicked, this,
            &LoginManager::handleThanksAfterUpdateProfileModal);

    // A queued connection has to copy its arguments, which needs types known to Qt's meta-object
    // system. The names given here must match the spelling in the SIGNAL and SLOT signatures of
    // connectWorkers, including the "LoginManager::" prefix.
    qRegisterMetaType<QVector<KyProfilePtr>>("QVector<KyProfilePtr>");
    qRegisterMetaType<KyProfilePtr>("KyProfilePtr");
    qRegisterMetaType<LoginManager::RegisterData>("LoginManager::RegisterData");
    qRegisterMetaType<LoginManager::UpdateProfileData>("LoginManager::UpdateProfileData");

    connectWorkers(webWorker, databaseWorker);

    // Single shot, so that one retry is under way at a time: handleOperationFailed starts the
    // timer again once the previous try has failed.
    m_retryTimer.setSingleShot(true);
    m_retryTimer.setInterval(kRetryIntervalMs);
    connect(&m_retryTimer, &QTimer::timeout, this, &LoginManager::retryLoginToNetwork);
}

LoginManager::~LoginManager() = default;

// Ties the manager's signals to the workers' slots and the workers' answers back to the handlers
// here. Signals sent to the same worker are delivered in the order they are emitted, which the
// steps "add the user, then log in again" and "log in, then forget the user" depend on.
void LoginManager::connectWorkers(QObject *web, QObject *db)
{
    // By signature, so that test doubles with the workers' signal and slot names stand in for them.
    connectChecked(this, SIGNAL(loginToDB(QString, QString)), db,
                   SLOT(loginToDBWithPassword(QString, QString)));
    // The same worker slot as loginToDB, answering through the same loginToDBResult; the
    // m_retryAfter flags tell handleLoginToDBResult which of the two it is looking at.
    connectChecked(this, SIGNAL(retryLoginToDB(QString, QString)), db,
                   SLOT(loginToDBWithPassword(QString, QString)));
    connectChecked(this, SIGNAL(prepareLoginToDB(QString, QString)), db,
                   SLOT(prepareLoginToDB(QString, QString)));
    connectChecked(this, SIGNAL(addUserToDBAsked(int, QString, QString)), db,
                   SLOT(addUserToDb(int, QString, QString)));
    connectChecked(this, SIGNAL(changePasswordInDBAsked(QString, QString)), db,
                   SLOT(updatePassword(QString, QString)));
    connectChecked(db, SIGNAL(loginToDBResult(int)), this, SLOT(handleLoginToDBResult(int)));
    connectChecked(this, SIGNAL(logoutFromDBAsked()), db, SLOT(deleteCurrentUserID()));

    connectChecked(this, SIGNAL(loginToNetwork(QString, QString)), web, SLOT(requestLogin(QString, QString)));
    connectChecked(this, SIGNAL(cancelNetworkLoginAsked()), web, SLOT(cancelLogin()));
    connectChecked(this, SIGNAL(getNetworkData()), web, SLOT(requestGetUserData()));
    connectChecked(web, SIGNAL(operationFinished(int, bool, QString)), this,
                   SLOT(handleOperationResult(int, bool, QString)));
    connectChecked(web, SIGNAL(operationFailed(int, QString)), this,
                   SLOT(handleOperationFailed(int, QString)));
    connectChecked(web, SIGNAL(profileReceived(KyProfilePtr)), this, SLOT(setProfileReceived(KyProfilePtr)));
    // The slot takes no argument, so the list itself is dropped: for the login it matters only
    // that the users have arrived.
    connectChecked(web, SIGNAL(usersReceived(QVector<KyProfilePtr>)), this, SLOT(setUsersReceived()));
    connectChecked(web, SIGNAL(authenticationRefused(int)), this, SLOT(handleAuthenticationRefused(int)));
    connectChecked(this, SIGNAL(logoutFromNetworkAsked()), web, SLOT(requestLogout()));
    connectChecked(this, SIGNAL(registerAsked(LoginManager::RegisterData)), web,
                   SLOT(requestRegister(LoginManager::RegisterData)));
    connectChecked(this, SIGNAL(requestNewPswAsked(QString)), web, SLOT(requestNewPsw(QString)));
    connectChecked(this, SIGNAL(updateProfileAsked(LoginManager::UpdateProfileData)), web,
                   SLOT(requestUpdateProfile(LoginManager::UpdateProfileData)));
}

bool LoginManager::isValidEmail(const QString &email)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("\\b[A-Z0-9._%+-]+@[A-Z0-9.-]+\\.[A-Z]{2,}\\b")),
        QRegularExpression::CaseInsensitiveOption);
    return pattern.match(email).hasMatch();
}

// Calls the parent by method name, so the parent must offer an invokable changeAutoLogin(bool).
// With no parent or no such method the call returns false, the setting stays as it was and only
// the log tells.
void LoginManager::changeAutoLogin(bool value)
{
    if (!QMetaObject::invokeMethod(parent(), "changeAutoLogin", Q_ARG(bool, value)))
        qCCritical(LOG_CAT_LOGIN) << "The shell could not change the auto-login setting";
}

// ---- login ----------------------------------------------------------------------------------

void LoginManager::askLogin()
{
    // The form may still be locked and busy from an earlier attempt, so its state is set anew
    // before it opens.
    m_loginModal->setOneBodyData(QStringLiteral("lastUser"), QSettings().value(kLastUserKey).toString());
    m_loginModal->setBusy(false);
    m_loginModal->setEnabled(true);
    // This wipes any reason of a failure, which is why handleLoginToDBResult reads the error
    // before a logout and puts it back afterwards.
    m_loginModal->setOneFooterData(QStringLiteral("error"), QString());
    m_loginModal->open();
}

// Button 0 logs in, 1 leads to the registration and 2 to the lost password form.
void LoginManager::handleLoginModalButtonClicked(int buttonId)
{
    qCDebug(LOG_CAT_LOGIN) << buttonId;
    switch (buttonId) {
    case 0: {
        // A copy, taken before the modal's data is cleared; the name, the password and the tick
        // below are read from it.
        QVariantMap out = m_loginModal->outData();
        // The password is not left in the modal once read.
        m_loginModal->setOutData(QVariantMap());
        // Set before logIn because the test after it reads the flag: for an empty name or password
        // logIn calls loginFailed at once, which clears it, and the form then stays in place with
        // its error.
        m_loginModal->setBusy(true);
        m_loginModal->setEnabled(false);
        m_loginModal->setOneFooterData(QStringLiteral("error"), QString());
        logIn(outText(out, "login"), outText(out, "psw"), out.value(QStringLiteral("autoConnect")).toBool());
        // Still waiting (the form's checks did not refuse it): the wait modal, with its Cancel,
        // takes the form's place until the answer.
        if (m_loginModal->busy() && m_loginModal->isOpened()) {
            setWaitTitle(m_username);
            m_waitModal->replace(m_loginModal);
        }
        break;
    }
    case 1:
        m_loginModal->close();
        askRegister();
        break;
    case 2:
        m_lostPswModal->replace(m_loginModal);
        break;
    default:
        break;
    }
}

// Starts a new attempt: checks the fields, resets the state left by the previous attempt and sends
// the web login. It returns before any outcome is known, except for an empty field, which fails at
// once.
void LoginManager::logIn(QString username, QString password, bool autoLogin)
{
    // The login name may be an e-mail address: the log names the account by its id once known.
    qCDebug(LOG_CAT_LOGIN).noquote() << KyLogMask::fields(
        {{QStringLiteral("login"), username}, {QStringLiteral("autoLogin"), autoLogin ? "true" : "false"}});
    // Logins, cancels and logouts all count up here, even a login refused for an empty field. A
    // method waiting for the keychain that finds another number afterwards knows it has been
    // overtaken and stops.
    ++m_attempt;
    if (username.isEmpty()) {
        qCDebug(LOG_CAT_LOGIN) << "No login name";
        loginFailed(tr("Field username empty..."));
        return;
    }
    // Stored before the password is checked, so that loginFailed can put the name back into the
    // form. With an empty name the previous one stays and is shown instead.
    m_username = username;
    if (password.isEmpty()) {
        qCDebug(LOG_CAT_LOGIN) << "No password";
        loginFailed(tr("Field password empty..."));
        return;
    }
    m_password = password;
    // The hash is what addUserToDBAsked and changePasswordInDBAsked carry, and what saveCurrentPsw
    // compares with the digest of the kept password. The plain password is still needed for the
    // logins themselves.
    m_passwordHash = KyPasswordHash::hash(password);
    // -1 stands for no profile received yet; handleLoginToDBResult then refuses to create an
    // offline account.
    m_guid = -1;
    m_autoLoginRequested = autoLogin;
    m_profileDataReceived = false;
    m_usersDataReceived = false;
    m_isLoggedInToNetwork = false;
    // If this stayed set from an earlier session, checkAllDataReceived would take the new data for
    // that of a retry and skip the local login.
    m_retryingNetworkLogin = false;
    m_loggedInToDB = false;
    m_retryAfterAddingUser = false;
    m_retryAfterChangingPassword = false;
    m_dbLoginFailed = false;
    m_checkUpdatesAsked = false;
    m_dbLoginAsked = false;
    m_loginCancelled = false;
    // A retry still pending would otherwise send a second web login into this attempt.
    m_retryTimer.stop();

    emit loginToNetwork(username, password);
    emit isLoggedInToNetworkChanged();
    // Tells listeners that the former session is over, whether or not there was one, before any
    // data of the new one can come in.
    emit loggedOutFromDB();
    emit loggedOutFromNetwork();
    // The offline account's check derives a key slowly on purpose (a tenth of a second, more on a
    // busy machine): worked out now, it is ready when the web login's data is in.
    emit prepareLoginToDB(username, password);
}

// Handles operations that the service answered, with success false when it refused. The difference
// from handleOperationFailed matters most for a login: a refusal ends it, while a service that
// cannot be reached leads on to the local database.
void LoginManager::handleOperationResult(int type, bool success, QString result)
{
    // Only the kinds that belong to a login are dropped. The answer to a logout, a registration or
    // a password request still counts after a cancel.
    if (m_loginCancelled && (type == Kind_Login || type == Kind_Profile4 || type == Kind_Profile5)) {
        qCDebug(LOG_CAT_LOGIN) << "Answer of a cancelled login ignored :" << type;
        return;
    }
    switch (type) {
    case Kind_Login:
        if (success) {
            qCDebug(LOG_CAT_LOGIN) << "Login to network succeeded :" << result;
            m_isLoggedInToNetwork = true;
            // The local login has to wait: it is asked for in checkAllDataReceived, once this
            // request has brought both the profile and the users.
            emit getNetworkData();
            emit isLoggedInToNetworkChanged();
        } else {
            // The service's words may quote the login name: the web worker logged its codes.
            qCDebug(LOG_CAT_LOGIN) << "Login to network failed";
            m_retryingNetworkLogin = false;
            m_retryTimer.stop();
            // True when the refusal answers a retry made while the user was already working from
            // the local account. The service does not accept the login, so the local session ends
            // as well before the form comes back.
            if (m_loggedInToDB) {
                emit logoutFromDBAsked();
                m_loggedInToDB = false;
                emit loggedOutFromDB();
            }
            loginFailed(result);
        }
        break;
    case Kind_Logout:
        if (success) {
            handleLogoutResult(false, result);
        } else {
            qCDebug(LOG_CAT_LOGIN) << "Logout failed :" << result;
            MessageDialog::warning(tr("Logout failed"), result, QString(), QString());
        }
        break;
    case Kind_Profile4:
    case Kind_Profile5:
        if (success) {
            // The profile itself comes through setProfileReceived; here the wording of the result
            // is the signal. It must equal the translation of this sentence, so changing either
            // text keeps the modal from opening.
            if (result == tr("Profile received successfully but need to update")) {
                qCDebug(LOG_CAT_LOGIN);
                m_pleaseUpdateProfileModal->open();
            }
        } else {
            qCDebug(LOG_CAT_LOGIN) << "Get info operation failed :" << type << result;
            // Cleared before loginFailed, so that no retry starts behind the login form that it
            // opens.
            m_retryingNetworkLogin = false;
            m_retryTimer.stop();
            loginFailed(result);
        }
        break;
    case Kind_Register:
        if (success) {
            qCDebug(LOG_CAT_LOGIN) << "Register succeeded :" << result;
            m_registerModal->close();
            // The form is kept for reuse: without this reset its next opening would still be
            // locked and busy from the submission.
            m_registerModal->setOneFooterData(QStringLiteral("error"), QString());
            m_registerModal->setBusy(false);
            m_registerModal->setEnabled(true);
            // Made anew for each registration and deleted after it closes, unlike the modals held
            // as members.
            ModalWindow *thanks = newModal(ModalWindow::Modal_Simple);
            thanks->setTitle(tr("Thank you,\nand welcome to the ky-community"));
            thanks->setOneBodyData(
                QStringLiteral("text"),
                tr("An e-mail was sent to your address. You have to confirm your registration "
                   "before you can login to di-zorurev"));
            thanks->setButtons({tr("Ok")});
            thanks->setDefaultButton(0);
            thanks->setCloseOnButtonClicked(true);
            thanks->setDeleteAfterClose(true);
            // createProfile has stored the new login name as last user by then, so the form opens
            // with it filled in.
            connect(thanks, &ModalWindow::buttonClicked, this, [this](int) { askLogin(); });
            thanks->open();
        } else {
            registerFailed(result);
        }
        break;
    case Kind_LostPsw:
        handleLostPswAnswer(success, result);
        break;
    case Kind_UpdateProfile:
        if (success) {
            qCDebug(LOG_CAT_LOGIN) << "Update Profile succeeded :" << result;
            m_updateProfileModal->close();
            m_updateProfileModal->setOneFooterData(QStringLiteral("error"), QString());
            m_updateProfileModal->setBusy(false);
            m_updateProfileModal->setEnabled(true);
            m_thanksModal->open();
        } else {
            updateProfileFailed(result);
        }
        break;
    default:
        break;
    }
}

// Handles operations that got no usable answer. A first login goes on with the local database, a
// retry is tried again later, and the account forms show the error and can be sent again.
void LoginManager::handleOperationFailed(int type, QString errorStr)
{
    if (m_loginCancelled && (type == Kind_Login || type == Kind_Profile4 || type == Kind_Profile5)) {
        qCDebug(LOG_CAT_LOGIN) << "Failure of a cancelled login ignored :" << type << errorStr;
        return;
    }
    switch (type) {
    case Kind_Login:
    case Kind_Profile4:
    case Kind_Profile5:
        qCDebug(LOG_CAT_LOGIN) << errorStr;
        // During a retry the user is already logged in locally, so nothing is shown and the timer
        // is just started again. Asking the database here would repeat a login that has already
        // succeeded.
        if (m_retryingNetworkLogin) {
            qCDebug(LOG_CAT_LOGIN) << "Login or get info operation failed while retrying to log in :" << type
                                   << errorStr;
            m_retryTimer.start();
        } else {
            qCDebug(LOG_CAT_LOGIN) << "Login or get info operation failed :" << type << errorStr;
            // Tells cancelLogin that the database worker may have logged the user in and has to be
            // asked to forget it.
            m_dbLoginAsked = true;
            emit loginToDB(m_username, m_password);
        }
        break;
    case Kind_Logout:
        qCDebug(LOG_CAT_LOGIN) << errorStr;
        // A logout that did not reach the service still counts as a logout here, unlike one the
        // service refused, which leaves the state alone and shows a message.
        handleLogoutResult(true, errorStr);
        break;
    case Kind_Register:
        qCDebug(LOG_CAT_LOGIN) << errorStr;
        registerFailed(errorStr);
        break;
    case Kind_LostPsw:
        qCDebug(LOG_CAT_LOGIN) << errorStr;
        handleLostPswAnswer(false, errorStr);
        break;
    case Kind_UpdateProfile:
        qCDebug(LOG_CAT_LOGIN) << errorStr;
        updateProfileFailed(errorStr);
        break;
    default:
        break;
    }
}

// Ends the network session. m_dbLoginFailed marks a logout that followed a failed local login: the
// user did not ask for it, so logoutSucceeded is not emitted, and the flag is used up.
void LoginManager::handleLogoutResult(bool transportFailure, const QString &text)
{
    m_isLoggedInToNetwork = false;
    if (m_dbLoginFailed) {
        qCDebug(LOG_CAT_LOGIN) << (transportFailure ? "Logout failed (login to DB failed) :"
                                                    : "Logout succeeded (login to DB failed) :")
                               << text;
        m_dbLoginFailed = false;
    } else {
        qCDebug(LOG_CAT_LOGIN) << (transportFailure ? "Logout failed :" : "Logout succeeded :") << text;
        emit logoutSucceeded();
    }
    emit isLoggedInToNetworkChanged();
    emit loggedOutFromNetwork();
}

void LoginManager::setUsersReceived()
{
    qCDebug(LOG_CAT_LOGIN) << "Users received";
    // The first arrival counts; later ones are ignored until logIn or setLoggedOutFromNetwork
    // clears the flag.
    if (m_usersDataReceived || m_loginCancelled)
        return;
    m_usersDataReceived = true;
    checkAllDataReceived();
}

// Keeps the GUID for a possible new offline account, starts what the role entitles the user to and
// marks the profile as arrived. A null profile changes nothing, so the login goes on waiting for a
// valid one.
void LoginManager::setProfileReceived(KyProfilePtr profile)
{
    qCDebug(LOG_CAT_LOGIN) << "Profile received";
    if (m_profileDataReceived || !profile || m_loginCancelled)
        return;
    m_profileDataReceived = true;
    m_guid = profile->getGUID();
    const KyProfile::Role role = profile->getRole();
    // The comparisons go by the order of the roles, so a role placed after Beta turns the log
    // saving on as well, unless the setting has been stored before.
    if (role >= KyProfile::Beta && !QSettings().contains(kSaveLogsKey))
        QMetaObject::invokeMethod(parent(), "setSaveLogs", Q_ARG(bool, true));
    // The profile comes again when the connection is restored; the flag keeps that from asking for
    // updates a second time. Only a new login or a logout clears it.
    if (role >= KyProfile::EarlyAccess && !m_checkUpdatesAsked) {
        // Queued, so the check starts from the event loop and not in the middle of handling this
        // answer.
        QMetaObject::invokeMethod(parent(), "checkUpdates", Qt::QueuedConnection);
        m_checkUpdatesAsked = true;
    }
    checkAllDataReceived();
}

// Called after each of the two arrivals, in whichever order they come; the first call returns and
// the second goes on.
void LoginManager::checkAllDataReceived()
{
    if (!m_profileDataReceived || !m_usersDataReceived)
        return;
    if (m_retryingNetworkLogin) {
        qCDebug(LOG_CAT_LOGIN) << "All data received while retrying to log in to network";
        // Clearing the flag is all that is needed to end a retry: the local session has been
        // running since before it, so no local login follows.
        m_retryingNetworkLogin = false;
    } else {
        qCDebug(LOG_CAT_LOGIN) << "All data received : will now log in to DB";
        m_dbLoginAsked = true;
        emit loginToDB(m_username, m_password);
    }
}

// Answer 0 is success, 1 an unknown login, 2 a wrong password, and the rest a database failure.
// When the web has accepted the login, 1 and 2 mean that the local account is missing or out of
// date, so it is repaired and tried once more. For example, 1 while online with GUID 42 adds the
// user and retries; 0 then completes the login, while a second 1 fails it.
void LoginManager::handleLoginToDBResult(int answer)
{
    if (m_loginCancelled) {
        // The cancel asked the database worker to forget the user again, after this login.
        qCDebug(LOG_CAT_LOGIN) << "Local login of a cancelled login ignored :" << answer;
        return;
    }
    switch (answer) {
    case 0:
        loginToDBSucceeded();
        break;
    case 1:
        // Tested first, so that a repair that did not help ends in an error and not in an endless
        // round of adding and retrying.
        if (m_retryAfterAddingUser) {
            qCDebug(LOG_CAT_LOGIN)
                << "Login to DB failed : login unknown (was retrying to log in to DB after "
                   "username has been added to DB)";
            m_retryAfterAddingUser = false;
            m_dbLoginFailed = true;
            loginFailed(tr("Unable to add login to database!"));
        } else if (m_isLoggedInToNetwork && m_guid != -1) {
            qCDebug(LOG_CAT_LOGIN) << "Login to DB failed : login unknown (was logged in to network, so will "
                                      "now add the username to the DB)";
            emit addUserToDBAsked(m_guid, m_username, m_passwordHash);
            // Set before the retry is emitted, because its answer is judged by this flag. The user
            // is added before that, and the worker receives both requests in this order.
            m_retryAfterAddingUser = true;
            emit retryLoginToDB(m_username, m_password);
        } else {
            // Also when the web login holds but no profile came: an offline account needs the
            // account's GUID, so none is made without it.
            qCDebug(LOG_CAT_LOGIN)
                << "Login to DB failed : login unknown (wasn't logged in to network, so login fails)";
            m_dbLoginFailed = true;
            loginFailed(tr("Login unknown in local database\nUnable to connect to network"));
        }
        break;
    case 2:
        if (m_retryAfterChangingPassword) {
            qCDebug(LOG_CAT_LOGIN)
                << "Login to DB failed : wrong password (was retrying to log in to DB after "
                   "password has been updated in DB)";
            m_retryAfterChangingPassword = false;
            m_dbLoginFailed = true;
            loginFailed(tr("Unable to update password in database!"));
        } else if (m_isLoggedInToNetwork) {
            qCDebug(LOG_CAT_LOGIN)
                << "Login to DB failed : wrong password (was logged in to network, so will "
                   "now update the password in the DB)";
            // The web login has just accepted this password, so the local account takes its hash
            // over and the login is tried again.
            emit changePasswordInDBAsked(m_username, m_passwordHash);
            m_retryAfterChangingPassword = true;
            emit retryLoginToDB(m_username, m_password);
        } else {
            qCDebug(LOG_CAT_LOGIN)
                << "Login to DB failed : wrong password (wasn't logged in to network, so login fails)";
            // Offline there is nothing to check the password against but the local account, so the
            // attempt ends here.
            m_dbLoginFailed = true;
            loginFailed(tr("Wrong password\nUnable to connect to network"));
        }
        break;
    default:
        // 3, and any answer this program does not know, is a failure of the database.
        qCDebug(LOG_CAT_LOGIN) << "Login to DB failed : DB error" << answer;
        m_retryAfterAddingUser = false;
        m_retryAfterChangingPassword = false;
        m_dbLoginFailed = true;
        loginFailed(tr("Database problem"));
        break;
    }
    // A web session without a local one is not kept. m_dbLoginFailed stays set until the answer to
    // this logout, where handleLogoutResult uses it to leave out logoutSucceeded.
    if (m_dbLoginFailed && m_isLoggedInToNetwork) {
        qCDebug(LOG_CAT_LOGIN)
            << "Login to DB failed and was logged in to network, so now will log out from network";
        // The logout reopens the login modal: the reason of the failure stays on it.
        const QVariant error = m_loginModal->footerData().value(QStringLiteral("error"));
        logOut();
        m_loginModal->setOneFooterData(QStringLiteral("error"), error);
    }
}

// Completes a login: deals with the automatic login, closes the dialogues, publishes the user and,
// if the web part is incomplete, starts the retries.
void LoginManager::loginToDBSucceeded()
{
    qCDebug(LOG_CAT_LOGIN) << "Login to DB succeeded";
    // Set before the wait for the keychain, so that a Cancel clicked during that wait is turned
    // away by cancelLogin as too late.
    m_loggedInToDB = true;
    m_retryAfterAddingUser = false;
    m_retryAfterChangingPassword = false;
    m_dbLoginFailed = false;
    const quint64 attempt = m_attempt;
    if (m_autoLoginRequested) {
        saveCurrentPsw();
        // Other answers ran during the keychain's wait: a new login or a logout replaced this one.
        if (attempt != m_attempt) {
            qCDebug(LOG_CAT_LOGIN) << "The login changed while the password was stored";
            return;
        }
    } else {
        // A login without the tick also turns off an automatic login chosen earlier.
        changeAutoLogin(false);
    }
    // An automatic login shows only the wait modal, a login by hand only the login modal.
    if (m_loginModal->isOpened())
        m_loginModal->close();
    if (m_waitModal->isOpened())
        m_waitModal->close();
    setLoggedInUser(m_username);
    setLoggedInUserPsw(m_password);
    // Covers an unreachable service and also a web login that held while the profile or the users
    // failed to arrive. The user can work from the local account meanwhile.
    if (!(m_isLoggedInToNetwork && m_profileDataReceived && m_usersDataReceived)) {
        qCDebug(LOG_CAT_LOGIN) << "Will now retry to log to network, because it failed previously";
        m_retryingNetworkLogin = true;
        m_retryTimer.start();
    }
}

// Sends the same name and password again. m_retryingNetworkLogin is still set, so a transport
// failure starts the timer once more, full data ends the retrying, and a refusal logs the user out
// locally.
void LoginManager::retryLoginToNetwork()
{
    qCDebug(LOG_CAT_LOGIN);
    emit loginToNetwork(m_username, m_password);
}

// Gives up a login that is still waiting and puts the form back in place of the wait modal. Unlike
// loginFailed, it does not turn the automatic login off.
void LoginManager::cancelLogin()
{
    // A Cancel that comes once the login is through (the click crossed the answer) is too late.
    if (m_loginCancelled || m_loggedInToDB || !m_waitModal->isOpened())
        return;
    qCDebug(LOG_CAT_LOGIN) << "Login cancelled by the user";
    ++m_attempt;
    // From here until the next logIn, the answers about the login, the profile, the users and the
    // local account are ignored, since the workers may have sent them already.
    m_loginCancelled = true;
    m_retryingNetworkLogin = false;
    m_retryTimer.stop();
    emit cancelNetworkLoginAsked();
    // The request follows the local login to the same worker, so the user is forgotten after
    // having been set. Without a local login asked for, there is nothing to undo.
    if (m_dbLoginAsked)
        emit logoutFromDBAsked();
    if (m_isLoggedInToNetwork) {
        m_isLoggedInToNetwork = false;
        emit isLoggedInToNetworkChanged();
    }
    // The Cancel may cross the web login's answers: what they brought (the profile, the games
    // progress) goes with the login.
    emit loggedOutFromDB();
    // The form as the user left it, without an error: nothing failed.
    m_loginModal->setOneFooterData(QStringLiteral("error"), QString());
    m_loginModal->setBusy(false);
    m_loginModal->setEnabled(true);
    m_loginModal->setOneBodyData(QStringLiteral("lastUser"), m_username);
    m_loginModal->replace(m_waitModal);
}

// The common end of a failed login, whether by an empty field, a refusal or the database. It also
// turns the automatic login off, so that the next start does not repeat the failure, and withdraws
// the published name and password.
void LoginManager::loginFailed(const QString &text)
{
    if (m_waitModal->isOpened())
        m_waitModal->close();
    qCDebug(LOG_CAT_LOGIN);
    changeAutoLogin(false);
    setLoggedInUser(QString());
    setLoggedInUserPsw(QString());
    m_loginModal->setOneFooterData(QStringLiteral("error"), text);
    m_loginModal->setBusy(false);
    m_loginModal->setEnabled(true);
    // The name that was tried stays in the form, so the user can correct just the password.
    m_loginModal->setOneBodyData(QStringLiteral("lastUser"), m_username);
    m_loginModal->open();
}

// Logs out at once when no transfer is running, and otherwise asks first. It can therefore return
// with the user still logged in, and the logout follows later or, if the user stays, not at all.
void LoginManager::logOut()
{
    // The first is set while the question is open, the second while the transfer is ending. A
    // second click in either phase must not start another logout.
    if (m_logOutQuestion || m_logOutWaitModal) {
        qCDebug(LOG_CAT_LOGIN) << "Logout already asked";
        return;
    }
    // The instruments are released at the logout: what is being sent to one is the user's to
    // decide.
    if (!TransferStopHandler::transferRunning()) {
        logOutNow();
        return;
    }
    m_logOutQuestion = TransferStopHandler::ask(
        TransferStopHandler::Purpose_LogOut, this, [this](TransferStopHandler::Answer answer) {
            // Cleared before the answer is looked at: after Answer_Stay the guard above would
            // otherwise block a later logout.
            m_logOutQuestion.clear();
            if (answer == TransferStopHandler::Answer_Stay)
                return;
            if (answer == TransferStopHandler::Answer_CancelTransfer) {
                // The writes are cancelled before the logout, which releases the instruments.
                ThreadKyZidur::getInstance()->cancelWrites();
                logOutNow();
                return;
            }
            // The remaining answer lets the transfer finish: this modal has no buttons and stays
            // until the queued writes are done.
            ModalWindow *wait = ModalsHandler::getInstance()->registerNewModal(ModalWindow::Modal_Simple);
            wait->setTitle(tr("Logging out, please wait"));
            wait->setOneBodyData(QStringLiteral("text"), tr("Waiting for the transfer to end..."));
            wait->setBusy(true);
            wait->setDeleteAfterClose(true);
            wait->open();
            m_logOutWaitModal = wait;
            TransferStopHandler::afterQueuedWrites(this, [this]() {
                // The modal deletes itself after closing, so the pointer is tested before use, and
                // clearing it lifts the guard in logOut.
                if (m_logOutWaitModal)
                    m_logOutWaitModal->close();
                m_logOutWaitModal.clear();
                logOutNow();
            });
        });
}

// Ends the session without waiting for the service: the local state is cleared at once, and the
// web answer is handled later in handleLogoutResult. The stored password is removed before the
// login form comes back.
void LoginManager::logOutNow()
{
    qCDebug(LOG_CAT_LOGIN);
    // Counted up first, so that a login still waiting for the keychain finds itself replaced and
    // does not publish its user after the logout.
    ++m_attempt;
    // A retry left running would log the user straight back in.
    if (m_retryingNetworkLogin) {
        m_retryingNetworkLogin = false;
        m_retryTimer.stop();
    }
    m_checkUpdatesAsked = false;
    emit logoutFromNetworkAsked();
    emit logoutFromDBAsked();
    m_loggedInToDB = false;
    emit loggedOutFromDB();
    setLoggedInUser(QString());
    setLoggedInUserPsw(QString());
    // On a shared computer the next start would let the next person into this account: a logout
    // ends the automatic login until the user asks for it again at a login.
    ++m_logouts;
    changeAutoLogin(false);
    // Copied after the count above, so a difference after the keychain call means that something
    // newer has started, and not this logout.
    const quint64 attempt = m_attempt;
    forgetStoredPassword();
    // A login started during the keychain's wait has its own dialogues.
    if (attempt != m_attempt)
        return;
    askLogin();
}

// Without a login in this run m_username is empty, and the last user from the settings is taken
// instead; with neither there is nothing to remove. A failed removal is logged and does not stop
// the logout.
void LoginManager::forgetStoredPassword()
{
    const QString user = m_username.isEmpty() ? QSettings().value(kLastUserKey).toString() : m_username;
    if (user.isEmpty())
        return;
    // Done before the removal: a digest that outlived the entry would make saveCurrentPsw believe
    // the password is still stored and skip writing it.
    forgetKept();
    const KyKeychain::Result removed = m_keychain->deletePassword(user);
    if (!removed.ok)
        qCCritical(LOG_CAT_LOGIN) << "Removing stored password failed: " << removed.error;
}

// Acts only on a complete session, online and local. While a login is still under way, its own
// answers decide what happens.
void LoginManager::handleAuthenticationRefused(int type)
{
    qCDebug(LOG_CAT_LOGIN) << type;
    if (m_isLoggedInToNetwork && m_loggedInToDB)
        setLoggedOutFromNetwork();
}

// The local session goes on; only the network side is marked as lost and the retry timer started.
void LoginManager::setLoggedOutFromNetwork()
{
    qCDebug(LOG_CAT_LOGIN) << "Logged out from network : will now try to log back in";
    // Both flags must be cleared, or the profile and the users brought by the next web login would
    // be ignored as duplicates and the retry would not be seen as complete.
    m_profileDataReceived = false;
    m_usersDataReceived = false;
    m_isLoggedInToNetwork = false;
    m_retryingNetworkLogin = true;
    m_retryTimer.start();
    Notification *notification = NotificationHandler::getInstance()->registerNewNotification(
        Notification::Community, tr("You have been logged out from re-radidev"), 5);
    // No notification may come back, so the pointer is tested; the retry does not depend on it.
    if (notification) {
        notification->setHasCloseButton(true);
        notification->setType(Notification::Error);
        notification->open();
    }
    emit loggedOutFromNetwork();
    emit isLoggedInToNetworkChanged();
}

// Logs in with the last user and the password from the keychain. If either is missing, logIn still
// runs with the empty text: it fails at once, and loginFailed replaces the wait modal with the
// login form and the reason.
void LoginManager::autoLogin()
{
    qCDebug(LOG_CAT_LOGIN);
    QString user;
    QString password;
    QSettings settings;
    const quint64 attempt = ++m_attempt;
    if (settings.contains(kLastUserKey)) {
        user = settings.value(kLastUserKey).toString();
        const KyKeychain::Result read = m_keychain->readPassword(user);
        if (read.ok) {
            password = read.password;
            // Remembering what the keychain holds spares saveCurrentPsw from writing the same
            // password back once this login succeeds.
            noteKept(user, password);
        } else if (read.missing) {
            // Never kept, or taken out of the keychain since: the login asks for it.
            qCWarning(LOG_CAT_LOGIN) << "No saved password for the last user";
        } else {
            qCCritical(LOG_CAT_LOGIN) << "Restoring password failed: " << read.error;
        }
        // The user may have logged in by hand while the keychain was answering.
        if (attempt != m_attempt) {
            qCDebug(LOG_CAT_LOGIN) << "Another login started while the password was read";
            return;
        }
    }
    setWaitTitle(user);
    // Opened before logIn, because an empty field makes loginFailed run inside that call, and it
    // closes this modal only if it is already open.
    m_waitModal->open();
    logIn(user, password, true);
}

void LoginManager::setWaitTitle(const QString &user)
{
    // Logged with the login name masked: it may be an e-mail address.
    m_waitModal->setTitle(
        KyNamedText::fill(tr("Login as %1"), {user}),
        KyNamedText::fill(tr("Login as %1"), {KyLogMask::maskedValue(QStringLiteral("login"), user)}));
}

// Starts reading under the same name autoLogin will use, so calling it early in the start-up gives
// the keychain time to answer. Nothing is waited for or kept here.
void LoginManager::prepareAutoLogin()
{
    const QString user = QSettings().value(kLastUserKey).toString();
    if (user.isEmpty())
        return;
    qCDebug(LOG_CAT_LOGIN) << "Reading the saved password ahead of the auto-login";
    m_keychain->startReadingPassword(user);
}

// Stores the password for the next automatic login and sets the auto-login setting by the outcome.
// The caller must check m_attempt afterwards, since a login or a logout can run during the write.
void LoginManager::saveCurrentPsw()
{
    qCDebug(LOG_CAT_LOGIN);
    // A copy, because a login started during the write changes m_username while the entry to
    // remove would still be under this name.
    const QString user = m_username;
    // Typical after an automatic login: the password was just read from the keychain and noted, so
    // it need not be written again. Both sides are hashes made by KyPasswordHash::hash, so the
    // kept side needs no plain copy.
    if (!m_keptDigest.isEmpty() && m_keptUser == user && m_keptDigest == m_passwordHash) {
        changeAutoLogin(true);
        qCDebug(LOG_CAT_LOGIN) << "The keychain already holds the password";
        return;
    }
    // During the write, and after a failed one, it is not known what the keychain holds, so the
    // note is dropped first and renewed only on success.
    forgetKept();
    const quint64 attempt = m_attempt;
    // Two counters tell a logout from a new login. Starting from attempt 5 and 0 logouts, a logout
    // during the write gives 6 and 1, and the entry is deleted; a new login gives 6 and 0, and the
    // entry is left to it.
    const quint64 logouts = m_logouts;
    const KyKeychain::Result written = m_keychain->writePassword(user, m_password);
    if (attempt != m_attempt) {
        // Logged out while the keychain was writing: what it wrote must not outlive the logout.
        if (logouts != m_logouts && written.ok)
            m_keychain->deletePassword(user);
        return;
    }
    if (!written.ok) {
        qCDebug(LOG_CAT_LOGIN);
        // The login itself stands when the keychain fails; just the automatic login is given up.
        changeAutoLogin(false);
        qCCritical(LOG_CAT_LOGIN) << "Storing password failed: " << written.error;
    } else {
        noteKept(user, m_password);
        changeAutoLogin(true);
        qCDebug(LOG_CAT_LOGIN) << "Password stored successfully";
    }
}

// Notes what the keychain now holds, as a user and a hash. To be called only after a read or a
// write that succeeded, because saveCurrentPsw skips its write on the strength of it.
void LoginManager::noteKept(const QString &user, const QString &password)
{
    m_keptUser = user;
    m_keptDigest = KyPasswordHash::hash(password);
}

// An empty digest means that nothing is known about the keychain's content, so the next save
// writes.
void LoginManager::forgetKept()
{
    m_keptUser.clear();
    m_keptDigest.clear();
}

// Brings the session in line with a changed password. Without a user there is nothing to update.
void LoginManager::takeNewPassword(const QString &newPassword)
{
    qCDebug(LOG_CAT_LOGIN);
    if (m_username.isEmpty())
        return;
    // Later web retries send this password, so the old one would be refused from now on.
    m_password = newPassword;
    m_passwordHash = KyPasswordHash::hash(newPassword);
    // An empty published password means that nobody is logged in, and the new one must not be
    // published then.
    if (!m_loggedInUserPsw.isEmpty())
        setLoggedInUserPsw(newPassword);
    // A password kept for auto-login must follow, or the next start would be refused.
    if (m_autoLoginRequested) {
        forgetKept();
        const KyKeychain::Result written = m_keychain->writePassword(m_username, newPassword);
        if (written.ok)
            noteKept(m_username, newPassword);
        else {
            changeAutoLogin(false);
            qCCritical(LOG_CAT_LOGIN) << "Storing password failed: " << written.error;
        }
    }
}

// Switching on needs a password to store, and the only one at hand is that of the completed login.
// If it is missing or cannot be stored, the setting goes back to off and a notification tells why.
void LoginManager::switchAutoLogin(bool on)
{
    qCDebug(LOG_CAT_LOGIN) << (on ? "on" : "off");
    if (!on) {
        changeAutoLogin(false);
        return;
    }
    QString problem;
    // After a logout m_username and m_password may still be filled, so the local session is tested
    // as well.
    if (!m_loggedInToDB || m_username.isEmpty() || m_password.isEmpty()) {
        problem = tr("To be connected at startup, log in with \"Log me in at di-zorurev startup\" ticked.");
    } else {
        const quint64 attempt = m_attempt;
        forgetKept();
        const KyKeychain::Result written = m_keychain->writePassword(m_username, m_password);
        // A login or a logout during the write has set the auto-login as it needs, so this older
        // request must not change it any more.
        if (attempt != m_attempt)
            return;
        if (written.ok) {
            noteKept(m_username, m_password);
            // From now on takeNewPassword also writes a changed password to the keychain, as after
            // a login with the tick.
            m_autoLoginRequested = true;
            changeAutoLogin(true);
            qCDebug(LOG_CAT_LOGIN) << "Password stored successfully";
            return;
        }
        qCCritical(LOG_CAT_LOGIN) << "Storing password failed: " << written.error;
        problem = tr("Your password could not be kept for the next start: %1").arg(written.error);
    }
    // Both failures come here, so the setting does not stay on without a stored password behind
    // it.
    changeAutoLogin(false);
    Notification *notification =
        NotificationHandler::getInstance()->registerNewNotification(Notification::Community, problem, 10);
    if (notification) {
        notification->setHasCloseButton(true);
        notification->setType(Notification::Warning);
        notification->open();
    }
}

void LoginManager::deactivateAutoLogin()
{
    qCDebug(LOG_CAT_LOGIN);
    changeAutoLogin(false);
}

// An unchanged name emits nothing. The value is stored before the signal, so a handler that reads
// it back finds the new one.
void LoginManager::setLoggedInUser(QString arg)
{
    if (m_loggedInUser == arg)
        return;
    m_loggedInUser = arg;
    emit loggedInUserChanged(arg);
}

void LoginManager::setLoggedInUserPsw(QString arg)
{
    if (m_loggedInUserPsw == arg)
        return;
    m_loggedInUserPsw = arg;
    emit loggedInUserPswChanged(arg);
}

// ---- registration, lost password, profile completion ----------------------------------------

void LoginManager::askRegister()
{
    qCDebug(LOG_CAT_LOGIN);
    m_registerModal->open();
}

// Checks the page the form is on and returns the first problem found, or an empty string when the
// page may be left. withPassword is false for the profile update, so the two password tests are
// skipped. A page without checks passes.
QString LoginManager::checkFormPage(const QVariantMap &out, bool withPassword) const
{
    switch (out.value(QStringLiteral("currentPage")).toInt()) {
    case 0: {
        const QString phone = outText(out, "phoneNumber");
        const QString email = outText(out, "email");
        // A phone field that holds just "+33" has a prefix and no number, so it counts as not
        // filled in.
        if (outText(out, "login").isEmpty() || (withPassword && outText(out, "psw").isEmpty()) ||
            email.isEmpty() || outText(out, "firstname").isEmpty() || phone == QLatin1String("+33") ||
            phone.isEmpty() || outText(out, "birthdayYear").isEmpty())
            return tr("Please complete all the required fields");
        if (withPassword && outText(out, "pswConf") != outText(out, "psw"))
            return tr("Passwords do not match");
        if (outText(out, "emailConf") != email)
            return tr("Emails do not match");
        if (!isValidEmail(email))
            return tr("Email not valid");
        return QString();
    }
    case 1:
        if (outText(out, "musicLevel").isEmpty() || outText(out, "aspiration").isEmpty() ||
            outText(out, "seller").isEmpty())
            return tr("Please complete all the required fields");
        return QString();
    case 2:
        // Both lists need at least one entry; a choice in one does not make up for the other.
        if (outList(out, "specs").isEmpty() || outList(out, "ads").isEmpty())
            return tr("Please select minimum 1 choice");
        return QString();
    default:
        return QString();
    }
}

// Moves either account form between its pages; its callers handle button 3, the submission,
// themselves. Button 2 checks the current page first: on page 1 with all fields filled the form
// goes to page 2, and with one missing it stays on page 1 and shows the error.
void LoginManager::turnFormPage(ModalWindow *modal, int buttonId, bool newAccount)
{
    const QVariantMap out = modal->outData();
    const int page = out.value(QStringLiteral("currentPage")).toInt();
    // The error of an earlier click goes first, whichever button was pressed, and is set again
    // below if the page still does not pass.
    modal->setOneFooterData(QStringLiteral("error"), QString());
    switch (buttonId) {
    case 0:
        // The modal is reused, so it is put back to its first page for the next opening.
        modal->setOneBodyData(QStringLiteral("currentPage"), 0);
        modal->close();
        askLogin();
        break;
    case 1:
        modal->setOneBodyData(QStringLiteral("currentPage"), page - 1);
        break;
    case 2: {
        // Only pages 0 to 2 have a page after them.
        if (page < 0 || page > 2)
            break;
        const QString error = checkFormPage(out, newAccount);
        if (error.isEmpty())
            modal->setOneBodyData(QStringLiteral("currentPage"), page + 1);
        else
            modal->setOneFooterData(QStringLiteral("error"), error);
        break;
    }
    default:
        break;
    }
}

// Button 3 submits the registration; the other buttons turn the pages, with the password checks
// switched on.
void LoginManager::handleRegisterModalButtonClicked(int buttonId)
{
    if (buttonId != 3) {
        turnFormPage(m_registerModal, buttonId, true);
        return;
    }
    const QVariantMap out = m_registerModal->outData();
    switch (buttonId) {
    case 3:
        // Locked before the call, because createProfile can fail at once on the avatar, and
        // registerFailed then unlocks the form. Otherwise it stays locked until the web worker
        // answers.
        m_registerModal->setBusy(true);
        m_registerModal->setEnabled(false);
        // Nearly all of these parameters are strings, so the compiler would not notice two of them
        // swapped: the order has to follow createProfile's parameters.
        createProfile(outText(out, "login"), outText(out, "psw"), outText(out, "email"), outText(out, "name"),
                      outText(out, "firstname"), outText(out, "avatar"), outText(out, "phoneNumber"),
                      outText(out, "birthdayYear"), outText(out, "musicLevel"), outText(out, "aspiration"),
                      outText(out, "seller"), outList(out, "specs"), outList(out, "ads"),
                      outText(out, "wantToMeet"), outText(out, "country"), outText(out, "region"),
                      outText(out, "zip"), outText(out, "facebookId"), outText(out, "instagramId"),
                      outText(out, "youtubeId"), outText(out, "snapchatId"), outText(out, "twitterId"),
                      outText(out, "linkedInId"));
        break;
    default:
        break;
    }
}

// Checks the avatar file, hands the data to the web worker and returns; the outcome comes later as
// Kind_Register.
void LoginManager::createProfile(QString login, QString psw, QString mail, QString lastname,
                                 QString firstname, QString avatarPath, QString phoneNumber,
                                 QString birthdayYear, QString musicLevel, QString aspiration, QString seller,
                                 QList<QString> specs, QList<QString> ads, QString wantToMeet,
                                 QString country, QString region, QString zip, QString facebookId,
                                 QString instagramId, QString youtubeId, QString snapchatId,
                                 QString twitterId, QString linkedInId)
{
    qCDebug(LOG_CAT_LOGIN).noquote() << KyLogMask::fields({{QStringLiteral("login"), login},
                                                           {QStringLiteral("email"), mail},
                                                           {QStringLiteral("lastname"), lastname},
                                                           {QStringLiteral("firstname"), firstname},
                                                           {QStringLiteral("avatar"), avatarPath}});
    const QString path = localPath(avatarPath);
    // An empty path means that no local picture was chosen and is accepted; a path that leads to
    // no file is reported in the form before anything is sent.
    if (!path.isEmpty() && !QFileInfo::exists(path)) {
        qCDebug(LOG_CAT_LOGIN) << "Avatar file not readable";
        registerFailed(tr("Avatar file not readable: %1").arg(path));
        return;
    }
    // Filled by position, so the order has to follow the fields of RegisterData. The avatar goes
    // in as the local path and not as the form's URL.
    const RegisterData data{login,       psw,          mail,       lastname,   firstname, path,
                            phoneNumber, birthdayYear, musicLevel, aspiration, seller,    specs,
                            ads,         wantToMeet,   country,    region,     zip,       facebookId,
                            instagramId, youtubeId,    snapchatId, twitterId,  linkedInId};
    emit registerAsked(data);
    // Stored without waiting for the answer, so that the login form opened after a successful
    // registration finds the name.
    QSettings().setValue(kLastUserKey, login);
}

// The failures of the account forms are logged without their texts: the service's may quote what
// the user typed; the web worker logged its codes, and the transport failures' texts before.
void LoginManager::registerFailed(const QString &text)
{
    qCDebug(LOG_CAT_LOGIN);
    // The form stays open on its page with what the user typed, and unlocking it lets it be sent
    // again.
    m_registerModal->setOneFooterData(QStringLiteral("error"), text);
    m_registerModal->setBusy(false);
    m_registerModal->setEnabled(true);
}

// Button 0 sends the request; the other button returns to the login form.
void LoginManager::handleLostPswModalButtonClicked(int buttonId)
{
    const QString input = outText(m_lostPswModal->outData(), "input");
    qCDebug(LOG_CAT_LOGIN) << buttonId << KyLogMask::maskedValue(QStringLiteral("email"), input);
    if (buttonId == 0) {
        if (input.isEmpty()) {
            m_lostPswModal->setOneFooterData(QStringLiteral("error"), tr("You have to enter your email"));
            return;
        }
        m_lostPswModal->setOneFooterData(QStringLiteral("error"), QString());
        // Locked until handleLostPswAnswer unlocks it, so the request cannot be sent twice
        // meanwhile.
        m_lostPswModal->setBusy(true);
        m_lostPswModal->setEnabled(false);
        emit requestNewPswAsked(input);
    } else {
        m_lostPswModal->setOneFooterData(QStringLiteral("error"), QString());
        m_loginModal->replace(m_lostPswModal);
    }
}

// Takes both the service's answers and the transport failures. Success leads back to the login
// form, while a failure leaves this form open with the reason, ready for another try.
void LoginManager::handleLostPswAnswer(bool success, const QString &text)
{
    if (success) {
        qCDebug(LOG_CAT_LOGIN) << "Request new psw succeeded :" << text;
        MessageDialog::information(tr("Password request succeeded"), text, QString(), QString());
        // Unlocked before it is replaced, so that the form can be used again the next time it
        // opens.
        m_lostPswModal->setBusy(false);
        m_lostPswModal->setEnabled(true);
        m_loginModal->replace(m_lostPswModal);
    } else {
        qCWarning(LOG_CAT_LOGIN) << "Request new psw failed";
        m_lostPswModal->setOneFooterData(QStringLiteral("error"), text);
        m_lostPswModal->setBusy(false);
        m_lostPswModal->setEnabled(true);
    }
}

void LoginManager::handlePleaseUpdateYourProfileButtonClicked(int)
{
    qCDebug(LOG_CAT_LOGIN);
    m_pleaseUpdateProfileModal->close();
    // The form may have been left on a later page, so it starts again from the first.
    m_updateProfileModal->setOneBodyData(QStringLiteral("currentPage"), 0);
    m_updateProfileModal->open();
}

// Works like the registration form, except that its pages are checked without a password.
void LoginManager::handleUpdateProfileModalButtonClicked(int buttonId)
{
    if (buttonId != 3) {
        turnFormPage(m_updateProfileModal, buttonId, false);
        return;
    }
    const QVariantMap out = m_updateProfileModal->outData();
    switch (buttonId) {
    case 3:
        // Stays locked until the answer: success closes and unlocks the form, and
        // updateProfileFailed unlocks it with the error.
        m_updateProfileModal->setBusy(true);
        m_updateProfileModal->setEnabled(false);
        // The GUID comes from the form's own data and not from m_guid. The order has to follow
        // updateProfile's parameters, which start with the GUID and have no login or password.
        updateProfile(outText(out, "GUID"), outText(out, "email"), outText(out, "name"),
                      outText(out, "firstname"), outText(out, "avatar"), outText(out, "phoneNumber"),
                      outText(out, "birthdayYear"), outText(out, "musicLevel"), outText(out, "aspiration"),
                      outText(out, "seller"), outList(out, "specs"), outList(out, "ads"),
                      outText(out, "wantToMeet"), outText(out, "country"), outText(out, "region"),
                      outText(out, "zip"), outText(out, "facebookId"), outText(out, "instagramId"),
                      outText(out, "youtubeId"), outText(out, "snapchatId"), outText(out, "twitterId"),
                      outText(out, "linkedInId"));
        break;
    default:
        break;
    }
}

void LoginManager::updateProfile(QString guid, QString mail, QString lastname, QString firstname,
                                 QString avatarPath, QString phoneNumber, QString birthdayYear,
                                 QString musicLevel, QString aspiration, QString seller, QList<QString> specs,
                                 QList<QString> ads, QString wantToMeet, QString country, QString region,
                                 QString zip, QString facebookId, QString instagramId, QString youtubeId,
                                 QString snapchatId, QString twitterId, QString linkedInId)
{
    qCDebug(LOG_CAT_LOGIN).noquote() << KyLogMask::fields({{QStringLiteral("guid"), guid},
                                                           {QStringLiteral("email"), mail},
                                                           {QStringLiteral("lastname"), lastname},
                                                           {QStringLiteral("firstname"), firstname},
                                                           {QStringLiteral("avatar"), avatarPath}});
    // Filled by position like RegisterData. An avatar that names no local file becomes an empty
    // path.
    const UpdateProfileData data{guid,        mail,         lastname,    firstname,  localPath(avatarPath),
                                 phoneNumber, birthdayYear, musicLevel,  aspiration, seller,
                                 specs,       ads,          wantToMeet,  country,    region,
                                 zip,         facebookId,   instagramId, youtubeId,  snapchatId,
                                 twitterId,   linkedInId};
    emit updateProfileAsked(data);
}

void LoginManager::updateProfileFailed(const QString &text)
{
    qCDebug(LOG_CAT_LOGIN);
    // The form keeps its page and its entries, so the user can correct them and send it again.
    m_updateProfileModal->setOneFooterData(QStringLiteral("error"), text);
    m_updateProfileModal->setBusy(false);
    m_updateProfileModal->setEnabled(true);
}

void LoginManager::handleThanksAfterUpdateProfileModal(int)
{
    qCDebug(LOG_CAT_LOGIN);
    m_thanksModal->close();
}
