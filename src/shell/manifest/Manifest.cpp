#include "shell/manifest/Manifest.h"
