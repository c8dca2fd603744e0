/*
 * Keeps values in one contiguous kit allocation, moving them as raw bytes without running
 * constructors or destructors. Push and Insert call Grow when the buffer is full, which replaces
 * it, so pointers and references taken earlier no longer hold. Indices are not checked and nothing
 * is locked.
 */
#pragma once
// A growable array of trivially copyable values in kit memory (the kit's containers; they
// never throw: a failed growth answers false).

#include "Platform/Enlighten/GeoCore.h"

#include <cstring>
#include <type_traits>

namespace Geo
{
    template<typename T>
    class GeoArray
    {
        static_assert(std::is_trivially_copyable<T>::value, "GeoArray holds plain values");

    public:
        GeoArray() = default;
        ~GeoArray() { GEO_ALIGNED_FREE(m_Data, "GeoArray"); }
        // A copy would free the same buffer twice.
        GeoArray(const GeoArray&) = delete;
        GeoArray& operator=(const GeoArray&) = delete;

        size_t Size() const { return m_Size; }
        bool IsEmpty() const { return m_Size == 0; }
        T& operator[](size_t i) { return m_Data[i]; }
        const T& operator[](size_t i) const { return m_Data[i]; }
        T* Begin() { return m_Data; }
        T* End() { return m_Data + m_Size; }

        bool Push(const T& value)
        {
            if (m_Size == m_Capacity && !Grow())
                return false;
            m_Data[m_Size++] = value;
            return true;
        }
        // Accepts an index from 0 to Size(); at Size() nothing shifts and this appends.
        bool Insert(size_t index, const T& value)
        {
            if (m_Size == m_Capacity && !Grow())
                return false;
            memmove(m_Data + index + 1, m_Data + index, (m_Size - index) * sizeof(T));
            m_Data[index] = value;
            ++m_Size;
            return true;
        }
        // Keeps the order of the rest. The index must be below Size(), or the unsigned count
        // wraps.
        void RemoveAt(size_t index)
        {
            memmove(m_Data + index, m_Data + index + 1, (m_Size - index - 1) * sizeof(T));
            --m_Size;
        }
        // Keeps the capacity for reuse.
        void Clear() { m_Size = 0; }

    private:
        // Capacity runs 8, 16, 32 and so on. The old buffer is freed only after the new one
        // exists, so a failure leaves the array intact.
        bool Grow()
        {
            const size_t capacity = m_Capacity ? m_Capacity * 2 : 8;
            T* data = static_cast<T*>(GEO_ALIGNED_MALLOC(capacity * sizeof(T), alignof(T) < 16 ? 16 : alignof(T), "GeoArray"));
            if (!data)
                return false;
            if (m_Size)
                memcpy(static_cast<void*>(data), m_Data, m_Size * sizeof(T));
            GEO_ALIGNED_FREE(m_Data, "GeoArray");
            m_Data = data;
            m_Capacity = capacity;
            return true;
        }

        T* m_Data = nullptr;
        size_t m_Size = 0;
        size_t m_Capacity = 0;
    };
}
