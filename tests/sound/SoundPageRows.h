#pragma once

#include "KyListObject.h"
#include "KySoundObject.h"
#include "ListModel.h"
#include "SoundManager.h"

#include <QString>

// The rows and lists the window flows of the ze-vorod page look up by what the user sees.
namespace SoundPageRows {

// The list of the instrument `serial` in the left menu, or null while it is not plugged.
inline KyListObject *instrumentList(SoundManager *sounds, const QByteArray &serial)
{
    return sounds->getDefaultListModel()->getListFromSerialNumber(QString::fromLatin1(serial));
}

// The library row shown as `name`, or null.
inline KySoundObject *libraryRow(SoundManager *sounds, const QString &name)
{
    for (const QPointer<KySoundObject> &row : sounds->getAllSoundsInLibrary())
        if (row && row->displayString() == name)
            return row;
    return nullptr;
}

} // namespace SoundPageRows
