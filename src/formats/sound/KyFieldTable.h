#pragma once

#include <QByteArray>
#include <QString>

class KyContainer;

// One row of a record's field table: which child, where it sits in the
// instrument structure and which values it may hold. The same table builds the
// record, reads the structure and writes it back, so the three can never
// disagree on an offset or a range.
struct KyField
{
    enum Kind {
        Numeric,      // KyNumeric of `width` bytes, little-endian
        Flag,         // KyBoolean, one byte, true exactly when the byte is 1
        FlagInverted, // KyBoolean, one byte, true exactly when the byte is 0
        Text,         // KyString of at most `max` characters, Latin-1 over `width` bytes
        Enum,         // numeric field held by a KyEnum (built by the record itself)
        Child,        // a child record built by the record itself; not in the structure
    };

    const QString *key;
    int offset; // -1 when the field has no place in the structure
    int width;
    bool isSigned;
    int def;
    int min;
    int max;
    Kind kind;
};

// Helpers over field tables and over the children of a record. Getters follow the
// record convention: a fallback when the child is missing.
namespace KyFields {

// Adds a child for each Numeric, Flag and Text row. `ownChildren`: how many more the record adds
// itself, for room in one step.
void addChildren(KyContainer &record, const KyField *table, int count, int ownChildren = 0);

// Reads every field that has an offset; returns false when at least one value was
// corrected by its child's check. `data` must hold the whole structure.
bool read(KyContainer &record, const KyField *table, int count, const quint8 *data);

// Writes every field that has an offset into `out` (already zero-filled); false as
// soon as a child is missing or a text is null.
bool write(const KyContainer &record, const KyField *table, int count, quint8 *out);

quint32 getLE(const quint8 *data, int width);
void putLE(quint8 *out, int width, quint32 value);
qint32 getSignedLE(const quint8 *data, int width);

// Latin-1 text of a fixed field, cut or zero-padded to `width` bytes.
void putText(quint8 *out, int width, const QString &text);

int getNumeric(const KyContainer &record, const QString &key, int fallback = -1);
bool setNumeric(KyContainer &record, const QString &key, int value);
bool getFlag(const KyContainer &record, const QString &key);
bool setFlag(KyContainer &record, const QString &key, bool value);
QString getText(const KyContainer &record, const QString &key);
bool setText(KyContainer &record, const QString &key, const QString &value);

} // namespace KyFields

// Accessor boilerplate shared by the records: key constant, getter and setter.
#define KY_NUMERIC_ACCESSOR(Name)                                                                            \
    static const QString Key##Name;                                                                          \
    int get##Name() const;                                                                                   \
    bool set##Name(const int &value);

#define KY_FLAG_ACCESSOR(Name)                                                                               \
    static const QString Key##Name;                                                                          \
    bool get##Name() const;                                                                                  \
    bool set##Name(const bool &value);

#define KY_TEXT_ACCESSOR(Name)                                                                               \
    static const QString Key##Name;                                                                          \
    QString get##Name() const;                                                                               \
    bool set##Name(const QString &value);

#define KY_NUMERIC_ACCESSOR_IMPL(Class, Name)                                                                \
    const QString Class::Key##Name = QStringLiteral(#Name);                                                  \
    int Class::get##Name() const                                                                             \
    {                                                                                                        \
        return KyFields::getNumeric(*this, Key##Name);                                                       \
    }                                                                                                        \
    bool Class::set##Name(const int &value)                                                                  \
    {                                                                                                        \
        return KyFields::setNumeric(*this, Key##Name, value);                                                \
    }

#define KY_FLAG_ACCESSOR_IMPL(Class, Name)                                                                   \
    const QString Class::Key##Name = QStringLiteral(#Name);                                                  \
    bool Class::get##Name() const                                                                            \
    {                                                                                                        \
        return KyFields::getFlag(*this, Key##Name);                                                          \
    }                                                                                                        \
    bool Class::set##Name(const bool &value)                                                                 \
    {                                                                                                        \
        return KyFields::setFlag(*this, Key##Name, value);                                                   \
    }

#define KY_TEXT_ACCESSOR_IMPL(Class, Name)                                                                   \
    const QString Class::Key##Name = QStringLiteral(#Name);                                                  \
    QString Class::get##Name() const                                                                         \
    {                                                                                                        \
        return KyFields::getText(*this, Key##Name);                                                          \
    }                                                                                                        \
    bool Class::set##Name(const QString &value)                                                              \
    {                                                                                                        \
        return KyFields::setText(*this, Key##Name, value);                                                   \
    }

// A field a record offers as its own but keeps in the child record that `Owner()` returns:
// read as `Fallback`, and refused, while that child is missing.
#define KY_FORWARDED_FIELD_IMPL(Class, Owner, Type, Name, Fallback)                                          \
    Type Class::get##Name() const                                                                            \
    {                                                                                                        \
        const auto owner = Owner();                                                                          \
        return owner ? owner->get##Name() : Fallback;                                                        \
    }                                                                                                        \
    bool Class::set##Name(const Type &value)                                                                 \
    {                                                                                                        \
        const auto owner = Owner();                                                                          \
        return owner ? owner->set##Name(value) : false;                                                      \
    }

// Typed child records (getter pair and replacing setter).
#define KY_CHILD_ACCESSOR(Type, Name)                                                                        \
    static const QString Key##Name;                                                                          \
    QSharedPointer<Type> get##Name();                                                                        \
    QSharedPointer<const Type> get##Name() const;                                                            \
    void set##Name(const QSharedPointer<Type> &value);

#define KY_CHILD_ACCESSOR_IMPL(Class, Type, Name)                                                            \
    const QString Class::Key##Name = QStringLiteral(#Name);                                                  \
    QSharedPointer<Type> Class::get##Name()                                                                  \
    {                                                                                                        \
        return getChildAs<Type>(Key##Name);                                                                  \
    }                                                                                                        \
    QSharedPointer<const Type> Class::get##Name() const                                                      \
    {                                                                                                        \
        return getChildAs<Type>(Key##Name);                                                                  \
    }                                                                                                        \
    void Class::set##Name(const QSharedPointer<Type> &value)                                                 \
    {                                                                                                        \
        addChild(Key##Name, value);                                                                          \
    }
