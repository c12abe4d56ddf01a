/*
 * Keeps the logged-in user's profile and carries edits to it, and password changes, to the web
 * service. Edits are applied to the local profile object first, then a copy is sent; the reply
 * comes back later as an operation number with a text, which is sorted here by that number. A
 * password change goes through a modal that stays busy until the reply, and only an accepted one
 * is passed on to the offline account and the login manager. A logout from the local database
 * empties the profile.
 */
#include "ProfileManager.h"

#include "FacebookInvitationHandler.h"
#include "KyFileDialog.h"
#include "KyLogging.h"
#include "KyPasswordHash.h"
#include "KyProfileObject.h"
#include "LoginManager.h"
#include "MessageDialog.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"
#include "ThreadLocal.h"
#include "ThreadWeb.h"

#include <QSettings>

#ifndef KY_SUPPORT_EMAIL
// Used only when the build defines no address of its own; supportEmail() lets the settings
// override either.
#define KY_SUPPORT_EMAIL "support@velto.example"
#endif

namespace {
// These numbers must match the type the web worker puts in operationFinished and operationFailed,
// since replies are told apart by nothing else.
constexpr int kSetProfileKind = 6;
constexpr int kChangePasswordKind = 7;
} // namespace

ProfileManager::ProfileManager(QObject *parent)
    : ProfileManager(ThreadWeb::getInstance(), ThreadLocal::getInstance(), parent)
{}

// Either worker may be null, and its connections are then left out. The invitation handler is
// built with m_currentProfile, so the header must declare that member first: members are
// initialised in declaration order, whatever the order of this list.
ProfileManager::ProfileManager(QObject *web, QObject *db, QObject *parent)
    : QObject(parent)
    , m_currentProfile(new KyProfileObject(KyProfilePtr(), this))
    , m_invitationHandler(new FacebookInvitationHandler(m_currentProfile, web, this))
    , m_changePswModal(ModalsHandler::getInstance()->registerNewModal(ModalWindow::Modal_ChangePsw))
    , m_openFile(&KyFileDialog::existingFile)
{
    connect(m_changePswModal, &ModalWindow::buttonClicked, this,
            &ProfileManager::handleChangePswModalButtonClicked, Qt::DirectConnection);
    // The workers are known here only as QObject, so signals and slots are matched by their text
    // at run time. A renamed slot or changed parameter still compiles, and the connection is then
    // missing with just a warning.
    if (db)
        connect(this, SIGNAL(pswChangedOnNetwork(QString, QString)), db,
                SLOT(updatePassword(QString, QString)));
    // Queued signals look their argument types up by name, so these strings must be spelled as in
    // the SIGNAL and SLOT texts below.
    qRegisterMetaType<KyProfilePtr>("KyProfilePtr");
    qRegisterMetaType<KyProfileConstPtr>("KyProfileConstPtr");
    // The interface reads currentProfile through this type.
    qRegisterMetaType<KyProfileObject *>("KyProfileObject*");
    if (web) {
        connect(web, SIGNAL(profileReceived(KyProfilePtr)), this, SLOT(setProfile(KyProfilePtr)));
        connect(web, SIGNAL(operationFinished(int, bool, QString)), this,
                SLOT(handleOperationResult(int, bool, QString)));
        // Transport failures of a save or a password change are shown like refusals, so that the
        // password dialog never stays busy.
        connect(web, SIGNAL(operationFailed(int, QString)), this, SLOT(handleOperationFailed(int, QString)));
        connect(this, SIGNAL(changeProfileAsked(KyProfileConstPtr)), web,
                SLOT(requestChangeProfile(KyProfileConstPtr)));
        connect(this, SIGNAL(changePswAsked(QString, QString)), web,
                SLOT(requestChangePsw(QString, QString)));
    }
}

QString ProfileManager::supportEmail() const
{
    return QSettings().value(QStringLiteral("support/email"), QStringLiteral(KY_SUPPORT_EMAIL)).toString();
}

void ProfileManager::setLoginManager(LoginManager *loginManager)
{
    // Without this, a logout of the previous manager would still clear the profile. Null is
    // accepted as the new manager and leaves none attached.
    if (m_loginManager)
        disconnect(m_loginManager, nullptr, this, nullptr);
    m_loginManager = loginManager;
    // The next user, even offline, must not inherit this account's rights on the instruments.
    if (loginManager)
        connect(loginManager, &LoginManager::loggedOutFromDB, this, &ProfileManager::clearProfile);
}

void ProfileManager::setProfile(KyProfilePtr profile)
{
    qCDebug(LOG_CAT_PROFILE) << (profile ? profile->getGUID() : -1);
    // The answer of a login the user cancelled, sent before the Cancel reached the web worker.
    if (m_loginManager && m_loginManager->loginCancelled())
        return;
    m_currentProfile->setData(profile);
}

void ProfileManager::clearProfile()
{
    qCDebug(LOG_CAT_PROFILE);
    m_currentProfile->setData(KyProfilePtr());
}

// Needs a profile to be present, because the data is dereferenced unchecked; both callers test
// hasData() first.
void ProfileManager::sendProfile()
{
    // The web thread reads its own copy while later edits go on in this one.
    const KyProfilePtr profile = m_currentProfile->data();
    emit changeProfileAsked(profile->clone().staticCast<KyProfile>());
}

void ProfileManager::changeAvatar()
{
    qCDebug(LOG_CAT_PROFILE);
    if (!m_currentProfile->hasData()) {
        qCWarning(LOG_CAT_PROFILE) << "No profile to change";
        return;
    }
    const QString path = m_openFile(tr("Change avatar"), KyFileDialog::startFolder(QString()),
                                    tr("Images (*.jpg *.jpeg *.gif *.png)"));
    // Tested a second time because a logout may be handled while the file dialog is open, and
    // sendProfile() would then have no profile to copy.
    if (path.isEmpty() || !m_currentProfile->hasData())
        return;
    m_currentProfile->setAvatarUrl(QUrl::fromLocalFile(path));
    sendProfile();
}

void ProfileManager::applyChanges(QString newFirstname, QString newLastname, QString newMail, QUrl avatarUrl,
                                  QString phoneNumber, QString birthdayYear, QString country, QString region,
                                  QString zip, QString facebookId, QString instagramId, QString youtubeId,
                                  QString snapchatId, QString twitterId, QString linkedInId)
{
    qCDebug(LOG_CAT_PROFILE);
    if (!m_currentProfile->hasData()) {
        qCWarning(LOG_CAT_PROFILE) << "No profile to change";
        return;
    }
    // A bare "+33" counts as an empty phone number and "0" as a missing year, whereas
    // "+33612345678" passes. Last name, country, social accounts and the rest may be empty. The
    // test comes before the first setter, so a refused form leaves the profile untouched.
    if (newFirstname.isEmpty() || newMail.isEmpty() || phoneNumber == QLatin1String("+33") ||
        phoneNumber.isEmpty() || birthdayYear.isEmpty() || birthdayYear == QLatin1String("0")) {
        MessageDialog::warning(tr("Operation failed"), tr("Please complete all the required fields"),
                               QString(), QString());
        return;
    }
    m_currentProfile->setFirstname(newFirstname);
    m_currentProfile->setLastname(newLastname);
    m_currentProfile->setMail(newMail);
    m_currentProfile->setAvatarUrl(avatarUrl);
    m_currentProfile->setPhoneNumber(phoneNumber);
    m_currentProfile->setBirthdayYear(birthdayYear);
    m_currentProfile->setCountry(country);
    m_currentProfile->setRegion(region);
    m_currentProfile->setZip(zip);
    m_currentProfile->setFacebookID(facebookId);
    m_currentProfile->setInstagramID(instagramId);
    m_currentProfile->setYoutubeID(youtubeId);
    m_currentProfile->setSnapchatID(snapchatId);
    m_currentProfile->setTwitterID(twitterId);
    m_currentProfile->setLinkedInID(linkedInId);
    // Sent once, after the last setter, so the web service gets the whole form in a single
    // request.
    sendProfile();
}

void ProfileManager::askChangePassword()
{
    qCDebug(LOG_CAT_PROFILE);
    // The same modal serves each change, so the error and busy state of an earlier attempt are
    // reset before it is shown.
    m_changePswModal->setOneFooterData(QStringLiteral("error"), QString());
    m_changePswModal->setBusy(false);
    m_changePswModal->open();
}

void ProfileManager::handleChangePswModalButtonClicked(int buttonId)
{
    // Button 0 submits the form; any other one closes the modal without sending anything.
    if (buttonId != 0) {
        m_changePswModal->close();
        return;
    }
    m_changePswModal->setOneFooterData(QStringLiteral("error"), QString());
    m_changePswModal->setBusy(true);
    // This copy must be taken before the modal's data is emptied, as the three fields are read
    // from it afterwards.
    const QVariantMap out = m_changePswModal->outData();
    // The passwords are not left in the modal once read.
    m_changePswModal->setOutData(QVariantMap());
    const QString currentPsw = out.value(QStringLiteral("currentPsw")).toString();
    const QString newPsw = out.value(QStringLiteral("newPsw")).toString();
    // A mismatch is settled here without a request. Whether the current password is right is left
    // to the web service's answer.
    if (newPsw != out.value(QStringLiteral("newPswConf")).toString()) {
        m_changePswModal->setOneFooterData(QStringLiteral("error"), tr("New passwords don't match"));
        m_changePswModal->setBusy(false);
        return;
    }
    // The reply carries no password, so the new one is held here until handleOperationResult()
    // needs it.
    m_sentNewPsw = newPsw;
    emit changePswAsked(currentPsw, newPsw);
}

void ProfileManager::handleOperationResult(int type, bool success, QString result)
{
    if (type == kSetProfileKind) {
        if (success)
            MessageDialog::information(tr("Operation succeeded"), result, QString(), QString());
        else
            MessageDialog::warning(tr("Operation failed"), result, QString(), QString());
        return;
    }
    // The web worker reports its other operations through the same signal; they are ignored here.
    if (type != kChangePasswordKind)
        return;
    if (!success) {
        m_changePswModal->setOneFooterData(QStringLiteral("error"), result);
        m_changePswModal->setBusy(false);
        return;
    }
    const QString newPsw = m_sentNewPsw;
    m_sentNewPsw.clear();
    // The offline account is the one of the login name used, which may differ from the pseudo.
    QString login = m_loginManager ? m_loginManager->loggedInUser() : QString();
    // Reached without a login manager, or when it has no user name to give.
    if (login.isEmpty())
        login = m_currentProfile->pseudo();
    // The database gets only the digest, while the login manager takes the clear password, which
    // it needs for later web logins.
    emit pswChangedOnNetwork(login, KyPasswordHash::hash(newPsw));
    if (m_loginManager)
        m_loginManager->takeNewPassword(newPsw);

    // No member keeps this window, so it is set to delete itself once closed.
    ModalWindow *done = ModalsHandler::getInstance()->registerNewModal(ModalWindow::Modal_Simple);
    done->setTitle(tr("Password changed successfully!"));
    done->setButtons({tr("Ok")});
    done->setDefaultButton(0);
    done->setCloseOnButtonClicked(true);
    done->setDeleteAfterClose(true);
    done->replace(m_changePswModal);
    m_changePswModal->setBusy(false);
}

// Nothing reached an accepted state here, so the offline account and the login manager keep the
// old password; the modal stays open with the error, ready for another try.
void ProfileManager::handleOperationFailed(int type, QString errorStr)
{
    if (type == kSetProfileKind) {
        MessageDialog::warning(tr("Operation failed"), errorStr, QString(), QString());
    } else if (type == kChangePasswordKind) {
        m_changePswModal->setOneFooterData(QStringLiteral("error"), errorStr);
        m_changePswModal->setBusy(false);
    }
}

void ProfileManager::fbSendInvit(QString title)
{
    qCDebug(LOG_CAT_PROFILE);
    m_invitationHandler->start(title);
}
