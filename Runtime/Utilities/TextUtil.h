#pragma once
// UTF16String: a labelled UTF-16 buffer that owns its units or borrows a script string's.
// Empty is (null, 0). Not thread safe.

#include "Runtime/Allocator/MemoryLabels.h"

#include <cstddef>
#include <cstdint>

class UTF16String
{
public:
    explicit UTF16String(MemLabelId label = kMemUTF16String) : m_Label(label) {}
    // From NUL-terminated UTF-8 text (null: empty).
    UTF16String(const char* utf8, MemLabelId label);
    UTF16String(const UTF16String& other, MemLabelId label);
    UTF16String(const UTF16String& other) : UTF16String(other, other.m_Label) {}
    ~UTF16String() { Free(); }

    // Copies other's units under this string's label.
    UTF16String& operator=(const UTF16String& other);
    void AssignUTF8(const char* utf8, size_t byteLength);
    // Points at a script string's units (Tarnix::String::GetChars, GetLength) without copying
    // (not owned); valid while that string is alive. Null or empty gives the empty value.
    void BorrowManagedString(const char16_t* chars, int32_t length);

    const uint16_t* GetText() const { return m_Text; }
    int32_t GetLength() const { return m_Length; }
    bool OwnsBuffer() const { return m_Owns; }
    MemLabelId GetLabel() const { return m_Label; }

private:
    void Free();
    void CopyUnits(const uint16_t* units, int32_t length, int line);

    uint16_t* m_Text = nullptr;
    int32_t m_Length = 0;
    bool m_Owns = false;
    MemLabelId m_Label;
};
