#pragma once

// Registers the sound editing objects in the QML module "CppClasses" 1.0, as types the
// interface receives but cannot create.
void registerSoundEditingTypes();
