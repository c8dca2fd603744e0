#pragma once
// ConstantString: an immutable, reference-counted string. When its text is a common string it
// points into the common block (no allocation, no counting, equal names share one address);
// otherwise it owns a shared heap copy: {reference count, label} followed by the text.
//
// States: null (no text; c_str() is null), common (including the canonical empty text), or a
// heap copy. Copies share the heap block; counts change atomically, so copies may be shared and
// released across threads, but one ConstantString must not be assigned from two threads at once.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/CommonStringTable.h"

#include <cstddef>
#include <cstdint>

class ConstantString
{
public:
    ConstantString() : m_Buffer(nullptr) {}
    ConstantString(const char* text, MemLabelId label) : m_Buffer(nullptr) { Assign(text, label); }
    ConstantString(const ConstantString& other) : m_Buffer(nullptr) { Copy(other); }
    ConstantString& operator=(const ConstantString& other) { Copy(other); return *this; }
    ~ConstantString() { Release(); }

    // Points at the common entry when there is one, else makes a heap copy (count 1) under
    // label, then releases the old value; text may be a piece of this string's own text.
    void Assign(const char* text, size_t length, MemLabelId label);
    void Assign(const char* text, MemLabelId label);
    // Releases the old value and shares source's.
    void Copy(const ConstantString& source);
    // Drops this reference (freeing a heap copy with its last one); the string becomes null.
    // Inline up to the heap copy's count: every assignment releases, mostly a common text.
    void Release()
    {
        if (IsHeapCopy())
            ReleaseHeapCopy();
        m_Buffer = nullptr;
    }
    // Releases, then points at the canonical empty text (inline: every named object's
    // construction starts with it).
    void SetEmpty()
    {
        Release();
        m_Buffer = CommonStringTable::GetEmptyText();
    }

    const char* c_str() const { return m_Buffer; }
    bool IsHeapCopy() const { return m_Buffer != nullptr && !CommonStringTable::IsInBlock(m_Buffer); }
    // The heap copy's count, 0 for null and common strings.
    int32_t GetRefCount() const;

private:
    struct Header
    {
        int32_t refCount;
        MemLabelId label;
    };

    Header* GetHeader() const;
    void ReleaseHeapCopy();

    const char* m_Buffer;
};
