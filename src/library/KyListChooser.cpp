#include "KyListChooser.h"

#include "KyListObject.h"
#include "KyLogging.h"
#include "ListModel.h"
#include "ListProxyModel.h"
#include "ModalWindow.h"
#include "ModalsHandler.h"

#include <QPointer>
#include <QVariant>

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
                         std::function<void(KyListObject *)> chosen)
{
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
