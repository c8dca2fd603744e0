#pragma once
// The kit's foundation: its allocator, identifiers, error report and stream interface. Every
// kit allocation goes through the installed allocator with a source file, line and name.
// Installing the allocator and the report handler is done once at start-up, before any other
// kit call; everything else here is safe on any thread.

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace Geo
{
    // --- Memory ---------------------------------------------------------------------------

    class IGeoMemoryAllocator
    {
    public:
        virtual ~IGeoMemoryAllocator() = default;
        // Null on failure (a size of 0, an alignment that is not a power of two, no memory).
        virtual void* Allocate(size_t size, size_t alignment, const char* file, int line, const char* name) = 0;
        virtual void Free(void* memory, const char* file, int line, const char* name) = 0;
    };

    // Aligned C-library allocation.
    class AnsiAllocator : public IGeoMemoryAllocator
    {
    public:
        void* Allocate(size_t size, size_t alignment, const char* file, int line, const char* name) override;
        void Free(void* memory, const char* file, int line, const char* name) override;
    };

    // Null restores the kit's own AnsiAllocator. Not owned.
    void SetMemoryAllocator(IGeoMemoryAllocator* allocator);
    IGeoMemoryAllocator& GetMemoryAllocator();

    void* AlignedMalloc(size_t size, size_t alignment, const char* file, int line, const char* name);
    void AlignedFree(void* memory, const char* file, int line, const char* name);

    // A kit object built in kit memory; freed by Delete (its class's Release calls it).
    template<typename T, typename... Args>
    T* New(const char* file, int line, const char* name, Args&&... args)
    {
        void* memory = AlignedMalloc(sizeof(T), alignof(T) < 16 ? 16 : alignof(T), file, line, name);
        return memory ? new (memory) T(std::forward<Args>(args)...) : nullptr;
    }
    template<typename T>
    void Delete(T* object, const char* file, int line, const char* name)
    {
        if (!object)
            return;
        object->~T();
        AlignedFree(object, file, line, name);
    }

    // --- Identifiers ----------------------------------------------------------------------

    // 128 bits, ordered by A, then B; all zero is "none". Same memory image as the engine's
    // 128-bit hashes.
    struct GeoGuid
    {
        uint64_t A = 0;
        uint64_t B = 0;

        static GeoGuid Make(uint64_t a, uint64_t b) { GeoGuid g; g.A = a; g.B = b; return g; }
        bool IsNone() const { return A == 0 && B == 0; }
        bool operator==(const GeoGuid& o) const { return A == o.A && B == o.B; }
        bool operator!=(const GeoGuid& o) const { return !(*this == o); }
        bool operator<(const GeoGuid& o) const { return A != o.A ? A < o.A : B < o.B; }
    };
    static_assert(sizeof(GeoGuid) == 16, "GUIDs are 16 bytes on file and in the commands");

    // --- Reports --------------------------------------------------------------------------

    enum class Severity { Info, Warning, Error };
    // One whole message (with its own line ends). Called on whichever thread reported.
    typedef void (*ReportHandler)(Severity severity, const char* message, void* user);
    // Null restores the default: errors and warnings to stderr, information to stdout.
    void SetReportHandler(ReportHandler handler, void* user);
    void Report(Severity severity, const char* format, ...) __attribute__((format(printf, 2, 3)));

    // --- Streams --------------------------------------------------------------------------

    class IGeoStream
    {
    public:
        virtual ~IGeoStream() = default;
        // Items read; 0 on failure or when size × count is 0.
        virtual size_t Read(void* destination, size_t size, size_t count) = 0;
        // True when all count items were read.
        virtual bool ReadAll(void* destination, size_t size, size_t count) { return count == 0 || Read(destination, size, count) == count; }
        virtual uint64_t Tell() = 0;
        virtual bool Seek(uint64_t position) = 0;
        virtual bool IsEof() = 0;
        // False after any failed read or write.
        virtual bool IsOk() = 0;
        // Items written; 0 on failure.
        virtual size_t Write(const void* source, size_t size, size_t count) = 0;
        // Bytes the stream holds in all (its file's size): readers bound every stored length
        // and count by what is left before they allocate.
        virtual uint64_t GetLength() = 0;

        uint64_t BytesLeft() { const uint64_t length = GetLength(), position = Tell(); return position < length ? length - position : 0; }
    };

    // A stream over memory: reads from a fixed buffer, or writes into a growing one.
    class MemoryStream : public IGeoStream
    {
    public:
        MemoryStream() = default;
        MemoryStream(const void* data, size_t size) : m_Read(static_cast<const uint8_t*>(data)), m_Size(size) {}
        ~MemoryStream() override;
        MemoryStream(const MemoryStream&) = delete;
        MemoryStream& operator=(const MemoryStream&) = delete;

        size_t Read(void* destination, size_t size, size_t count) override;
        uint64_t Tell() override { return m_Position; }
        bool Seek(uint64_t position) override { m_Position = position; return true; }
        bool IsEof() override { return m_Position >= m_Size; }
        bool IsOk() override { return m_Ok; }
        size_t Write(const void* source, size_t size, size_t count) override;
        uint64_t GetLength() override { return m_Size; }

        const uint8_t* GetData() const { return m_Written ? m_Written : m_Read; }
        size_t GetSize() const { return m_Size; }

    private:
        const uint8_t* m_Read = nullptr;
        uint8_t* m_Written = nullptr;
        size_t m_Capacity = 0;
        size_t m_Size = 0;
        uint64_t m_Position = 0;
        bool m_Ok = true;
    };
}

#define GEO_ALIGNED_MALLOC(size, alignment, name) Geo::AlignedMalloc((size), (alignment), __FILE__, __LINE__, (name))
#define GEO_ALIGNED_FREE(memory, name) Geo::AlignedFree((memory), __FILE__, __LINE__, (name))
#define GEO_NEW(Type, name, ...) Geo::New<Type>(__FILE__, __LINE__, (name), ##__VA_ARGS__)
#define GEO_DELETE(object, name) Geo::Delete((object), __FILE__, __LINE__, (name))
