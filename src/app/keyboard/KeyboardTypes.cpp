/*
 * Makes the keyboard classes known to Qt: the colour enum to the meta-type system, and the four
 * classes as types that QML can create.
 */
#include "KeyboardTypes.h"

#include "CollisionMap.h"
#include "HexagonalKey.h"
#include "KeyData.h"
#include "KeyboardLayout.h"

#include <QtQml>

void registerKeyboardTypes()
{
    qRegisterMetaType<HexagonalKey::Color>("HexagonalKey::Color");
    qmlRegisterType<HexagonalKey>("CppClasses", 1, 0, "HexagonalKey");
    qmlRegisterType<KeyData>("CppClasses", 1, 0, "KeyData");
    qmlRegisterType<KeyboardLayout>("CppClasses", 1, 0, "KeyboardLayout");
    qmlRegisterType<CollisionMap>("CppClasses", 1, 0, "CollisionMap");
}
