/*
 * Routes kit allocations and reports through process-wide atomic pointers that fall back to
 * built-in defaults, and implements the memory stream. AlignedMalloc and AlignedFree look up the
 * installed allocator on each call, so a block is freed by whichever allocator is installed at
 * that moment. MemoryStream shares one position between reading and writing, and a failed transfer
 * leaves that position where it was.
 */
#include "Platform/Enlighten/GeoCore.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Geo
{
    namespace
    {
        AnsiAllocator g_AnsiAllocator;
        std::atomic<IGeoMemoryAllocator*> g_Allocator { &g_AnsiAllocator };

        void DefaultReport(Severity severity, const char* message, void*)
        {
            fputs(message, severity == Severity::Info ? stdout : stderr);
        }
        std::atomic<ReportHandler> g_Report { &DefaultReport };
        std::atomic<void*> g_ReportUser { nullptr };
    }

    void* AnsiAllocator::Allocate(size_t size, size_t alignment, const char*, int, const char*)
    {
        if (size == 0 || alignment == 0 || (alignment & (alignment - 1)) != 0)
            return nullptr;
        void* memory = nullptr;
        // posix_memalign rejects alignments smaller than a pointer, so a request for 4 is raised
        // to 8 on a 64-bit platform.
        if (posix_memalign(&memory, alignment < sizeof(void*) ? sizeof(void*) : alignment, size) != 0)
            return nullptr;
        return memory;
    }

    void AnsiAllocator::Free(void* memory, const char*, int, const char*)
    {
        free(memory);
    }

    void SetMemoryAllocator(IGeoMemoryAllocator* allocator)
    {
        g_Allocator.store(allocator ? allocator : &g_AnsiAllocator);
    }

    IGeoMemoryAllocator& GetMemoryAllocator()
    {
        return *g_Allocator.load();
    }

    void* AlignedMalloc(size_t size, size_t alignment, const char* file, int line, const char* name)
    {
        return GetMemoryAllocator().Allocate(size, alignment, file, line, name);
    }

    void AlignedFree(void* memory, const char* file, int line, const char* name)
    {
        if (memory)
            GetMemoryAllocator().Free(memory, file, line, name);
    }

    void SetReportHandler(ReportHandler handler, void* user)
    {
        g_ReportUser.store(user);
        g_Report.store(handler ? handler : &DefaultReport);
    }

    void Report(Severity severity, const char* format, ...)
    {
        char message[1024];
        va_list args;
        va_start(args, format);
        // vsnprintf cuts a longer message to 1023 characters and always terminates it.
        vsnprintf(message, sizeof(message), format, args);
        va_end(args);
        g_Report.load()(severity, message, g_ReportUser.load());
    }

    MemoryStream::~MemoryStream()
    {
        GEO_ALIGNED_FREE(m_Written, "MemoryStream");
    }

    size_t MemoryStream::Read(void* destination, size_t size, size_t count)
    {
        const uint64_t n = uint64_t(size) * count;
        if (n == 0)
            return 0;
        // Dividing back detects a product that wrapped around 64 bits.
        if (size != 0 && n / size != count)
        {
            m_Ok = false;
            return 0;
        }
        // Seek accepts any position, so it may lie past the end. Testing that first keeps the
        // subtraction from wrapping.
        if (m_Position > m_Size || n > m_Size - m_Position)
        {
            m_Ok = false;
            return 0;
        }
        memcpy(destination, GetData() + m_Position, n);
        m_Position += n;
        return count;
    }

    size_t MemoryStream::Write(const void* source, size_t size, size_t count)
    {
        const uint64_t n = uint64_t(size) * count;
        if (n == 0 || m_Read)
        {
            // An empty write leaves the state as it was, while writing to a stream over a fixed
            // buffer marks it failed.
            m_Ok = m_Ok && n == 0;
            return 0;
        }
        const uint64_t end = m_Position + n;
        if (end > m_Capacity)
        {
            size_t capacity = m_Capacity ? m_Capacity : 256;
            // Doubles until the end fits: from 256, an end of 700 gives 1024.
            while (capacity < end)
                capacity *= 2;
            uint8_t* grown = static_cast<uint8_t*>(GEO_ALIGNED_MALLOC(capacity, 16, "MemoryStream"));
            if (!grown)
            {
                m_Ok = false;
                return 0;
            }
            // Zeroing makes a gap left by seeking past the end read back as zeros.
            memset(grown, 0, capacity);
            if (m_Written)
                memcpy(grown, m_Written, m_Size);
            GEO_ALIGNED_FREE(m_Written, "MemoryStream");
            m_Written = grown;
            m_Capacity = capacity;
        }
        memcpy(m_Written + m_Position, source, n);
        m_Position = end;
        // Overwriting earlier bytes does not shorten the stream.
        if (end > m_Size)
            m_Size = end;
        return count;
    }
}
