/*
 * Keeps named child objects in one vector sorted by key and runs the operations of a whole tree
 * over them: binary and JSON output, JSON input, size, comparison, form parts and deep copy. These
 * walk the children in key order and hand the work to each child, so nested containers recurse.
 * Lookup and insertion use the helpers in the unnamed namespace, which rely on keys being sorted
 * and unique; addChild() and addChildren() keep them so. A child may be null, and the operations
 * differ in how they treat that.
 */
#include "KyContainer.h"

#include "KyLogging.h"

#include <QHttpMultiPart>
#include <QJsonObject>
#include <algorithm>

namespace {

// Index of the child whose key is the very string key, or -1. Keys are nearly always
// the records' static strings: in a record-sized container this scan finds them
// without comparing a character, which the binary search then only does for keys
// made elsewhere.
int sharedIndex(const QVector<KyContainer::Child> &children, const QString &key)
{
    // Above this many children the scan is skipped, so -1 means only that no shared string was
    // found; callers must still search by comparison.
    constexpr int ScanLimit = 96;
    if (children.size() > ScanLimit)
        return -1;
    const KyContainer::Child *data = children.constData();
    for (int i = 0, n = children.size(); i < n; ++i) {
        if (data[i].key.isSharedWith(key))
            return i;
    }
    return -1;
}

// Lower bound of key in the sorted children, by comparing keys.
int searchKey(const QVector<KyContainer::Child> &children, const QString &key)
{
    // For D among A, C, E the range goes from 0..3 to 2..3 to 2..2, and the result is 2, where D
    // would be inserted. A key greater than all others gives children.size(), which is not a valid
    // index.
    int lo = 0;
    int hi = children.size();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const QString &midKey = children.at(mid).key;
        // Shared string data means equal keys, and as keys are unique this index already is the
        // lower bound.
        if (midKey.isSharedWith(key))
            return mid;
        if (midKey < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// Lower bound of key in the sorted children.
int lowerBound(const QVector<KyContainer::Child> &children, const QString &key)
{
    const int shared = sharedIndex(children, key);
    return shared >= 0 ? shared : searchKey(children, key);
}

} // namespace

KyContainer::KyContainer() = default;

// With a null kept, no child qualifies for sharing and each non-null child is cloned.
KyContainer::KyContainer(const KyContainer &other)
    : KyContainer(other, nullptr)
{}

KyContainer::KyContainer(const KyContainer &other, const KyObject *kept)
    : KyObject(other)
{
    m_children.reserve(other.m_children.size());
    for (const Child &child : other.m_children) {
        // The comparison is by address. A kept child then belongs to both containers, so changing
        // it in place through one would show in the other.
        const bool keep = !child.object || child.object.data() == kept;
        m_children.append(Child{child.key, keep ? child.object : child.object->clone()});
    }
}

KyContainer &KyContainer::operator=(const KyContainer &other)
{
    if (this != &other) {
        // The clones are made before anything is replaced, then swapped in; the old children are
        // released when copy goes out of scope. Pointers fetched earlier from this container no
        // longer refer to its children afterwards.
        KyContainer copy(other);
        m_children.swap(copy.m_children);
    }
    return *this;
}

KyContainer::~KyContainer() = default;

// A subclass has to override this, or its clone would be a plain KyContainer.
QSharedPointer<KyObject> KyContainer::clone() const
{
    return QSharedPointer<KyContainer>::create(*this);
}

int KyContainer::indexOf(const QString &key) const
{
    const int shared = sharedIndex(m_children, key);
    if (shared >= 0)
        return shared;
    const int i = searchKey(m_children, key);
    // searchKey() returns a position for an absent key as well, so the key found there has to be
    // compared.
    if (i < m_children.size() && m_children.at(i).key == key)
        return i;
    return -1;
}

QByteArray KyContainer::toKyMusicBinary() const
{
    // The snapshot shares the vector's data, so it copies no children, and it keeps the loop valid
    // should a child's call lead to a change of m_children.
    const QVector<Child> snapshot = m_children;
    QByteArray result;
    for (const Child &child : snapshot) {
        if (!child.object) {
            qCWarning(LOG_CAT_KY_OBJECT) << "KyContainer::toKyMusicBinary():\n"
                                         << "element was null";
            return QByteArray();
        }
        const QByteArray bytes = child.object->toKyMusicBinary();
        // Null means failure, while an empty non-null array is a child with no bytes. The whole
        // result is given up because leaving one child out would shift the bytes of those after
        // it.
        if (bytes.isNull()) {
            qCWarning(LOG_CAT_KY_OBJECT) << "KyContainer::toKyMusicBinary():\n"
                                         << "element binary data was null";
            return QByteArray();
        }
        result.append(bytes);
    }
    return result;
}

QJsonValue KyContainer::toJson() const
{
    const QVector<Child> snapshot = m_children;
    QJsonObject object;
    for (const Child &child : snapshot) {
        if (!child.object) {
            qCWarning(LOG_CAT_KY_OBJECT) << "KyContainer::toJson():\n"
                                         << "element was null";
            return QJsonValue(QJsonValue::Undefined);
        }
        const QJsonValue value = child.object->toJson();
        // Inserting an undefined value into a QJsonObject removes the key, so without this check
        // the field would silently be missing from the output.
        if (value.isUndefined()) {
            qCWarning(LOG_CAT_KY_OBJECT) << "KyContainer::toJson():\n"
                                         << "element json value was undefined";
            return QJsonValue(QJsonValue::Undefined);
        }
        object.insert(child.key, value);
    }
    return object;
}

bool KyContainer::parseJson(const QJsonValue &value)
{
    if (!kyJsonValuePresent(value))
        return false;
    if (!value.isObject()) {
        qCCritical(LOG_CAT_KY_OBJECT) << "jsonValue is not an object:" << value;
        return false;
    }
    const QJsonObject object = value.toObject();
    const QVector<Child> snapshot = m_children;
    // A property missing from the object reaches the child as an undefined value, and the child
    // decides whether that is an error. Properties without a matching child are ignored. Parsing
    // stops at the first failure, and children parsed before it keep their new values.
    for (const Child &child : snapshot) {
        if (!child.object) {
            qCCritical(LOG_CAT_KY_OBJECT)
                << "KyObject associated to key" << child.key << "is null:" << child.object;
            return false;
        }
        const QJsonValue property = object.value(child.key);
        if (!child.object->parseJson(property)) {
            qCCritical(LOG_CAT_KY_OBJECT)
                << "KyObject associated to key" << child.key << "failed to parse json value" << property;
            return false;
        }
    }
    return true;
}

QDebug KyContainer::debugPrint(QDebug dbg) const
{
    const QVector<Child> snapshot = m_children;
    dbg.nospace() << "KyContainer(";
    bool first = true;
    for (const Child &child : snapshot) {
        if (!first)
            dbg.nospace() << ", ";
        first = false;
        dbg.nospace() << child.key << "=";
        dbg = kyDebugPrintPointer(dbg, child.object.data(), "KyObject");
        // A child's debugPrint() may end by switching automatic spacing back on, as KyBinaryData's
        // does, so it is turned off again.
        dbg.nospace();
    }
    dbg.nospace() << ")";
    dbg.space();
    return dbg;
}

int KyContainer::size() const
{
    // The answer -1 means the size is unknown, and one such child or a null child makes the total
    // unknown: sizes 4 and 2 give 6, but 4 and -1 give -1. A container without children has size
    // 0.
    int total = 0;
    for (const Child &child : m_children) {
        if (!child.object)
            return -1;
        const int childSize = child.object->size();
        if (childSize == -1)
            return -1;
        total += childSize;
    }
    return total;
}

bool KyContainer::equals(const KyObject &other) const
{
    // The static_cast below is valid only for another KyContainer, so the base comparison has to
    // come first.
    if (!KyObject::equals(other))
        return false;
    const auto &otherChildren = static_cast<const KyContainer &>(other).m_children;
    if (otherChildren.size() != m_children.size())
        return false;
    // Both vectors are sorted by key, so equal containers match index by index. A null child
    // equals only another null child.
    for (int i = 0; i < m_children.size(); ++i) {
        const Child &mine = m_children.at(i);
        const Child &theirs = otherChildren.at(i);
        if (mine.key != theirs.key)
            return false;
        if (!mine.object || !theirs.object) {
            if (mine.object || theirs.object)
                return false;
            continue;
        }
        // Spares a deep comparison when both containers share the child, as copies made with a
        // kept child do.
        if (mine.object == theirs.object)
            continue;
        if (*mine.object != *theirs.object)
            return false;
    }
    return true;
}

QHttpMultiPart *KyContainer::toHttpMultiPart(const QByteArray &boundary) const
{
    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    multiPart->setBoundary(boundary);
    const QVector<Child> snapshot = m_children;
    const QHttpPart empty;
    for (const Child &child : snapshot) {
        // Null children are skipped here, whereas toKyMusicBinary() and toJson() fail on them. A
        // child that returns a default-constructed part is left out as well.
        if (!child.object)
            continue;
        const QHttpPart part = child.object->toHttpPart(child.key);
        if (!(part == empty))
            multiPart->append(part);
    }
    return multiPart;
}

// Null is returned both for an absent key and for a key whose child is null; use indexOf() or
// keys() to tell them apart.
KyObjectPtr KyContainer::getChild(const QString &key)
{
    const int i = indexOf(key);
    return i < 0 ? KyObjectPtr() : m_children.at(i).object;
}

KyObjectConstPtr KyContainer::getChild(const QString &key) const
{
    const int i = indexOf(key);
    return i < 0 ? KyObjectConstPtr() : KyObjectConstPtr(m_children.at(i).object);
}

// Inserts at the lower bound to keep the vector sorted: b added to a and c goes to index 1. An
// existing key keeps its place and only its object is replaced, so keys stay unique. When full,
// capacity goes from 0 to 8, then to twice the current size.
void KyContainer::addChild(const QString &key, const KyObjectPtr &child)
{
    const int i = lowerBound(m_children, key);
    if (i < m_children.size() && m_children.at(i).key == key) {
        m_children[i].object = child;
        return;
    }
    // Records add their children one by one in their constructor: grow in one step
    // to a typical record's size rather than through a chain of reallocations.
    if (m_children.size() == m_children.capacity())
        m_children.reserve(m_children.isEmpty() ? 8 : 2 * m_children.size());
    m_children.insert(i, Child{key, child});
}

// The object must not already belong to a smart pointer, because the KyObjectPtr made here deletes
// it once its last reference is gone.
void KyContainer::addChild(const QString &key, KyObject *child)
{
    addChild(key, KyObjectPtr(child));
}

void KyContainer::addChildren(QVector<Child> children)
{
    // The vector can be taken whole only if this container is empty and each key is strictly less
    // than the next. The keys a, c, b fail at the last pair and are added one by one instead.
    // Equal neighbours fail too, and addChild() then lets the later child win.
    bool ascending = m_children.isEmpty();
    for (int i = 1; ascending && i < children.size(); ++i)
        ascending = children.at(i - 1).key < children.at(i).key;
    if (ascending) {
        m_children.swap(children);
        return;
    }
    for (const Child &child : qAsConst(children))
        addChild(child.key, child.object);
}

QStringList KyContainer::keys() const
{
    QStringList result;
    result.reserve(m_children.size());
    for (const Child &child : m_children)
        result.append(child.key);
    return result;
}

KyObjectPtr KyContainer::operator[](const QString &key)
{
    const int i = indexOf(key);
    // Only an absent key is logged; a null child under an existing key is returned without a
    // warning.
    if (i < 0) {
        qCWarning(LOG_CAT_KY_OBJECT) << "KyContainer::operator[]:\n"
                                     << key << "was not contained\n"
                                     << "default constructed value returned";
        return KyObjectPtr();
    }
    // Through getChild: a record may answer for a key itself (a shared child made its own).
    return getChild(key);
}

KY_DEFINE_DEBUG_OPERATORS(KyContainer)
