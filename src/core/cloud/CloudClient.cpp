#include "core/cloud/CloudClient.h"
