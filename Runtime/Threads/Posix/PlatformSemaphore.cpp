#include "Runtime/Threads/Posix/PlatformSemaphore.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
    constexpr uint64_t kUnitsMask = 0xFFFFFFFFu;
    constexpr uint64_t kSleeper = uint64_t(1) << 32;

    static_assert(sizeof(std::atomic<uint64_t>) == sizeof(uint64_t), "the word is the atomic itself");
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the units are the word's first four bytes");

    // The units' half of the word, which the kernel compares and sleeps on.
    uint32_t* UnitsFutex(std::atomic<uint64_t>& word)
    {
        return reinterpret_cast<uint32_t*>(&word);
    }
}

void PlatformSemaphore::Create()
{
    m_Word.store(0, std::memory_order_relaxed);
}

void PlatformSemaphore::Destroy()
{
}

void PlatformSemaphore::WaitForSignal()
{
    uint64_t word = m_Word.load(std::memory_order_relaxed);
    while ((word & kUnitsMask) != 0)
    {
        if (m_Word.compare_exchange_weak(word, word - 1, std::memory_order_acquire, std::memory_order_relaxed))
            return;
    }
    // Counted as asleep before the kernel compares the units: a signal either sees this
    // sleeper (it reads the count in the step that adds its units) or added its units first,
    // which the kernel's compare then sees (and returns at once). A wake-up by an interruption,
    // or one whose unit a faster thread took, only loops.
    word = m_Word.fetch_add(kSleeper, std::memory_order_seq_cst) + kSleeper;
    for (;;)
    {
        if ((word & kUnitsMask) != 0)
        {
            if (m_Word.compare_exchange_weak(word, word - 1 - kSleeper, std::memory_order_acquire, std::memory_order_relaxed))
                return;
            continue;
        }
        syscall(SYS_futex, UnitsFutex(m_Word), FUTEX_WAIT_PRIVATE, 0u, nullptr, nullptr, 0);
        word = m_Word.load(std::memory_order_relaxed);
    }
}

void PlatformSemaphore::Signal(int count)
{
    if (count <= 0)
        return;
    const uint64_t before = m_Word.fetch_add(static_cast<uint64_t>(count), std::memory_order_seq_cst);
    if (before >= kSleeper)
        syscall(SYS_futex, UnitsFutex(m_Word), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
}

void PlatformSemaphore::Reset()
{
    Destroy();
    Create();
}
