/*
 * Converts a managed UTF-16 string to a UTF-8 core::string through a scratch buffer, on the stack
 * for short strings and from the temp allocator for longer ones.
 */
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include "Platform/Tarnix/String.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/UnicodeConversion.h"

namespace
{
    // Strings up to this many units convert through a stack buffer (4 bytes per unit).
    const int kStackUnits = 499;
}

namespace Scripting
{
    core::string StringToCoreString(ScriptingStringPtr string)
    {
        if (string == nullptr)
            return core::string(kMemString);
        const int length = string->GetLength();
        const uint16_t* units = reinterpret_cast<const uint16_t*>(string->GetChars());

        alignas(16) char stackBuffer[4 * kStackUnits + 3];
        LabelledPointer heap = { nullptr, kMemTempAlloc };
        char* buffer = stackBuffer;
        // 499 units need at most 1996 of the 1999 stack bytes; 500 units take a 2000-byte heap
        // block.
        if (length > kStackUnits)
        {
            heap.pointer = TRELM_MALLOC_ALIGNED(kMemTempAlloc, 4 * size_t(length), 16);
            buffer = static_cast<char*>(heap.pointer);
        }
        size_t written = 0;
        ConvertUTF16toUTF8(units, size_t(length), buffer, &written);
        // Built from the converter's byte count, so the buffer needs no terminator, and before the
        // heap block is released.
        core::string result(buffer, written, kMemString);
        MemLabelFree(heap);
        return result;
    }
}
