#include "shell/app/ShellApplication.h"
