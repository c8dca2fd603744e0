#pragma once
// A stack of the calling thread's own for signal handlers, so that a handler for a fault the
// thread's stack itself caused (an overflow) still has room to run: a crash handler installed
// with SA_ONSTACK can then report it. Every engine thread holds one while it runs; whatever
// stack was there before (a sanitizer's) is put back, and this one freed, when it ends.
#include <csignal>
#include <cstddef>

class ThreadSignalStack
{
public:
    // As large as the crash handler's own on the main thread: sanitizers' handlers need more
    // than SIGSTKSZ.
    static constexpr size_t kSize = 256 * 1024;

    ThreadSignalStack();
    ~ThreadSignalStack();
    ThreadSignalStack(const ThreadSignalStack&) = delete;
    ThreadSignalStack& operator=(const ThreadSignalStack&) = delete;

    bool IsInstalled() const { return m_Installed; }

private:
    void* m_Memory = nullptr;
    stack_t m_Previous = {};
    bool m_Installed = false;
};
