#pragma once

// The blocks runtime's two entry points, as the block ABI that clang documents names them. GNUstep's
// headers include this (as <Block.h> for an Apple target, <objc/blocks_runtime.h> otherwise) when
// blocks are on; Debian 12 ships neither header with GNUstep. See README.md.

#ifdef __cplusplus
extern "C" {
#endif
void* _Block_copy(const void* block);
void _Block_release(const void* block);
#ifdef __cplusplus
}
#endif

#define Block_copy(block) ((__typeof(block))_Block_copy((const void*)(block)))
#define Block_release(block) _Block_release((const void*)(block))
