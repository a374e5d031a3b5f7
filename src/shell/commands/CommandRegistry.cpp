#include "shell/commands/CommandRegistry.h"
