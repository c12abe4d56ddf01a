#pragma once

#include <QMessageBox>
#include <QObject>

// The core side of one native message box. exec() announces the box to the main window
// and waits, in a local event loop on the caller's thread, for the answer's role. Answers
// reach it only through MessageDialogAnnouncer, which knows whether it still waits.
class MessageDialog : public QObject
{
    Q_OBJECT

public:
    explicit MessageDialog(QMessageBox::Icon icon = QMessageBox::NoIcon, const QString &title = QString(),
                           const QString &text = QString(), const QString &informativeText = QString(),
                           const QString &detailsText = QString(),
                           QFlags<QMessageBox::StandardButton> buttons = QMessageBox::NoButton,
                           QObject *parent = nullptr);
    ~MessageDialog() override;

    void setTitle(const QString &title) { m_title = title; }
    void setText(const QString &text) { m_text = text; }
    void setInformativeText(const QString &text) { m_informativeText = text; }
    void setDetailsText(const QString &text) { m_detailsText = text; }
    void setStandardButtons(QFlags<QMessageBox::StandardButton> buttons) { m_buttons = buttons; }

    int getClickedButton() const { return m_clickedButton; }
    int resultRole() const { return m_resultRole; }

    static int critical(const QString &title, const QString &text, const QString &informativeText,
                        const QString &detailsText);
    static int warning(const QString &title, const QString &text, const QString &informativeText,
                       const QString &detailsText);
    static int information(const QString &title, const QString &text, const QString &informativeText,
                           const QString &detailsText);
    static int question(const QString &title, const QString &text, const QString &informativeText,
                        const QString &detailsText);

    // Shutdown: wakes the waiting exec() with no role (InvalidRole).
    void cancel();

signals:
    void stateChanged();

public slots:
    QMessageBox::ButtonRole exec();

private:
    friend class MessageDialogAnnouncer;
    // Called by the announcer, under its lock, while exec() waits.
    void answer(QMessageBox::ButtonRole role, int button);

    int m_resultRole = QMessageBox::InvalidRole;
    int m_clickedButton = 0;
    QMessageBox::Icon m_icon;
    QString m_title;
    QString m_text;
    QString m_informativeText;
    QString m_detailsText;
    QFlags<QMessageBox::StandardButton> m_buttons;
};
