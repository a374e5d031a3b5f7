#include "core/settings/SettingsStore.h"
