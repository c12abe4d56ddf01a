#pragma once

#include <QCoreApplication>
#include <QString>

#include <functional>

class ListModel;
class ModalWindow;
class QObject;

// The "New list" question of both libraries: the name must be given and must not be one of
// the lists already there (case counts); the modal stays open with the reason in its footer
// until it is.
class KyNewListModal
{
    Q_DECLARE_TR_FUNCTIONS(KyNewListModal)

public:
    // Opens the question; create runs with the accepted name once the modal is closed, never
    // on a cancel. context ends the wait when it is destroyed first.
    static void open(ListModel *lists, QObject *context, std::function<void(const QString &)> create);

private:
    static void answer(ModalWindow *modal, int button, ListModel *lists,
                       const std::function<void(const QString &)> &create);
};
