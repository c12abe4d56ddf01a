#pragma once

#include "KyProfile.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class FacebookInvitationHandler;
class KyProfileObject;
class LoginManager;
class ModalWindow;

// The logged-in user's profile and password: the one profile object the interface reads, profile
// and avatar changes, the password change and the community-group invitation. Lives on the GUI
// thread and reaches the web and database workers only through queued signals.
class ProfileManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(KyProfileObject *currentProfile READ getCurrentProfile NOTIFY currentProfileChanged)
    Q_PROPERTY(QString supportEmail READ supportEmail CONSTANT)

public:
    // Asks the user for one file to open: (caption, start folder, filter) -> path, empty when cancelled.
    using OpenFileProvider = std::function<QString(const QString &, const QString &, const QString &)>;

    // With the program's web and database workers.
    explicit ProfileManager(QObject *parent = nullptr);
    // With the given workers, connected by signature.
    ProfileManager(QObject *webWorker, QObject *databaseWorker, QObject *parent);

    KyProfileObject *getCurrentProfile() const { return m_currentProfile; }
    // Where the user asks for the account's deletion: the setting "support/email".
    QString supportEmail() const;
    ModalWindow *changePswModal() const { return m_changePswModal; }
    FacebookInvitationHandler *invitationHandler() const { return m_invitationHandler; }

    // The login whose offline account follows a password change, and whose logout empties the profile.
    void setLoginManager(LoginManager *loginManager);
    void setOpenFileProvider(OpenFileProvider provider) { m_openFile = std::move(provider); }

signals:
    void changeProfileAsked(KyProfileConstPtr profile);
    void changePswAsked(QString currentPsw, QString newPsw);
    void pswChangedOnNetwork(QString username, QString newPsw);
    void currentProfileChanged();

public slots:
    void changeAvatar();
    void applyChanges(QString newFirstname, QString newLastname, QString newMail, QUrl avatarUrl,
                      QString phoneNumber, QString birthdayYear, QString country, QString region, QString zip,
                      QString facebookId, QString instagramId, QString youtubeId, QString snapchatId,
                      QString twitterId, QString linkedInId);
    void askChangePassword();
    void fbSendInvit(QString title);

private slots:
    void handleOperationResult(int type, bool success, QString result);
    void handleOperationFailed(int type, QString errorStr);
    void setProfile(KyProfilePtr profile);
    void clearProfile();

private:
    void handleChangePswModalButtonClicked(int buttonId);
    void sendProfile();

    KyProfileObject *m_currentProfile;
    FacebookInvitationHandler *m_invitationHandler;
    ModalWindow *m_changePswModal;
    QPointer<LoginManager> m_loginManager;
    // The new password of the change in flight: the modal may have been reopened since.
    QString m_sentNewPsw;
    OpenFileProvider m_openFile;
};
