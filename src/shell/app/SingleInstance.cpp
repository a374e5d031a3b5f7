#include "shell/app/SingleInstance.h"
