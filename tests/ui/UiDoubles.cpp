/*
 * Carries out the list, row and lookup behaviour of the interface's test doubles and publishes
 * them to QML. UiDoubles creates the managers and models as its children, and publish() puts them
 * into a QML context under the names the interface looks up. A FakeListModel owns its FakeRow
 * objects, hands them out through the "data" role and empties its selection when rows are removed.
 * registerUiTestTypes() has to run before QML that imports these types is loaded.
 */
#include "UiDoubles.h"

#include "CollisionMap.h"
#include "KeyboardTypes.h"
#include "KyDeviceObject.h"
#include "MemoryMapping.h"

#include <QQmlContext>
#include <QtQml>

FakeProfileManager::FakeProfileManager(QObject *parent)
    : QObject(parent)
    , m_profile(new FakeProfile(this))
{}

// An unset map converts to an empty list, so the result is then empty. Games are walked in map
// order and compared with the wanted ids: with games 1, 2, 3 and ids [3, 1] the result is 1, 3,
// and an id asked for twice adds its game once.
QVariant FakeWorldManager::getGamesObjects(const QVariant &ids) const
{
    const QVariantList wanted = ids.toList();
    QVariantList games;
    for (const QVariant &game : m_worldMap.toMap().value(QStringLiteral("games")).toList()) {
        if (wanted.contains(game.toMap().value(QStringLiteral("id"))))
            games << game;
    }
    return games;
}

FakeRow::FakeRow(QObject *parent)
    : QObject(parent)
{
    // isValid has no setter, so its notification is chained to the three properties it is computed
    // from. It fires on each change of them, even when the result stays the same.
    for (const char *signal :
         {SIGNAL(isNullChanged()), SIGNAL(isEmptyChanged()), SIGNAL(isCompatibleChanged())})
        connect(this, signal, this, SIGNAL(isValidChanged()));
}

FakeListModel::FakeListModel(QObject *parent)
    : QAbstractListModel(parent)
{
    // The rows property is rowCount(), which QML reads again only on rowsChanged, so the model's
    // own signals are forwarded.
    connect(this, &QAbstractItemModel::rowsInserted, this, &FakeListModel::rowsChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &FakeListModel::rowsChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &FakeListModel::rowsChanged);
}

int FakeListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant FakeListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    FakeRow *row = m_rows.at(index.row());
    if (role == Qt::DisplayRole)
        return row->displayString();
    if (role == Qt::UserRole + 1)
        return QVariant::fromValue<QObject *>(row);
    return {};
}

QHash<int, QByteArray> FakeListModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    // The number must match the one for which data() returns the row object.
    names.insert(Qt::UserRole + 1, "data");
    return names;
}

QObject *FakeListModel::appendRow(const QVariantMap &properties)
{
    auto *row = new FakeRow(this);
    // Properties are set before the row is announced, so a delegate built during insertion finds
    // them filled in. A key that FakeRow does not declare becomes a dynamic property.
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it)
        row->setProperty(it.key().toUtf8().constData(), it.value());
    beginInsertRows(QModelIndex(), m_rows.size(), m_rows.size());
    m_rows.append(row);
    endInsertRows();
    return row;
}

void FakeListModel::removeRowsAt(int row, int count)
{
    // With 5 rows, row 3 and count 2 pass because 3 + 2 = 5; count 3 is refused whole rather than
    // cut short.
    if (row < 0 || count < 1 || row + count > m_rows.size())
        return;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    // The list closes up after each take, so the same index yields the next row. Pointers to these
    // rows must not be used afterwards.
    for (int i = 0; i < count; ++i)
        delete m_rows.takeAt(row);
    endRemoveRows();
    setSelection({});
}

QObject *FakeListModel::rowAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : nullptr;
}

void FakeListModel::clearRows()
{
    beginResetModel();
    qDeleteAll(m_rows);
    m_rows.clear();
    endResetModel();
    setSelection({});
}

void FakeListModel::setSelection(const QList<int> &selection)
{
    // An equal list is not signalled; order counts, so {1, 2} and {2, 1} differ.
    if (m_selection == selection)
        return;
    m_selection = selection;
    emit selectionChanged();
}

void FakeListModel::select(int row)
{
    m_anchor = row;
    setSelection({row});
}

void FakeListModel::addToSelection(int row)
{
    if (!m_selection.contains(row))
        setSelection(m_selection + QList<int>{row});
    // The anchor is kept only while one row is selected. After select(2) and addToSelection(5) it
    // is -1, and selectContinuous(7) then selects 7 alone.
    m_anchor = m_selection.size() == 1 ? row : -1;
}

void FakeListModel::removeFromSelection(int row)
{
    QList<int> selection = m_selection;
    selection.removeAll(row);
    setSelection(selection);
    m_anchor = -1;
}

void FakeListModel::selectContinuous(int row)
{
    if (m_anchor < 0) {
        select(row);
        return;
    }
    QList<int> selection;
    // The anchor stays put between calls: from anchor 2, row 5 gives 2 to 5, and row 0 next gives
    // 0 to 2.
    for (int i = qMin(row, m_anchor); i <= qMax(row, m_anchor); ++i)
        selection << i;
    setSelection(selection);
}

void FakeListModel::selectAllValid()
{
    QList<int> selection;
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i)->isValid())
            selection << i;
    setSelection(selection);
}

void FakeListModel::sortByRole(const QString &role, int order)
{
    m_lastSortRole = role;
    m_lastSortOrder = order;
    ++m_sortCount;
    emit sorted();
}

void FakeListModel::setFilteringString(const QString &text)
{
    m_filteringString = text;
    emit filteringStringChanged();
}

UiDoubles::UiDoubles(QObject *parent)
    : QObject(parent)
    , mainManager(new FakeMainManager(this))
    , loginManager(new FakeLoginManager(this))
    , profileManager(new FakeProfileManager(this))
    , translations(new FakeTranslationHandler(this))
    , soundManager(new FakeSoundManager(this))
    , worldManager(new FakeWorldManager(this))
    , soundDefaultLists(new FakeListModel(this))
    , soundLists(new FakeListModel(this))
    , sounds(new FakeListModel(this))
    , musicDefaultLists(new FakeListModel(this))
    , musicLists(new FakeListModel(this))
    , musics(new FakeListModel(this))
    , devices(new FakeListModel(this))
{
    connect(loginManager, &FakeLoginManager::autoLoginSwitched, mainManager, &FakeMainManager::setAutoLogin);
}

// setContextProperty() does not take ownership, so this object must outlive the context's use.
// Publishing a name again replaces it, which lets a test put a real model over a double.
void UiDoubles::publish(QQmlContext *context)
{
    context->setContextProperty(QStringLiteral("MainManager"), mainManager);
    context->setContextProperty(QStringLiteral("LoginManager"), loginManager);
    context->setContextProperty(QStringLiteral("ProfileManager"), profileManager);
    context->setContextProperty(QStringLiteral("tr"), translations);
    context->setContextProperty(QStringLiteral("SoundManager"), soundManager);
    context->setContextProperty(QStringLiteral("WorldManager"), worldManager);
    context->setContextProperty(QStringLiteral("SoundDefaultListModel"), soundDefaultLists);
    context->setContextProperty(QStringLiteral("SoundListModel"), soundLists);
    context->setContextProperty(QStringLiteral("SoundModel"), sounds);
    context->setContextProperty(QStringLiteral("MusicDefaultListModel"), musicDefaultLists);
    context->setContextProperty(QStringLiteral("MusicListModel"), musicLists);
    context->setContextProperty(QStringLiteral("MusicModel"), musics);
    context->setContextProperty(QStringLiteral("DeviceListModel"), devices);
    context->setContextProperty(QStringLiteral("APPLICATION_BUILD_NUMBER"), QVariant(0));
    context->setContextProperty(QStringLiteral("UiDoubles"), this);
}

void registerUiTestTypes()
{
    registerKeyboardTypes();
    qmlRegisterType<MemoryMapping>("CppClasses", 1, 0, "MemoryMapping");
    qmlRegisterType<CollisionMap>("CppClasses", 1, 0, "CollisionMap");
    qmlRegisterUncreatableType<KyDeviceObject>("CppClasses", 1, 0, "KyDeviceObject",
                                               QStringLiteral("rows come from the instrument list"));
    qmlRegisterUncreatableType<FakeRow>("UiTest", 1, 0, "FakeRow", QStringLiteral("rows come from a model"));
    qmlRegisterType<FakeListModel>("UiTest", 1, 0, "FakeListModel");
}
