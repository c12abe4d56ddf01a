#include "KySoundEnvironment.h"

KySoundEnvironment &KySoundEnvironment::instance()
{
    static KySoundEnvironment environment;
    return environment;
}
