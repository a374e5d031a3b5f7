#include "shell/events/EventBus.h"
