#pragma once

// Registers HexagonalKey, KeyData, KeyboardLayout and CollisionMap in the QML module
// "CppClasses" 1.0. Call it before loading any QML that uses them.
void registerKeyboardTypes();
