#pragma once

// See ../Block.h.

#include "../Block.h"
