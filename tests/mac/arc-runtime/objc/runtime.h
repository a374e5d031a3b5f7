#pragma once

// Used instead of gcc's objc/runtime.h by the checks with automatic reference counting only: gcc's
// header has an inline function that reads a member of `id`, which clang refuses for the runtimes
// that support ARC. GNUstep's headers need no more of it than these two types.

#include <objc/objc.h>

typedef struct objc_ivar* Ivar;
typedef struct objc_method* Method;
