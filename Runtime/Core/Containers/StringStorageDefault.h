#pragma once
// Storage of core::string: inline (up to 15 bytes), owned (heap under the string's label) or
// borrowed (someone else's text, never written or freed by the string).
//
//   inline    m_data == null; text and NUL in m_inline; capacity 15
//   owned     m_data != null, m_capacity != 0; m_capacity + 1 bytes under m_label, alignment 16
//   borrowed  m_data != null, m_capacity == 0; read-only until a mutation takes a private copy
//
// The text is NUL-terminated at m_size in every state. No member points into the object itself,
// so a string may be relocated bytewise (dynamic_array relies on it).
//
// Storage the memory manager refuses (a size that overflows, or no memory; reported there)
// leaves the string as it was: reserve, resize, assign and append then change nothing.

#include "Runtime/Allocator/MemoryLabels.h"

#include <cstddef>
#include <cstring>

namespace core
{
    template<typename TChar> class StringStorageDefault;

    template<>
    class StringStorageDefault<char>
    {
    public:
        typedef char value_type;
        typedef size_t size_type;
        static constexpr size_type kInlineCapacity = 15;

        explicit StringStorageDefault(MemLabelId label) : m_data(nullptr), m_size(0), m_label(label) { m_inline[0] = 0; }
        ~StringStorageDefault();
        StringStorageDefault(const StringStorageDefault&) = delete;
        StringStorageDefault& operator=(const StringStorageDefault&) = delete;

        const char* c_str() const { return m_data ? m_data : m_inline; }
        size_type size() const { return m_size; }
        bool empty() const { return m_size == 0; }
        size_type capacity() const { return m_data ? m_capacity : kInlineCapacity; }
        MemLabelId get_memory_label() const { return m_label; }

        bool is_inline() const { return m_data == nullptr; }
        bool is_borrowed() const { return m_data != nullptr && m_capacity == 0; }
        bool owns_data() const { return m_data != nullptr && m_capacity != 0; }

        // Mutable text; a borrowed string first takes its own copy (as reserve(size())).
        char* mutable_data();

        // Exact allocation, never shrinking an owned buffer. text may point into this string.
        void assign(const char* text, size_type length);
        // Shares other's text when other borrows, else copies it. The label stays.
        void assign(const StringStorageDefault& other);
        // Borrows text[0, length); text[length] must be NUL and outlive every string sharing it.
        void assign_external(const char* text, size_type length);
        // Takes over other's storage (copies it when the labels differ); other becomes empty. The label stays.
        void assign_move(StringStorageDefault& other);

        // n below size() does nothing. Owned strings of n <= 15 move back inline.
        void reserve(size_type n);
        // grow: double the capacity when that covers n (amortised appends). New bytes are not cleared.
        void resize(size_type n, bool grow);
        // text may point into this string. Inline while it fits (a borrowed text never does).
        void append(const char* text, size_type length)
        {
            if (length == 0)
                return;
            // Measured as free room (none for a borrowed text): then the optimiser sees the inline
            // write in bounds. From a sum that could wrap and an inline size it cannot know is at
            // most 15, it warned.
            const size_type limit = m_data != nullptr ? m_capacity : kInlineCapacity;
            const size_type room = limit > m_size ? limit - m_size : 0;
            if (length > room)
                return append_growing(text, length);
            const size_type newSize = m_size + length;
            char* dest = (m_data != nullptr ? m_data : m_inline) + m_size;
            memmove(dest, text, length);
            dest[length] = 0;
            m_size = newSize;
        }
        // Frees an owned buffer; the string becomes empty inline with the same label.
        void deallocate();

    protected:
        void set_label(MemLabelId label) { m_label = label; }

    private:
        void append_growing(const char* text, size_type length);
        void free_owned();

        char* m_data;
        union
        {
            size_type m_capacity;
            char m_inline[kInlineCapacity + 1];
        };
        size_type m_size;
        MemLabelId m_label;
    };
}
