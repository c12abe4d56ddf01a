#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include <QEventLoop>

// One modal dialog driven from the core: its kind selects the QML view, which writes the
// user's input into outData and reports the clicked button. Lives on the GUI thread.
//
// The body's "text" is shown as rich text: callers escape outside values they put in it
// (QString::toHtmlEscaped). outData may hold passwords: it is never logged, and callers
// clear it after reading.
class ModalWindow : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ModalType type READ type WRITE setType NOTIFY typeChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(ModalIconType iconType READ iconType WRITE setIconType NOTIFY iconTypeChanged)
    Q_PROPERTY(QVariantMap bodyData READ bodyData WRITE setBodyData NOTIFY bodyDataChanged)
    Q_PROPERTY(bool busy READ busy WRITE setBusy NOTIFY busyChanged)
    Q_PROPERTY(int progress READ progress WRITE setProgress NOTIFY progressChanged)
    Q_PROPERTY(
        int maxProgressValue READ maxProgressValue WRITE setMaxProgressValue NOTIFY maxProgressValueChanged)
    Q_PROPERTY(QVariantMap footerData READ footerData WRITE setFooterData NOTIFY footerDataChanged)
    Q_PROPERTY(bool hasApplyToAllCheckBox READ hasApplyToAllCheckBox WRITE setHasApplyToAllCheckBox NOTIFY
                   hasApplyToAllCheckBoxChanged)
    Q_PROPERTY(QString dontShowAgainText READ dontShowAgainText WRITE setDontShowAgainText NOTIFY
                   dontShowAgainTextChanged)
    Q_PROPERTY(bool hasDontShowAgainCheckBox READ hasDontShowAgainCheckBox WRITE setHasDontShowAgainCheckBox
                   NOTIFY hasDontShowAgainCheckBoxChanged)
    Q_PROPERTY(QStringList buttons READ buttons WRITE setButtons NOTIFY buttonsChanged)
    Q_PROPERTY(int defaultButton READ defaultButton WRITE setDefaultButton NOTIFY defaultButtonChanged)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(QVariantMap outData READ outData WRITE setOutData NOTIFY outDataChanged)
    // The button that answers as Escape does (the dialogue's "Cancel" or "No"); -1: Escape does
    // nothing.
    Q_PROPERTY(int cancelButton READ cancelButton WRITE setCancelButton NOTIFY cancelButtonChanged)

public:
    enum ModalType {
        Modal_Simple = 0,
        Modal_TextInput = 1,
        Modal_SelectFromList = 2,
        Modal_SelectSoundFromList = 3,
        Modal_SelectDeviceFromList = 4,
        Modal_Login = 5,
        Modal_Register = 6,
        Modal_Update = 7,
        Modal_ChangePsw = 8,
        Modal_CreateNewSound = 9,
        Modal_SelectKeyboardSlot = 10,
        Modal_CheckBoxes = 11,
        Modal_UpdateYourProfile = 14
    };
    Q_ENUM(ModalType)
    enum ModalIconType {
        None = 0,
        Modal_KyRareziv = 1,
        Modal_KyZidur = 2,
        Modal_Sound = 3,
        Modal_Music = 4,
        Modal_Community = 5,
        Modal_World = 6
    };
    Q_ENUM(ModalIconType)

    // exec()'s answer when the program closes before the user clicked.
    static constexpr int kCancelled = -1;

    ModalWindow(ModalType type, QObject *parent);
    ~ModalWindow() override;

    ModalType type() const { return m_type; }
    QString title() const { return m_title; }
    // The title as the log writes it: the title, or the form given with it when it names the user.
    QString loggedTitle() const { return m_loggedTitle.isNull() ? m_title : m_loggedTitle; }
    // A title that holds personal data (a login name): the log writes `loggedTitle` instead.
    void setTitle(const QString &title, const QString &loggedTitle);
    ModalIconType iconType() const { return m_iconType; }
    QVariantMap bodyData() const { return m_bodyData; }
    bool busy() const { return m_busy; }
    int progress() const { return m_progress; }
    int maxProgressValue() const { return m_maxProgressValue; }
    QVariantMap footerData() const { return m_footerData; }
    bool hasApplyToAllCheckBox() const { return m_hasApplyToAllCheckBox; }
    QString dontShowAgainText() const { return m_dontShowAgainText; }
    bool hasDontShowAgainCheckBox() const { return m_hasDontShowAgainCheckBox; }
    QStringList buttons() const { return m_buttons; }
    int defaultButton() const { return m_defaultButton; }
    int cancelButton() const { return m_cancelButton; }
    bool enabled() const { return m_enabled; }
    QVariantMap outData() const { return m_outData; }
    bool applyToAll() const { return m_applyToAll; }
    bool dontShowAgain() const { return m_dontShowAgain; }
    int getClickedButton() const { return m_clickedButton; }
    void reinit() { m_clickedButton = -1; }

    // Whether the modal is in the queue of opened modals (shown, waiting, or fading out).
    bool isOpened() const;
    bool isExecuting() const { return m_execLoop != nullptr; }
    // Ends a running exec() with kCancelled and refuses later ones; used on shutdown.
    void cancelExec();

signals:
    void typeChanged(ModalWindow::ModalType arg);
    void titleChanged(QString arg);
    void iconTypeChanged(ModalWindow::ModalIconType arg);
    void bodyDataChanged(QVariantMap arg);
    void busyChanged(bool arg);
    void progressChanged(int arg);
    void maxProgressValueChanged(int arg);
    void footerDataChanged(QVariantMap arg);
    void hasApplyToAllCheckBoxChanged(bool arg);
    void dontShowAgainTextChanged(QString arg);
    void hasDontShowAgainCheckBoxChanged(bool arg);
    void buttonsChanged(QStringList arg);
    void defaultButtonChanged(int arg);
    void enabledChanged(bool arg);
    void buttonClicked(int buttonId);
    void outDataChanged(QVariantMap arg);
    void cancelButtonChanged(int arg);

public slots:
    void setCloseOnButtonClicked(bool value);
    void setDeleteAfterClose(bool value);
    void setType(ModalWindow::ModalType arg);
    void setTitle(QString arg);
    void setIconType(ModalWindow::ModalIconType arg);
    void setBodyData(QVariantMap arg);
    void setOneBodyData(QString id, QVariant data);
    void setBusy(bool arg);
    void setProgress(int arg);
    void setMaxProgressValue(int arg);
    void setFooterData(QVariantMap arg);
    void setOneFooterData(QString id, QVariant data);
    void setHasApplyToAllCheckBox(bool arg);
    void setDontShowAgainText(QString arg);
    void setHasDontShowAgainCheckBox(bool arg);
    void setButtons(QStringList arg);
    void setDefaultButton(int arg);
    void setEnabled(bool arg);
    void setApplyToAll(bool applyToAll);
    void setDontShowAgain(bool dontShowAgain);
    void setClickedButton(int buttonId);
    // The view's click. Delivered from the event loop once the view's handler has returned:
    // what an answer sets off (closing, replacing or deleting this modal, a question waited
    // for in a nested loop) may destroy the view, which must not happen under its own handler.
    void clickFromView(int buttonId);
    void setOutData(QVariantMap arg);
    void open();
    void popup();
    void replace(ModalWindow *oldModal);
    void close();
    void handleViewClosed();
    int exec();
    void setCancelButton(int arg);

private:
    ModalType m_type;
    QString m_title;
    QString m_loggedTitle; // null: the log writes the title itself
    ModalIconType m_iconType = None;
    QVariantMap m_bodyData;
    bool m_busy = false;
    int m_progress = 0;
    int m_maxProgressValue = -1;
    QVariantMap m_footerData;
    bool m_hasApplyToAllCheckBox = false;
    QString m_dontShowAgainText;
    bool m_hasDontShowAgainCheckBox = false;
    QStringList m_buttons;
    int m_defaultButton = -1;
    int m_cancelButton = -1;
    bool m_enabled = true;
    QVariantMap m_outData;
    bool m_applyToAll = false;
    bool m_dontShowAgain = false;
    int m_clickedButton = -1;
    // A view click waits for delivery: a second click before it is the same answer repeated.
    bool m_viewClickPending = false;
    bool m_closeOnButtonClicked = false;
    bool m_deleteAfterClose = false;
    QPointer<QEventLoop> m_execLoop;
    bool m_execCancelled = false;
};
