#include "shell/app/ProcessHardening.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>

#if defined(__linux__)
#include <sys/prctl.h>
#elif defined(__APPLE__)
#include <sys/ptrace.h>
#include <sys/types.h>
#endif

namespace corvane::shell {

namespace {

// Qt's logging is not set up yet this early; standard error is.
void warn(const char* step)
{
    std::fprintf(stderr, "corvane: %s failed: %s\n", step, std::strerror(errno));
}

} // namespace

void hardenProcess()
{
    const rlimit noCore { 0, 0 };
    if (setrlimit(RLIMIT_CORE, &noCore) != 0)
        warn("setting the core-size limit to 0");
#if defined(__linux__)
    if (prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0)
        warn("making the process not dumpable");
#elif defined(__APPLE__) && defined(NDEBUG)
    if (ptrace(PT_DENY_ATTACH, 0, nullptr, 0) != 0)
        warn("denying debuggers");
#endif
}

} // namespace corvane::shell
