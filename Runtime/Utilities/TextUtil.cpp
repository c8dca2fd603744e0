/*
 * Builds UTF-16 buffers from UTF-8 text or from other strings, or points at units owned elsewhere.
 * m_Owns decides whether Free releases the buffer, and each public way of setting a new value on
 * an existing string goes through Free first. Length and ownership are set only after an
 * allocation succeeds, so a failed one leaves the empty value.
 */
#include "Runtime/Utilities/TextUtil.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/UnicodeConversion.h"

#include <cstring>

namespace
{
    const char* const kSourceTag = "Runtime/Utilities/TextUtil";
}

UTF16String::UTF16String(const char* utf8, MemLabelId label)
    : m_Label(label)
{
    if (utf8 != nullptr)
        AssignUTF8(utf8, strlen(utf8));
}

UTF16String::UTF16String(const UTF16String& other, MemLabelId label)
    : m_Label(label)
{
    CopyUnits(other.m_Text, other.m_Length, 81);
}

UTF16String& UTF16String::operator=(const UTF16String& other)
{
    // Without this check, Free would drop the units that are about to be copied.
    if (&other == this)
        return *this;
    Free();
    CopyUnits(other.m_Text, other.m_Length, 102);
    return *this;
}

void UTF16String::AssignUTF8(const char* utf8, size_t byteLength)
{
    Free();
    if (byteLength == 0)
        return;
    // A UTF-8 text never has more UTF-16 units than bytes.
    m_Text = static_cast<uint16_t*>(AllocateLabelledZeroed(byteLength, sizeof(uint16_t), 16, m_Label, kAllocateOptionNone, kSourceTag, 16));
    if (m_Text == nullptr)
        return;
    // units can be smaller than the buffer, so the converter's count becomes the length. ASCII
    // text fills the buffer exactly, with no terminator after it, so readers must use GetLength.
    size_t units = 0;
    ConvertUTF8toUTF16(utf8, byteLength, m_Text, &units);
    m_Length = int32_t(units);
    m_Owns = true;
}

void UTF16String::BorrowManagedString(const char16_t* chars, int32_t length)
{
    Free();
    if (chars == nullptr || length <= 0)
        return;
    // The const is cast away only to fit the shared member; m_Owns stays false, so Free won't
    // release these units.
    m_Text = const_cast<uint16_t*>(reinterpret_cast<const uint16_t*>(chars));
    m_Length = length;
}

// Doesn't release an earlier buffer, so the string must already be empty. The early return for
// length 0 also keeps a null source away from memcpy.
void UTF16String::CopyUnits(const uint16_t* units, int32_t length, int line)
{
    if (length <= 0)
        return;
    m_Text = static_cast<uint16_t*>(AllocateLabelledZeroed(size_t(length), sizeof(uint16_t), 16, m_Label, kAllocateOptionNone, kSourceTag, line));
    if (m_Text == nullptr)
        return;
    memcpy(m_Text, units, size_t(length) * sizeof(uint16_t));
    m_Length = length;
    m_Owns = true;
}

void UTF16String::Free()
{
    if (m_Owns)
        FreeLabelled(m_Text, m_Label);
    m_Text = nullptr;
    m_Length = 0;
    m_Owns = false;
}
