#include "UiDoubles.h"
