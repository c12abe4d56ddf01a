#pragma once

#include <QHash>
#include <QMetaType>
#include <QSet>
#include <QString>

// Identity of the ze-vorod a loop plays (or of a system sound a game needs).
// Two identifiers are the same ze-vorod when id and userId match; the name and
// version only describe it.
struct InstrumentIdentifier
{
    int id = -1;
    int userId = -1;
    QString name;
    int version = 0;

    InstrumentIdentifier() = default;
    InstrumentIdentifier(int id, int userId, const QString &name, int version)
        : id(id)
        , userId(userId)
        , name(name)
        , version(version)
    {}

    bool operator==(const InstrumentIdentifier &other) const
    {
        return id == other.id && userId == other.userId;
    }
    bool operator!=(const InstrumentIdentifier &other) const { return !(*this == other); }
};

inline uint qHash(const InstrumentIdentifier &identifier, uint seed = 0)
{
    const quint32 mixed = seed ^ static_cast<quint32>(identifier.id);
    return ((mixed << 16) | (mixed >> 16)) ^ static_cast<quint32>(identifier.userId);
}

Q_DECLARE_METATYPE(InstrumentIdentifier)
Q_DECLARE_METATYPE(QSet<InstrumentIdentifier>)
