/*
 * Moves a string's text between the inline, owned and borrowed states, which m_data and m_capacity
 * alone tell apart. Because m_capacity shares its bytes with m_inline, a value needed from one is
 * read before the other is written. append_growing relies on resize, which picks the new capacity
 * and leaves the move to reserve, while assign allocates for itself. Both assign and reserve
 * obtain new storage before giving up the old, so a refusal leaves the text intact.
 */
#include "Runtime/Core/Containers/StringStorageDefault.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <cstdint>
#include <cstring>

namespace core
{
    namespace
    {
        // Allocation sites as they appear in out-of-memory reports.
        const char* const kFile = "Runtime/Core/Containers/StringStorageDefault";
        const int kLineAssignExact = 289;
        const int kLineInlineToHeap = 314;
        const int kLineReallocate = 323;
        const int kLineBorrowedToHeap = 343;
        const size_t kAlignment = 16;

        // capacity + 1 bytes; SIZE_MAX, which the memory manager refuses as an overflow, when
        // that sum wraps. Null when refused.
        size_t TextBytes(size_t capacity)
        {
            return capacity < SIZE_MAX ? capacity + 1 : SIZE_MAX;
        }

        char* AllocateText(size_t capacity, MemLabelId label, int line)
        {
            return static_cast<char*>(AllocateLabelled(TextBytes(capacity), kAlignment, label, 0, kFile, line));
        }

        // Compares addresses as integers, since ordering pointers to unrelated objects is
        // unspecified in C++. The end is exclusive: a pointer to the terminating NUL does not
        // count as inside, and an empty range contains nothing.
        bool PointsInto(const char* text, const char* begin, size_t size)
        {
            uintptr_t p = reinterpret_cast<uintptr_t>(text);
            uintptr_t b = reinterpret_cast<uintptr_t>(begin);
            return p >= b && p < b + size;
        }
    }

    StringStorageDefault<char>::~StringStorageDefault()
    {
        free_owned();
    }

    // Must run before m_data or m_capacity changes, because owns_data reads both. It leaves m_data
    // dangling, so every caller except the destructor overwrites it straight afterwards.
    void StringStorageDefault<char>::free_owned()
    {
        if (owns_data())
            FreeLabelled(m_data, m_label);
    }

    char* StringStorageDefault<char>::mutable_data()
    {
        // Passing exactly m_size gets past reserve's early return and makes the copy: a borrowed
        // text of 10 characters goes inline, one of 40 to a heap buffer of capacity 40.
        if (is_borrowed())
            reserve(m_size);
        return m_data ? m_data : m_inline;
    }

    void StringStorageDefault<char>::assign(const char* text, size_type length)
    {
        char* current = m_data ? m_data : m_inline;
        // A borrowed text is never written, so a piece of it is copied like any outside text.
        if (!is_borrowed() && PointsInto(text, current, m_size))
        {
            // Only the bytes up to the current end exist.
            size_type available = m_size - static_cast<size_type>(text - current);
            // With size 10, text at offset 4 and length 20, only 6 characters remain, so the
            // result is those 6. The source may overlap the destination, hence memmove.
            if (length > available)
                length = available;
            if (text != current)
                memmove(current, text, length);
            current[length] = 0;
            m_size = length;
            return;
        }

        // Reaching the heap branch below takes a length above 15, so an owned buffer's capacity is
        // never 0, the value that marks a borrowed text.
        if (is_borrowed() && length <= kInlineCapacity)
            m_data = nullptr;
        else if (is_borrowed() || length > capacity())
        {
            char* heap = AllocateText(length, m_label, kLineAssignExact);
            if (heap == nullptr)
                return;   // refused; the string keeps its text
            free_owned();
            m_data = heap;
            m_capacity = length;
        }
        char* dest = m_data ? m_data : m_inline;
        // An empty assignment may pass a null text, which memcpy must not receive even for zero
        // bytes.
        if (length != 0)
            memcpy(dest, text, length);
        dest[length] = 0;
        m_size = length;
    }

    void StringStorageDefault<char>::assign(const StringStorageDefault& other)
    {
        if (&other == this)
            return;
        // Fast path for the common short names: inline to inline is one fixed-size copy.
        if (other.is_inline() && is_inline())
        {
            // Copies all 16 bytes whatever the size, so the NUL comes along and the length stays a
            // compile-time constant.
            memcpy(m_inline, other.m_inline, sizeof(m_inline));
            m_size = other.m_size;
            return;
        }
        if (other.is_borrowed())
        {
            assign_external(other.m_data, other.m_size);
            return;
        }
        assign(other.c_str(), other.m_size);
    }

    void StringStorageDefault<char>::assign_external(const char* text, size_type length)
    {
        free_owned();
        m_data = const_cast<char*>(text);
        // Zero capacity beside a non-null m_data is what marks the text as borrowed, and so keeps
        // free_owned from releasing it.
        m_capacity = 0;
        m_size = length;
    }

    void StringStorageDefault<char>::assign_move(StringStorageDefault& other)
    {
        if (&other == this)
            return;
        // A heap buffer must be freed under the label it was allocated with.
        if (other.owns_data() && other.m_label.identifier != m_label.identifier)
        {
            assign(other.m_data, other.m_size);
            other.deallocate();
            return;
        }
        free_owned();
        if (other.is_inline())
        {
            m_data = nullptr;
            memcpy(m_inline, other.m_inline, other.m_size + 1);
        }
        else
        {
            m_data = other.m_data;
            // Has to be read before other.m_inline[0] is cleared below, which overwrites part of
            // the same bytes. Clearing other.m_data then leaves the buffer with a single owner.
            m_capacity = other.m_capacity;
        }
        m_size = other.m_size;
        other.m_data = nullptr;
        other.m_inline[0] = 0;
        other.m_size = 0;
    }

    void StringStorageDefault<char>::reserve(size_type n)
    {
        // n equal to the size goes on, so reserve(size()) trims an owned buffer to an exact fit.
        if (n < m_size)
            return;

        if (is_inline())
        {
            if (n <= kInlineCapacity)
                return;
            char* heap = AllocateText(n, m_label, kLineInlineToHeap);
            if (heap == nullptr)
                return;
            // The text must leave m_inline before m_capacity is stored over it; the extra byte is
            // the NUL.
            memcpy(heap, m_inline, m_size + 1);
            m_data = heap;
            m_capacity = n;
        }
        else if (owns_data())
        {
            if (n > kInlineCapacity)
            {
                // Any other n above 15 reallocates, downwards too: capacity 100 and size 20 become
                // capacity 40 after reserve(40).
                if (n == m_capacity)
                    return;
                char* heap = static_cast<char*>(ReallocateLabelled(m_data, TextBytes(n), kAlignment, m_label, 0, kFile, kLineReallocate));
                if (heap == nullptr)
                    return;   // the old buffer stays valid
                m_data = heap;
                m_capacity = n;
                return;
            }
            char* heap = m_data;
            m_data = nullptr;
            // Fits because m_size <= n <= 15. This write destroys m_capacity, so the heap pointer
            // is kept in a local and freed directly, not through free_owned.
            memcpy(m_inline, heap, m_size + 1);
            FreeLabelled(heap, m_label);
        }
        else
        {
            const char* borrowed = m_data;
            if (n <= kInlineCapacity)
            {
                m_data = nullptr;
                memcpy(m_inline, borrowed, m_size);
                m_inline[m_size] = 0;
                return;
            }
            char* heap = AllocateText(n, m_label, kLineBorrowedToHeap);
            if (heap == nullptr)
                return;
            memcpy(heap, borrowed, m_size);
            heap[m_size] = 0;
            m_data = heap;
            m_capacity = n;
        }
    }

    void StringStorageDefault<char>::resize(size_type n, bool grow)
    {
        if (is_borrowed())
            reserve(m_size);
        size_type current = capacity();
        // From an inline 15, growing to 16 reserves 30, but growing to 35 reserves exactly 35, as
        // doubling would not cover it. A smaller n keeps the present capacity.
        if (current < n)
            reserve(grow && n < 2 * current ? 2 * current : n);
        if (is_borrowed() || capacity() < n)
            return;   // the storage was refused
        m_size = n;
        (m_data ? m_data : m_inline)[n] = 0;
    }

    // Out of line, so the inline fast path of append stays small.
    void StringStorageDefault<char>::append_growing(const char* text, size_type length)
    {
        const char* old = c_str();
        bool fromSelf = PointsInto(text, old, m_size);
        // An offset survives the move where a pointer would not: appending 4 characters from
        // offset 3 of a full inline string reads them at dest + 3 in the new heap buffer.
        size_type offset = fromSelf ? static_cast<size_type>(text - old) : 0;
        size_type oldSize = m_size;

        resize(oldSize + length, true);
        if (m_size != oldSize + length)
            return;   // the storage was refused
        char* dest = m_data ? m_data : m_inline;
        // The old buffer may be gone; read the same bytes from where they are now.
        memmove(dest + oldSize, fromSelf ? dest + offset : text, length);
    }

    void StringStorageDefault<char>::deallocate()
    {
        free_owned();
        m_data = nullptr;
        m_inline[0] = 0;
        m_size = 0;
    }
}
