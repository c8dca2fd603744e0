#pragma once
// System.Collections.Stack: objects (null too) taken last in, first out. The items array starts
// at 10 slots and doubles when full; a popped or cleared slot lets go of its object.
#include "Platform/Tarnix/Array.h"

#include <cstdint>

namespace Tarnix
{
class Image;

class Stack : public Object
{
    TARNIX_CLASS(Stack, Object)

public:
    // Null when the collector is out of memory.
    static Stack* New();
    void Ctor();
    // A negative capacity raises ArgumentOutOfRangeException.
    void Ctor(int32_t initialCapacity);

    virtual int32_t GetCount() { return m_Size; }
    virtual void Clear();
    // An empty stack raises InvalidOperationException.
    virtual Object* Peek();
    virtual Object* Pop();
    virtual void Push(Object* item);

    ArrayOf<Object*>* m_Array;
    int32_t m_Size;
};

void RegisterStack(Image* corlib);
} // namespace Tarnix
