/*
 * Lets the user send a selection to one of the lists of a ListModel, or create a list first when
 * the model is empty. With rows, a filtered picker hands the picked object to a callback. Without
 * rows, the path runs through a question, then the name modal, then a temporary watch on the model
 * that finds the new list by its name. Nothing is kept between calls: the state lives in lambda
 * captures, in the modals and in the watch object, and results arrive later through the callbacks.
 */
#include "KyListChooser.h"

#include "KyListObject.h"
#include "KyLogging.h"
#include "KyNewListModal.h"
#include "ListModel.h"
#include "ListProxyModel.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"

#include <QPointer>
#include <QVariant>

// Narrows the names row by row and keeps their order: with names A, B, C and rows holding A, C and
// then C, the names become A, C and then C alone. Without rows nothing is narrowed and all the
// names come back.
QStringList KyListChooser::heldByAll(QStringList listNames, const QList<QStringList> &rowLists)
{
    for (const QStringList &lists : rowLists) {
        QStringList kept;
        for (const QString &name : qAsConst(listNames)) {
            if (lists.contains(name)) {
                kept.append(name);
            }
        }
        listNames = kept;
    }
    return listNames;
}

void KyListChooser::open(ListModel *lists, const QStringList &hidden, const Texts &texts, QObject *context,
                         std::function<void(KyListObject *)> chosen,
                         std::function<void(const QString &)> createList)
{
    // This counts the whole model, before hidden is applied: when lists exist but are all hidden,
    // the picker still opens, with emptyDescription in its body data.
    if (lists->rowCount() == 0) {
        offerNewList(lists, texts, context, std::move(chosen), std::move(createList));
        return;
    }
    ModalWindow *modal = ModalsHandler::getInstance()->registerNewModal(ModalWindow::Modal_SelectFromList);
    auto *proxy = new ListProxyModel(modal);
    proxy->setSourceModel(lists);
    proxy->setFilter(hidden);
    modal->setBodyData({{QStringLiteral("description"), texts.description},
                        {QStringLiteral("emptyDescription"), texts.emptyDescription},
                        {QStringLiteral("model"), QVariant::fromValue<QObject *>(proxy)}});
    modal->setTitle(texts.title);
    modal->setDeleteAfterClose(true);
    QObject::connect(modal, &ModalWindow::buttonClicked, context ? context : modal,
                     [modal, chosen](int button) {
                         // Read out of the modal before close(). The QPointer turns null if the
                         // list object is destroyed while the modal closes, and chosen is then not
                         // called.
                         QPointer<KyListObject> selected;
                         if (button == 0) {
                             selected = qobject_cast<KyListObject *>(
                                 modal->outData().value(QStringLiteral("selectedList")).value<QObject *>());
                         }
                         modal->close();
                         if (button == 0 && !selected) {
                             qCDebug(LOG_CAT_LIBRARY) << "List null, just close modal";
                         }
                         if (selected) {
                             chosen(selected);
                         }
                     });
    modal->open();
}

void KyListChooser::offerNewList(ListModel *lists, const Texts &texts, QObject *context,
                                 std::function<void(KyListObject *)> chosen,
                                 std::function<void(const QString &)> createList)
{
    ModalWindow *modal = ModalsHandler::getInstance()->registerNewModal(ModalWindow::Modal_Simple);
    modal->setTitle(texts.title);
    modal->setOneBodyData(QStringLiteral("text"), tr("You have no list of your own yet.") +
                                                      QStringLiteral("<br>") +
                                                      tr("Create a list: your selection goes into it."));
    modal->setButtons({tr("Create a list"), tr("Cancel")});
    modal->setDefaultButton(0);
    modal->setCancelButton(1);
    modal->setCloseOnButtonClicked(true);
    modal->setDeleteAfterClose(true);
    // The model may be destroyed while the question or the name modal is open; the guarded pointer
    // then reads null and the answer is dropped.
    const QPointer<ListModel> guardedLists(lists);
    QObject::connect(modal, &ModalWindow::buttonClicked, context ? context : modal,
                     [guardedLists, context, chosen, createList](int button) {
                         if (button != 0 || !guardedLists) {
                             return;
                         }
                         // Shown once this question has gone.
                         KyNewListModal::open(
                             guardedLists, context,
                             [guardedLists, context, chosen, createList](const QString &name) {
                                 if (!guardedLists) {
                                     return;
                                 }
                                 // The watch is connected before createList runs: a list added
                                 // during that call would otherwise be missed.
                                 takeNewList(guardedLists, name, context, chosen);
                                 createList(name);
                             });
                     });
    modal->open();
}

void KyListChooser::takeNewList(ListModel *lists, const QString &name, QObject *context,
                                std::function<void(KyListObject *)> chosen)
{
    // The next list added is this one, unless its creation failed: the watch ends with the next
    // change of the lists either way, never taking a list the user makes later.
    auto *watch = new QObject(context ? context : lists);
    const QPointer<ListModel> guardedLists(lists);
    const auto check = [watch, guardedLists, name, chosen] {
        if (!guardedLists) {
            return;
        }
        // Cut at once, because deleteLater() acts only when control is back in the event loop: a
        // signal raised before that, for instance from within chosen, would run this check again.
        QObject::disconnect(guardedLists, nullptr, watch, nullptr);
        watch->deleteLater();
        // All rows are searched, as a reset does not say which rows are new. The name must match
        // exactly, case included.
        for (int row = 0; row < guardedLists->rowCount(); ++row) {
            KyListObject *list = guardedLists->objectAt(row);
            if (list && list->displayString() == name) {
                chosen(list);
                return;
            }
        }
        qCWarning(LOG_CAT_LIBRARY) << "The new list did not come: nothing added to it";
    };
    QObject::connect(lists, &QAbstractItemModel::rowsInserted, watch, check);
    QObject::connect(lists, &QAbstractItemModel::modelReset, watch, check);
}
