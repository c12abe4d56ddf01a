/*
 * Filters and sorts a source model for the views and translates the selection between shown rows
 * and source rows. Filtering checks a row against the chosen list and the search text. Sorting
 * goes through lessThan, which keeps a collation key per source row and, once a sort grows long,
 * turns the keys into integer ranks. Signals of the source keep these caches in step with its
 * rows, so they must be connected before the base class starts sorting. The selection itself stays
 * in the list model: gestures map their rows, change it there and tell the views once.
 */
#include "KyProxyModel.h"

#include "KyAbstractListModel_NoTemplate.h"
#include "KyAbstractModelObject_NoTemplate.h"
#include "KyLogging.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {
// The source model must give the row's object as a QObject pointer under this role; objectOf and
// getDataForQml depend on it.
constexpr int kObjectRole = Qt::UserRole + 1;

// The "C" locale's collation has no numeric mode ("Track 10" would sort before "Track 2"):
// such systems sort as English does.
QLocale collationLocale()
{
    const QLocale system = QLocale::system();
    return system.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : system;
}

// Qt's case-insensitive search folds each character through the Unicode tables. Names and
// searches are mostly ASCII, where folding is one comparison: such a text is searched here.
// Any other character leaves the search to Qt, as some fold to ASCII letters (the Kelvin sign
// to "k"). asciiNeedle: the needle in lower case when it is all ASCII, else empty.
bool containsIgnoringCase(const QString &text, const QString &needle, const QByteArray &asciiNeedle)
{
    // Covers an empty needle as well, which Qt finds in any text; the loop below needs at least
    // one character to compare.
    if (asciiNeedle.isEmpty()) {
        return text.contains(needle, Qt::CaseInsensitive);
    }
    const auto lower = [](ushort c) { return c >= 'A' && c <= 'Z' ? ushort(c + ('a' - 'A')) : c; };
    const QChar *chars = text.constData();
    const int size = text.size();
    const int needleSize = asciiNeedle.size();
    for (int i = 0; i < size; ++i) {
        const ushort c = chars[i].unicode();
        // Must come before the length test. With "ok" sought in "O" plus the Kelvin sign, the
        // match at 0 fails on the sign, and 1 is too near the end to start a match; this test
        // still hands the text to Qt, which folds the sign to "k".
        if (c > 0x7f) {
            return text.contains(needle, Qt::CaseInsensitive);
        }
        // In a text of 5 characters a needle of 3 can start at 0, 1 or 2. Later positions are
        // still visited, for the test above.
        if (i + needleSize > size || lower(c) != uchar(asciiNeedle.at(0))) {
            continue;
        }
        int j = 1;
        while (j < needleSize && lower(chars[i + j].unicode()) == uchar(asciiNeedle.at(j))) {
            ++j;
        }
        if (j == needleSize) {
            return true;
        }
    }
    return false;
}

// Null for an invalid index, for a row without an object and for an object of another class.
KyAbstractModelObject_NoTemplate *objectOf(const QModelIndex &index)
{
    return qobject_cast<KyAbstractModelObject_NoTemplate *>(index.data(kObjectRole).value<QObject *>());
}
} // namespace

KyProxyModel::KyProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_collator(collationLocale())
{
    // Set before the first key is made: keys from a collator with other settings don't compare
    // with one another.
    m_collator.setNumericMode(true);
    connect(this, &QAbstractItemModel::rowsInserted, this, &KyProxyModel::rowsChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &KyProxyModel::rowsChanged);
    // The selection lives in source rows and is told in shown rows, with the rows' objects. The
    // source selects the rows it inserts before this proxy has mapped them, a re-sort moves
    // selected rows, and new data may replace a selected row's object, all without a selection
    // change: the views are told again once the mapping holds.
    connect(this, &QAbstractItemModel::rowsInserted, this, &KyProxyModel::tellMovedSelection);
    connect(this, &QAbstractItemModel::rowsMoved, this, &KyProxyModel::tellMovedSelection);
    connect(this, &QAbstractItemModel::layoutChanged, this, [this] {
        // sortByRole and the filter setters emit selectionChanged themselves when they are done;
        // without the flag the views would be told twice.
        if (!m_tellingLayoutItself) {
            tellMovedSelection();
        }
    });
    connect(this, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
                    // One selected row in the range is enough: the signal carries no rows, so the
                    // loop ends at the first.
                    if (isSelected(row)) {
                        emit selectionChanged();
                        return;
                    }
                }
            });
    connect(this, &QAbstractItemModel::modelReset, this, &KyProxyModel::rowsChanged);
}

void KyProxyModel::setSourceModel(QAbstractItemModel *sourceModel)
{
    // The old source must stop first: its row signals would go on editing sort keys that now
    // belong to the new one.
    for (const QMetaObject::Connection &connection : qAsConst(m_sourceConnections)) {
        disconnect(connection);
    }
    m_sourceConnections.clear();
    dropSortKeys();
    // Null for a model of another class. Filtering and sorting then go through roles and variants,
    // and there is no selection.
    m_listModel = qobject_cast<KyAbstractListModel_NoTemplate *>(sourceModel);
    if (auto *model = m_listModel.data()) {
        m_sourceConnections << connect(model, &KyAbstractListModel_NoTemplate::selectionChanged, this,
                                       [this] {
                                           // changeSelection emits once after the whole change, so
                                           // the model's own signals are held back meanwhile.
                                           if (!m_changingSelection) {
                                               emit selectionChanged();
                                           }
                                       });
        m_sourceConnections << connect(model, &KyAbstractListModel_NoTemplate::contentReadChanged, this,
                                       [this] {
                                           // filterAcceptsRow hides the rows while the content is
                                           // unread, so this change decides on the whole list
                                           // again.
                                           refilter();
                                           emit contentReadChanged();
                                       });
    }
    // Connected before the base class connects: the keys are right when it sorts.
    followSourceRows(sourceModel);
    QSortFilterProxyModel::setSourceModel(sourceModel);
    emit contentReadChanged();
}

// No source, or one of another class, has no reading phase and counts as read.
bool KyProxyModel::contentRead() const
{
    return !m_listModel || m_listModel->contentRead();
}

// Keeps m_sortKeys lined up with the source, one entry per top row, or drops it when a signal
// doesn't fit what is cached. Handlers run in the order they are connected here.
void KyProxyModel::followSourceRows(QAbstractItemModel *model)
{
    if (!model) {
        return;
    }
    // Changed and inserted rows are filtered on their own, before a full pass would start.
    m_sourceConnections << connect(model, &QAbstractItemModel::dataChanged, this,
                                   [this] { readFilteringList(); });
    m_sourceConnections << connect(model, &QAbstractItemModel::rowsInserted, this,
                                   [this] { readFilteringList(); });
    m_sourceConnections << connect(model, &QAbstractItemModel::dataChanged, this,
                                   [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                                       // The cache may be shorter than the model, as it is empty
                                       // until the first sort. A change of row 40 then gives -1 as
                                       // the last row, and the loop does nothing.
                                       const int last = qMin(bottomRight.row(), int(m_sortKeys.size()) - 1);
                                       for (int row = qMax(0, topLeft.row()); row <= last; ++row) {
                                           uncheckSortKey(size_t(row));
                                       }
                                   });
    m_sourceConnections << connect(model, &QAbstractItemModel::rowsInserted, this,
                                   [this](const QModelIndex &parent, int first, int last) {
                                       const int count = last - first + 1;
                                       // The signal comes after the insertion, so kept keys plus
                                       // new rows must equal the row count. With 10 keys, two rows
                                       // inserted at 3 and 12 rows now, two unset keys go in at 3.
                                       // Any other sum means the cache was out of step, and it is
                                       // dropped.
                                       if (parent.isValid() || first > int(m_sortKeys.size()) ||
                                           int(m_sortKeys.size()) + count != sourceModel()->rowCount()) {
                                           dropSortKeys();
                                           return;
                                       }
                                       m_sortKeys.insert(m_sortKeys.begin() + first, size_t(count),
                                                         SortKey());
                                       // The place of the new rows among the others is unknown
                                       // until their keys are read.
                                       dropRanks();
                                   });
    m_sourceConnections << connect(model, &QAbstractItemModel::rowsRemoved, this,
                                   [this](const QModelIndex &parent, int first, int last) {
                                       if (parent.isValid() || last >= int(m_sortKeys.size())) {
                                           dropSortKeys();
                                           return;
                                       }
                                       m_sortKeys.erase(m_sortKeys.begin() + first,
                                                        m_sortKeys.begin() + last + 1);
                                       // The rows left keep their order.
                                       if (m_ranked) {
                                           // m_ranks has an entry per key just while m_ranked is
                                           // set; otherwise it may be stale or empty, and erasing
                                           // could run past its end. Ranks 0, 1, 2 without the
                                           // middle one become 0, 2, and the gap is harmless as
                                           // ranks are only compared.
                                           m_ranks.erase(m_ranks.begin() + first, m_ranks.begin() + last + 1);
                                       }
                                   });
    // A reloaded library mostly holds the same names in the same places: their keys are kept
    // and checked against the new texts.
    m_sourceConnections << connect(model, &QAbstractItemModel::modelReset, this,
                                   [this] { uncheckSortKeys(); });
    // Keys are not moved along with their rows: each is compared with the text now at its place
    // and rebuilt if that differs.
    m_sourceConnections << connect(model, &QAbstractItemModel::rowsMoved, this,
                                   [this] { uncheckSortKeys(); });
    m_sourceConnections << connect(model, &QAbstractItemModel::layoutChanged, this,
                                   [this] { uncheckSortKeys(); });
}

KyAbstractListModel_NoTemplate *KyProxyModel::listModel() const
{
    return m_listModel;
}

// A list model hands out the object directly, without a variant, and has no child rows. Other
// sources are asked through the object role. Null when the row has no object.
const KyAbstractModelObject_NoTemplate *KyProxyModel::sourceObject(int sourceRow,
                                                                   const QModelIndex &sourceParent) const
{
    if (m_listModel) {
        return sourceParent.isValid() ? nullptr : m_listModel->rowObject(sourceRow);
    }
    return objectOf(sourceModel()->index(sourceRow, 0, sourceParent));
}

void KyProxyModel::tellMovedSelection()
{
    const KyAbstractListModel_NoTemplate *model = listModel();
    if (model && !model->selection().isEmpty()) {
        emit selectionChanged();
    }
}

void KyProxyModel::uncheckSortKeys() const
{
    for (size_t row = 0; row < m_sortKeys.size(); ++row) {
        uncheckSortKey(row);
    }
}

// Marks the key for a fresh look without throwing it away; sortKeyOf then compares it with the
// current value.
void KyProxyModel::uncheckSortKey(size_t row) const
{
    m_sortKeys[row].checked = false;
    if (m_ranked && m_ranks[row] >= 0) {
        // A suspended rank is stored as its complement: 5 becomes -6 and 0 becomes -1, which a
        // minus sign could not mark. The same operation brings it back, so the test above must
        // keep a second call from restoring it early.
        m_ranks[row] = ~m_ranks[row];
    }
}

// Leaves the contents of m_ranks in place, so readers must test m_ranked first. Lifting the
// refusal lets changed rows be tried for ranking again.
void KyProxyModel::dropRanks() const
{
    m_ranked = false;
    m_rankingRefused = false;
    m_unrankedComparisons = 0;
}

// Gives each source row an integer place, so later comparisons cost one integer test. Returns
// false, leaving the rows unranked, when the keys have no common order. From the index it takes
// just the column.
bool KyProxyModel::rankRows(const QModelIndex &like) const
{
    const size_t rows = m_sortKeys.size();
    SortKey::Kind kind = SortKey::Unset;
    for (size_t row = 0; row < rows; ++row) {
        // May itself call dropRanks when a value has changed, which is why the ranks are written
        // and declared valid after this loop.
        const SortKey &key = sortKeyOf(sourceModel()->index(int(row), like.column()));
        if (row == 0) {
            kind = key.kind;
        }
        // Numbers beside texts compare through variants, and a NaN has no place.
        if (key.kind != kind || (kind != SortKey::Number && kind != SortKey::Text) ||
            (kind == SortKey::Number && std::isnan(key.number))) {
            // Remembered until the next dropRanks; otherwise a mixed column would be walked again
            // at each further comparison.
            m_rankingRefused = true;
            return false;
        }
    }
    const auto less = [this, kind](int a, int b) {
        const SortKey &left = m_sortKeys[size_t(a)];
        const SortKey &right = m_sortKeys[size_t(b)];
        return kind == SortKey::Number ? left.number < right.number : left.text->compare(*right.text) < 0;
    };
    std::vector<int> order(rows);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), less);
    m_ranks.resize(rows);
    int rank = 0;
    for (size_t i = 0; i < rows; ++i) {
        // Rows with equal keys share a rank, so that neither sorts before the other. The names b,
        // a, b are ordered as rows 1, 0, 2 and get the ranks 1, 0, 1.
        if (i > 0 && less(order[i - 1], order[i])) {
            ++rank;
        }
        m_ranks[size_t(order[i])] = rank;
    }
    m_ranked = true;
    return true;
}

// Copies what the filter needs from the list, so that filtering a row doesn't ask the list again.
// The name matters for custom lists alone. It must run before rows are filtered, or they are
// judged by the previous list or name.
void KyProxyModel::readFilteringList() const
{
    m_passList.type = m_filteringList ? m_filteringList->getType() : KyList::None;
    m_passList.name =
        m_filteringList && m_passList.type == KyList::Custom ? m_filteringList->getName() : QString();
}

void KyProxyModel::refilter()
{
    // Qt's own refilter hides and shows each run of rows on its own and rebuilds its whole row
    // map after each run: a search that leaves matches scattered through a large library made
    // it quadratic. Dropping the map filters and sorts every row once, told as a layout change.
    readFilteringList();
    m_tellingLayoutItself = true;
    invalidate();
    m_tellingLayoutItself = false;
    // A layout change reaches none of the insert, remove and reset handlers, so the new set of
    // rows is announced by hand.
    emit rowsChanged();
}

void KyProxyModel::setFilteringList(const KyListConstPtr &list)
{
    qCDebug(LOG_CAT_LIBRARY) << (list ? list->getName() : QString());
    m_filteringList = list;
    // Done even for the list already set, whose name or type may have changed since.
    refilter();
    emit selectionChanged();
}

void KyProxyModel::setFilteringString(QString filteringString)
{
    qCDebug(LOG_CAT_LIBRARY) << filteringString;
    if (m_filteringString != filteringString) {
        m_filteringString = filteringString;
        m_asciiSearch.clear();
        for (const QChar c : qAsConst(m_filteringString)) {
            // "Rock 2" becomes "rock 2". A single character beyond ASCII empties the result, and
            // containsIgnoringCase then leaves the search to Qt.
            if (c.unicode() > 0x7f) {
                m_asciiSearch.clear();
                break;
            }
            m_asciiSearch += char(c.toLower().unicode());
        }
        refilter();
    }
    // Sent for an unchanged string too; just the filtering pass is spared.
    emit selectionChanged();
}

bool KyProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    // A whole pass (after a reset, a layout change or an invalidation) starts at the first row.
    if (sourceRow == 0) {
        readFilteringList();
    }
    if (!QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent)) {
        return false;
    }
    // Rows stay hidden until the content is read; contentReadChanged then brings them through here
    // again.
    if (m_listModel && !m_listModel->contentRead()) {
        return false;
    }
    const KyAbstractModelObject_NoTemplate *object = sourceObject(sourceRow, sourceParent);
    if (!object) {
        return false;
    }
    // Without a list, rows are not narrowed by list at all. A custom list keeps the rows that
    // carry its name, the types named below keep whatever the source holds, and any other type
    // hides everything.
    if (m_filteringList) {
        switch (m_passList.type) {
        case KyList::Custom:
            if (!object->displayData().lists().contains(m_passList.name)) {
                return false;
            }
            break;
        case KyList::All:
        case KyList::Official:
        case KyList::Device:
        case KyList::Shared:
        case KyList::Games:
        case KyList::Official2:
            break;
        default:
            return false;
        }
    }
    return m_filteringString.isEmpty() ||
           containsIgnoringCase(object->displayData().displayString(), m_filteringString, m_asciiSearch);
}

// Returns the key of a row, reading the value again if the key is unset or unchecked. The row must
// lie within m_sortKeys, and the reference holds until that vector changes its size.
const KyProxyModel::SortKey &KyProxyModel::sortKeyOf(const QModelIndex &sourceIndex) const
{
    const size_t row = size_t(sourceIndex.row());
    SortKey &key = m_sortKeys[row];
    if (key.kind != SortKey::Unset && key.checked) {
        return key;
    }
    key.checked = true;
    const KyAbstractModelObject_NoTemplate *object =
        m_listModel && sortRole() == Qt::DisplayRole && !sourceIndex.parent().isValid()
            ? m_listModel->rowObject(sourceIndex.row())
            : nullptr;
    // The name column is read without a variant.
    const bool changed = object ? setTextKey(key, object->displayData().displayString())
                                : setValueKey(key, sourceIndex.data(sortRole()));
    // A changed value may belong elsewhere, so the ranking goes. An unchanged one gets its
    // suspended rank back, -6 turning into 5 again: a reload with the same texts needs no new
    // ranking.
    if (changed) {
        dropRanks();
    } else if (m_ranked && m_ranks[row] < 0) {
        m_ranks[row] = ~m_ranks[row];
    }
    return key;
}

// Returns whether the key differs from the one held before. Numeric types meet as doubles, so a
// column may mix them; a bool sorts as 0 or 1.
bool KyProxyModel::setValueKey(SortKey &key, const QVariant &value) const
{
    switch (value.userType()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // A NaN differs from itself: it counts as changed every time, and is never ranked.
        const bool changed = key.kind != SortKey::Number || !(key.number == number);
        key.kind = SortKey::Number;
        key.number = number;
        return changed;
    }
    default:
        if (value.canConvert<QString>()) {
            return setTextKey(key, value.toString());
        }
        // Other holds no value. Such rows are not ranked and are compared by their variants, so a
        // change from one to another needs no notice.
        const bool changed = key.kind != SortKey::Other;
        key.kind = SortKey::Other;
        return changed;
    }
}

bool KyProxyModel::setTextKey(SortKey &key, const QString &text) const
{
    // The text is kept beside its key because building a collation key costs far more than
    // comparing two strings.
    if (key.kind == SortKey::Text && key.source == text) {
        return false;
    }
    key.kind = SortKey::Text;
    key.source = text;
    // Kind Text promises that this is filled: the comparisons dereference it without a test.
    key.text = m_collator.sortKey(text);
    return true;
}

bool KyProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    // The comparison a sort makes tens of thousands of times: two ranked rows of a list model,
    // whose row changes all come with their signals.
    if (m_ranked && m_listModel && m_sortKeysRole == sortRole()) {
        const size_t leftRow = size_t(left.row());
        const size_t rightRow = size_t(right.row());
        // A suspended rank is negative and fails here; the longer path below then reads that row
        // again.
        if (leftRow < m_ranks.size() && rightRow < m_ranks.size() && m_ranks[leftRow] >= 0 &&
            m_ranks[rightRow] >= 0) {
            return m_ranks[leftRow] < m_ranks[rightRow];
        }
    }
    const int rows = sourceModel()->rowCount();
    // Keys made for another role say nothing about this one, so they are replaced, not just
    // unchecked.
    if (m_sortKeysRole != sortRole()) {
        m_sortKeys.assign(size_t(rows), SortKey());
        m_sortKeysRole = sortRole();
        dropRanks();
    } else if (int(m_sortKeys.size()) != rows) {
        // Rows changed without telling which: every kept key is checked again.
        dropRanks();
        // The ranks must be dropped before this: uncheckSortKey looks into m_ranks while m_ranked
        // is set, and the resized keys may outnumber the ranks.
        m_sortKeys.resize(size_t(rows));
        uncheckSortKeys();
    }
    // A list model's rows have no parent: asking costs a virtual call per comparison.
    const bool topRows = m_listModel || (!left.parent().isValid() && !right.parent().isValid());
    if (topRows && left.row() < rows && right.row() < rows) {
        const size_t leftRow = size_t(left.row());
        const size_t rightRow = size_t(right.row());
        if (m_ranked && m_ranks[leftRow] >= 0 && m_ranks[rightRow] >= 0) {
            return m_ranks[leftRow] < m_ranks[rightRow];
        }
        // Both references stay valid through rankRows, which rewrites entries but doesn't resize
        // the keys.
        const SortKey &a = sortKeyOf(left);
        const SortKey &b = sortKeyOf(right);
        // Ranking pays off in a long sort, not for placing a single row. With 10000 rows a full
        // sort takes over 100000 comparisons, and the ranking starts at number 10001.
        if (!m_ranked && !m_rankingRefused && ++m_unrankedComparisons > rows) {
            rankRows(left);
        }
        // Reading both keys has either restored their ranks or dropped the ranking, so if it still
        // stands, neither rank is negative.
        if (m_ranked) {
            return m_ranks[leftRow] < m_ranks[rightRow];
        }
        if (a.kind == SortKey::Number && b.kind == SortKey::Number) {
            return a.number < b.number;
        }
        if (a.kind == SortKey::Text && b.kind == SortKey::Text) {
            return a.text->compare(*b.text) < 0;
        }
    }
    // Reached by child rows, rows beyond the cache and keys of unlike kinds. The number 5 beside
    // "Intro" is compared as the text "5"; what has no text form is left to Qt.
    const QVariant a = left.data(sortRole());
    const QVariant b = right.data(sortRole());
    if (a.canConvert<QString>() && b.canConvert<QString>()) {
        return m_collator.compare(a.toString(), b.toString()) < 0;
    }
    return QSortFilterProxyModel::lessThan(left, right);
}

void KyProxyModel::sortByRole(QString roleStr, Qt::SortOrder order)
{
    // A role name the model doesn't know sorts by the display text.
    int role = Qt::DisplayRole;
    const QByteArray name = roleStr.toUtf8();
    const QHash<int, QByteArray> names = roleNames();
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        if (it.value() == name) {
            role = it.key();
            break;
        }
    }
    // An asked-for sort reads every value afresh, translated texts included.
    uncheckSortKeys();
    setSortRole(role);
    m_tellingLayoutItself = true;
    sort(0, order);
    m_tellingLayoutItself = false;
    emit selectionChanged();
}

// Gives -1 for a row the proxy doesn't show; the gestures below rely on that.
int KyProxyModel::mapRowToSource(int row) const
{
    const QModelIndex source = mapToSource(index(row, 0));
    return source.isValid() ? source.row() : -1;
}

// Gives -1 for a source row that the filter hides, and when there is no source.
int KyProxyModel::mapRowFromSource(int row) const
{
    if (!sourceModel()) {
        return -1;
    }
    const QModelIndex proxy = mapFromSource(sourceModel()->index(row, 0));
    return proxy.isValid() ? proxy.row() : -1;
}

QVariant KyProxyModel::getDataForQml(int row) const
{
    const QModelIndex proxy = index(row, 0);
    return proxy.isValid() ? proxy.data(kObjectRole) : QVariant();
}

bool KyProxyModel::isSelected(int row) const
{
    const KyAbstractListModel_NoTemplate *model = listModel();
    if (!model) {
        return false;
    }
    const int sourceRow = mapRowToSource(row);
    return sourceRow >= 0 && model->isSelected(sourceRow);
}

// Selected rows hidden by the filter are left out, while selectionSize counts them: with 3
// selected and one hidden, this returns 2 rows and the size is 3.
QList<int> KyProxyModel::selection() const
{
    QList<int> rows;
    if (const KyAbstractListModel_NoTemplate *model = listModel()) {
        const QList<int> selected = model->selection();
        rows.reserve(selected.size());
        for (int sourceRow : selected) {
            const int row = mapRowFromSource(sourceRow);
            if (row >= 0) {
                rows << row;
            }
        }
    }
    return rows;
}

QVariantList KyProxyModel::selectedItems() const
{
    const QList<int> rows = selection();
    QVariantList items;
    items.reserve(rows.size());
    for (int row : rows) {
        if (KyAbstractModelObject_NoTemplate *object = objectOf(index(row, 0))) {
            items << QVariant::fromValue(object);
        }
    }
    return items;
}

int KyProxyModel::selectionSize() const
{
    const KyAbstractListModel_NoTemplate *model = listModel();
    return model ? model->selection().size() : 0;
}

QObject *KyProxyModel::selectedItemAt(int index) const
{
    const KyAbstractListModel_NoTemplate *model = listModel();
    if (!model || index < 0 || index >= model->selection().size()) {
        return nullptr;
    }
    // The index counts through the model's own selection, hidden rows included, so a valid index
    // can still give null.
    const int row = mapRowFromSource(model->selection().at(index));
    return row >= 0 ? objectOf(this->index(row, 0)) : nullptr;
}

// Runs one change on the list model with its signals held back, then emits once, even without a
// model. Calls must not be nested: the inner one would clear the flag while the outer is still
// changing.
template<class Change>
void KyProxyModel::changeSelection(Change change)
{
    if (KyAbstractListModel_NoTemplate *model = listModel()) {
        m_changingSelection = true;
        change(model);
        m_changingSelection = false;
    }
    emit selectionChanged();
}

// Takes the ends in either order and cuts them to the shown rows: from 7 to 3 gives the source
// rows behind 3 to 7, in shown order. Rows the filter hides are not among them.
QList<int> KyProxyModel::sourceRowsBetween(int from, int to) const
{
    QList<int> rows;
    const int first = qMax(0, qMin(from, to));
    const int last = qMin(rowCount() - 1, qMax(from, to));
    rows.reserve(qMax(0, last - first + 1));
    for (int row = first; row <= last; ++row) {
        const int sourceRow = mapRowToSource(row);
        if (sourceRow >= 0) {
            rows << sourceRow;
        }
    }
    return rows;
}

// A row the proxy does not show stands for no item: the gestures leave it out of the selection.
void KyProxyModel::select(int row)
{
    const int sourceRow = mapRowToSource(row);
    // The anchor is a shown row, not a source row: the fixed end of the next continuous selection,
    // with -1 for none.
    m_anchorRow = sourceRow >= 0 ? row : -1;
    changeSelection([sourceRow](KyAbstractListModel_NoTemplate *model) {
        if (sourceRow >= 0) {
            model->select(sourceRow);
        } else {
            model->clearSelection();
        }
    });
}

void KyProxyModel::addToSelection(int row)
{
    const int sourceRow = mapRowToSource(row);
    changeSelection([this, sourceRow, row](KyAbstractListModel_NoTemplate *model) {
        if (sourceRow >= 0) {
            model->addToSelection(sourceRow);
        }
        // A lone selected row can start a range. With more there is no single start, so the next
        // continuous selection begins afresh.
        m_anchorRow = model->selection().size() == 1 ? row : -1;
    });
}

void KyProxyModel::removeFromSelection(int row)
{
    const int sourceRow = mapRowToSource(row);
    m_anchorRow = -1;
    changeSelection([sourceRow](KyAbstractListModel_NoTemplate *model) {
        if (sourceRow >= 0) {
            model->removeFromSelection(sourceRow);
        }
    });
}

void KyProxyModel::selectContinuous(int row)
{
    // Without an anchor the row is selected alone and becomes the anchor.
    if (m_anchorRow == -1) {
        select(row);
        return;
    }
    if (row == m_anchorRow) {
        return;
    }
    changeSelection([this, row](KyAbstractListModel_NoTemplate *model) {
        // Replaces the selection and keeps the anchor, so a range can be redrawn: with anchor 2,
        // row 5 selects 2 to 5, and row 1 after that selects 1 to 2.
        model->setSelection(sourceRowsBetween(m_anchorRow, row));
    });
}

// Like selectContinuous, but the range runs through source rows: if the ends map to 10 and 14,
// rows 10 to 14 are selected, even those hidden or shown elsewhere.
void KyProxyModel::selectContinuousNoProxy(int row)
{
    if (m_anchorRow == -1) {
        select(row);
        return;
    }
    if (row == m_anchorRow) {
        return;
    }
    const int from = mapRowToSource(m_anchorRow);
    const int to = mapRowToSource(row);
    // The anchor row is no longer shown, so the given row starts a new selection.
    if (from < 0) {
        select(row);
        return;
    }
    // The far end stands for no item: selection and anchor stay as they are.
    if (to < 0) {
        return;
    }
    changeSelection([from, to](KyAbstractListModel_NoTemplate *model) {
        QList<int> rows;
        rows.reserve(qAbs(to - from) + 1);
        for (int r = qMin(from, to); r <= qMax(from, to); ++r) {
            rows << r;
        }
        model->setSelection(rows);
    });
}

// Replaces the selection with the shown rows whose object is valid. Rows hidden by the filter are
// not included, and if no row qualifies the selection becomes empty.
void KyProxyModel::selectAllValid()
{
    changeSelection([this](KyAbstractListModel_NoTemplate *model) {
        QList<int> rows;
        const int count = rowCount();
        rows.reserve(count);
        for (int row = 0; row < count; ++row) {
            const int sourceRow = mapRowToSource(row);
            const KyAbstractModelObject_NoTemplate *object = sourceObject(sourceRow, QModelIndex());
            if (object && object->isValid()) {
                rows << sourceRow;
            }
        }
        model->setSelection(rows);
    });
}
