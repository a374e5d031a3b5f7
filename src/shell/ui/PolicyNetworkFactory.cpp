#include "shell/ui/PolicyNetworkFactory.h"
