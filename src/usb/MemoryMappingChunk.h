#pragma once

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

// One run of the instrument's sound memory: a slot (software numbering), or 0xFFFF for
// free blocks, or 0xAAAA for reserved ones; its size in blocks; the sound's name.
class MemoryMappingChunk
{
public:
    static constexpr int FreeId = 0xFFFF;
    static constexpr int ReservedId = 0xAAAA;

    MemoryMappingChunk() = default;
    MemoryMappingChunk(int id, int size, const QString &name)
        : id(id)
        , size(size)
        , name(name)
    {}

    QJsonObject toJson() const;
    static QJsonDocument listToJson(const QList<MemoryMappingChunk> &list);

    bool operator==(const MemoryMappingChunk &other) const
    {
        return id == other.id && size == other.size && name == other.name &&
               name.isNull() == other.name.isNull();
    }

    int id = FreeId;
    int size = 0;
    QString name;
};

QDebug operator<<(QDebug debug, const MemoryMappingChunk &chunk);

Q_DECLARE_METATYPE(MemoryMappingChunk)
