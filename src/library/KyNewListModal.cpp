/*
 * Asks for a list name in a text input modal and passes the accepted one to a callback. Each
 * button press goes to answer(), which either closes the modal or puts an error in its footer and
 * leaves it open, so answer() may run several times for one modal.
 */
#include "KyNewListModal.h"

#include "ListModel.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"

#include <QVariant>

void KyNewListModal::open(ListModel *lists, QObject *context, std::function<void(const QString &)> create)
{
    ModalWindow *modal = ModalsHandler::getInstance()->registerNewModal(ModalWindow::Modal_TextInput);
    modal->setTitle(tr("New list"));
    modal->setOneBodyData(QStringLiteral("text"), tr("Enter a new list name"));
    // A list's name is kept in the database alone: any character, but not only spaces.
    modal->setOneBodyData(QStringLiteral("nameRule"), QStringLiteral("name"));
    QObject::connect(modal, &ModalWindow::buttonClicked, context ? context : modal,
                     [modal, lists, create](int button) { answer(modal, button, lists, create); });
    modal->open();
}

void KyNewListModal::answer(ModalWindow *modal, int button, ListModel *lists,
                            const std::function<void(const QString &)> &create)
{
    if (button != 0) {
        modal->close();
        // Closed for good: nothing else refers to it.
        modal->deleteLater();
        return;
    }
    // Read afresh on each press, since the user may have corrected the name after an error.
    const QString text = modal->outData().value(QStringLiteral("input")).toString();
    if (text.isEmpty()) {
        modal->setOneFooterData(QStringLiteral("error"), tr("You have to choose a name"));
        return;
    }
    if (lists->containsList(text)) {
        modal->setOneFooterData(QStringLiteral("error"), tr("You already have a list named %1").arg(text));
        return;
    }
    modal->close();
    // Deleted later and not here, because the modal is still emitting buttonClicked. The name was
    // copied out, so create does not need the modal.
    modal->deleteLater();
    create(text);
}
