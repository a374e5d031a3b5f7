#pragma once

// hardenProcess: run first thing at start-up, before the program reads the clipboard or any
// setting. The program's memory holds copied text, so nothing may write it out or read it from
// outside:
// - no core dump: the core-size limit (soft and hard) is 0, so a crash writes no core file,
//   whatever `ulimit -c` the session set;
// - on Linux the process is not dumpable (PR_SET_DUMPABLE 0): no core through a core pipe either,
//   and another process of the same user can neither attach to it nor read its memory or
//   environment through /proc;
// - on macOS a release build denies debuggers (PT_DENY_ATTACH); a debug build (without NDEBUG)
//   leaves that out, so that it can still be debugged.
// A step that fails is logged and the program runs on.

namespace corvane::shell {

void hardenProcess();

} // namespace corvane::shell
