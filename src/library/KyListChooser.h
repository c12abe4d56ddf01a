#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class KyListObject;
class ListModel;
class QObject;

// The add-to-list chooser of both libraries: a list every selected row already belongs to
// is not offered, and the chooser's model lives exactly as long as its modal.
class KyListChooser
{
public:
    struct Texts
    {
        QString title;
        QString description;
        // Shown when every list already holds every row.
        QString emptyDescription;
    };

    // The names among listNames that each row's lists hold.
    static QStringList heldByAll(QStringList listNames, const QList<QStringList> &rowLists);

    // Opens the chooser over lists without the names in hidden; chosen runs once the user
    // picks a list and presses Ok (after the modal closed), never on a cancel or no choice.
    // context ends the wait when it is destroyed first.
    static void open(ListModel *lists, const QStringList &hidden, const Texts &texts, QObject *context,
                     std::function<void(KyListObject *)> chosen);
};
