/*
 * Converts memory map chunks to JSON, singly or as an array in list order, and prints them to
 * debug streams.
 */
#include "MemoryMappingChunk.h"

#include <QJsonArray>

QJsonObject MemoryMappingChunk::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), id);
    object.insert(QStringLiteral("size"), size);
    // A null name is written as empty text, so JSON loses the null/empty difference that
    // operator== keeps.
    object.insert(QStringLiteral("name"), name.isNull() ? QString("") : name);
    return object;
}

QJsonDocument MemoryMappingChunk::listToJson(const QList<MemoryMappingChunk> &list)
{
    QJsonArray array;
    for (const MemoryMappingChunk &chunk : list)
        array.append(chunk.toJson());
    return QJsonDocument(array);
}

QDebug operator<<(QDebug debug, const MemoryMappingChunk &chunk)
{
    debug.nospace() << "MemoryMappingChunk(id=" << chunk.id << ", size=" << chunk.size
                    << ", name=" << chunk.name << ")";
    // Restores automatic spacing for whatever the caller streams next.
    debug.space();
    return debug;
}
