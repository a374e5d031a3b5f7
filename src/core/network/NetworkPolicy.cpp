#include "core/network/NetworkPolicy.h"
