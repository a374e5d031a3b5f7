#include "core/settings/JsonFileStore.h"
