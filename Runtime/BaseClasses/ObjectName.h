#pragma once
// ObjectName: the name of a named object or a game object. A name of up to 15 bytes that is no
// common string lives in the 16 bytes inside, so that a loaded object needs no block for it;
// a common or longer name is a constant string (a common one shares the common block's text).

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/ConstantString.h"

#include <cstddef>

class ObjectName
{
public:
    // The canonical empty text.
    ObjectName() { m_Text.SetEmpty(); }
    ObjectName(const ObjectName&) = delete;
    ObjectName& operator=(const ObjectName&) = delete;

    const char* c_str() const { return m_Text.c_str() != nullptr ? m_Text.c_str() : m_Short; }
    // text may lie in this name; a heap copy is made under label.
    void Assign(const char* text, size_t length, MemLabelId label);
    // Shares source's constant string or copies its inline text.
    void Copy(const ObjectName& source);

private:
    // Null while the name is in m_Short; else a common text or a heap copy.
    ConstantString m_Text;
    char m_Short[16] = {};
};
