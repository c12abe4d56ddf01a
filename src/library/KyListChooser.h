#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class KyListObject;
class ListModel;
class QObject;

// The add-to-list chooser of both libraries: a list every selected row already belongs to
// is not offered, and the chooser's model lives exactly as long as its modal. A user without
// a list of their own is told so and offered to create one, which then takes the rows.
class KyListChooser
{
    Q_DECLARE_TR_FUNCTIONS(KyListChooser)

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
    // Without any list, the user may create one: createList asks for it by name, and chosen
    // runs with it once it is in `lists`. context ends the wait when it is destroyed first.
    static void open(ListModel *lists, const QStringList &hidden, const Texts &texts, QObject *context,
                     std::function<void(KyListObject *)> chosen,
                     std::function<void(const QString &)> createList);

private:
    static void offerNewList(ListModel *lists, const Texts &texts, QObject *context,
                             std::function<void(KyListObject *)> chosen,
                             std::function<void(const QString &)> createList);
    // Runs chosen with the list named `name` when it is the next one `lists` gets.
    static void takeNewList(ListModel *lists, const QString &name, QObject *context,
                            std::function<void(KyListObject *)> chosen);
};
