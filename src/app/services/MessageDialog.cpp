#include "MessageDialog.h"

#include "MessageDialogAnnouncer.h"

#include <QEventLoop>

MessageDialog::MessageDialog(QMessageBox::Icon icon, const QString &title, const QString &text,
                             const QString &informativeText, const QString &detailsText,
                             QFlags<QMessageBox::StandardButton> buttons, QObject *parent)
    : QObject(parent)
    , m_icon(icon)
    , m_title(title)
    , m_text(text)
    , m_informativeText(informativeText)
    , m_detailsText(detailsText)
    , m_buttons(buttons)
{}

MessageDialog::~MessageDialog()
{
    MessageDialogAnnouncer::getInstance()->finished(this);
}

QMessageBox::ButtonRole MessageDialog::exec()
{
    m_resultRole = QMessageBox::InvalidRole;
    m_clickedButton = 0;
    QEventLoop loop;
    connect(this, &MessageDialog::stateChanged, &loop, &QEventLoop::quit);
    MessageDialogAnnouncer *announcer = MessageDialogAnnouncer::getInstance();
    if (announcer->announce(this, int(m_icon), m_title, m_text, m_informativeText, m_detailsText,
                            int(m_buttons)) == 0) {
        return QMessageBox::InvalidRole;
    }
    loop.exec();
    // From here on no answer reaches this object; the ones already given are read below.
    announcer->finished(this);
    return QMessageBox::ButtonRole(m_resultRole);
}

namespace {
// The role a standard button has of its own, beyond accepting or rejecting the box.
QMessageBox::ButtonRole ownRole(int button)
{
    switch (button) {
    case QMessageBox::Yes:
    case QMessageBox::YesToAll:
        return QMessageBox::YesRole;
    case QMessageBox::No:
    case QMessageBox::NoToAll:
        return QMessageBox::NoRole;
    case QMessageBox::Discard:
        return QMessageBox::DestructiveRole;
    case QMessageBox::Help:
        return QMessageBox::HelpRole;
    case QMessageBox::Apply:
        return QMessageBox::ApplyRole;
    case QMessageBox::Reset:
    case QMessageBox::RestoreDefaults:
        return QMessageBox::ResetRole;
    default:
        return QMessageBox::InvalidRole;
    }
}
} // namespace

void MessageDialog::answer(QMessageBox::ButtonRole role, int button)
{
    // One click on the platform's box is reported twice: by the button's own role (Yes, No...)
    // and by the dialog's generic accept or reject, in either order. The button's own role is
    // the answer: a generic one never replaces it.
    const bool generic = role == QMessageBox::AcceptRole || role == QMessageBox::RejectRole;
    if (generic && button == m_clickedButton && m_resultRole != QMessageBox::InvalidRole) {
        return;
    }
    // A worker may take the generic answer and leave before the button's own one comes: the
    // clicked button's own role stands in for it.
    if (generic && ownRole(button) != QMessageBox::InvalidRole) {
        role = ownRole(button);
    }
    m_resultRole = role;
    m_clickedButton = button;
    emit stateChanged();
}

void MessageDialog::cancel()
{
    m_resultRole = QMessageBox::InvalidRole;
    emit stateChanged();
}

namespace {
int runBox(QMessageBox::Icon icon, QFlags<QMessageBox::StandardButton> buttons, const QString &title,
           const QString &text, const QString &informativeText, const QString &detailsText)
{
    MessageDialog dialog(icon, title, text, informativeText, detailsText, buttons);
    return dialog.exec();
}
} // namespace

int MessageDialog::critical(const QString &title, const QString &text, const QString &informativeText,
                            const QString &detailsText)
{
    return runBox(QMessageBox::Critical, QMessageBox::Ok, title, text, informativeText, detailsText);
}

int MessageDialog::warning(const QString &title, const QString &text, const QString &informativeText,
                           const QString &detailsText)
{
    return runBox(QMessageBox::Warning, QMessageBox::Ok, title, text, informativeText, detailsText);
}

int MessageDialog::information(const QString &title, const QString &text, const QString &informativeText,
                               const QString &detailsText)
{
    return runBox(QMessageBox::Information, QMessageBox::Ok, title, text, informativeText, detailsText);
}

int MessageDialog::question(const QString &title, const QString &text, const QString &informativeText,
                            const QString &detailsText)
{
    return runBox(QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, title, text, informativeText,
                  detailsText);
}
