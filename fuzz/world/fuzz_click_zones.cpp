// The click-zone picture of the ra-razir map as the general view reads it, and every picture of
// the world as the asset check judges it before it is written: a PNG, JPEG or SVG picture from the
// service, whatever its bytes. A picture the check lets through is read as the map reads it, so
// its size must stay within the bound and its red channel must cover it.
#include "CollisionMap.h"
#include "KyPictureCheck.h"

#include <QBuffer>
#include <QLoggingCategory>
#include <QSize>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Qt's image readers warn on every broken picture.
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    for (const KyPictureCheck::Format format :
         {KyPictureCheck::Format_Png, KyPictureCheck::Format_Jpeg, KyPictureCheck::Format_Svg})
        KyPictureCheck::problemOf(bytes, format);

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QSize zonesSize;
    QString problem;
    const QByteArray zones = CollisionMap::readZones(&buffer, &zonesSize, &problem);
    if (!zonesSize.isEmpty() &&
        (zonesSize.width() > KyPictureCheck::MaxSide || zonesSize.height() > KyPictureCheck::MaxSide ||
         zones.size() != zonesSize.width() * zonesSize.height()))
        std::abort();
    return 0;
}
