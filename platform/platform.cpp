#include "platform/platform.h"

NPlatform* Platform = nullptr;
