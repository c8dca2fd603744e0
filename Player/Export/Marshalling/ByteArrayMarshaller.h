#pragma once
// Marshalling::ByteArrayMarshaller: one managed byte-array argument of an internal call that a
// native operation reads or fills. The elements are copied into a temporary native array, the
// operation works on that copy, and CopyBack writes the bytes into the managed array again, so
// the operation never holds managed memory while it runs. Lives on the wrapper's stack; the
// temporary array is freed with it.
//
// The operation is given at most Length() bytes: Clamp cuts a count it may write to what the
// managed array holds, Fits tells whether a count it would read is there at all.

#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

namespace Marshalling
{
    class ByteArrayMarshaller
    {
    public:
        explicit ByteArrayMarshaller(ScriptingArrayPtr managed);
        ByteArrayMarshaller(const ByteArrayMarshaller&) = delete;
        ByteArrayMarshaller& operator=(const ByteArrayMarshaller&) = delete;

        // The copy's bytes; null for a null or empty managed array.
        uint8_t* ToNative() { return m_Native.empty() ? nullptr : m_Native.data(); }
        int Length() const { return int(m_Native.size()); }
        // count cut to the array's length (a negative count is left for the operation to refuse).
        int Clamp(int count) const { return count > Length() ? Length() : count; }
        bool Fits(int count) const { return count <= Length(); }

        // Copies the native bytes into the managed array (nothing for a null or empty one). Null
        // when done; the ArgumentException "Cannot unmarshal. No scripting class type for
        // element!" when the scripting manager knows no byte class.
        ScriptingExceptionPtr CopyBack();

    private:
        ScriptingArrayPtr m_Managed = nullptr;
        dynamic_array<uint8_t> m_Native;
    };

    // The managed bytes as a plain native copy that is never copied back.
    void CopyByteArray(ScriptingArrayPtr managed, dynamic_array<uint8_t>& native);
}
