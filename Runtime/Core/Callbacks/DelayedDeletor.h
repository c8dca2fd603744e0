#pragma once
// DelayedDeletor<T>: frees one owned object at the end of a frame, for tables that a lock-free
// reader may still be inside when they are replaced. Invoke destroys the object and then itself,
// both under the label the object was allocated with.
//
//     DelayedDeletor<Table>::Schedule(oldTable, kMemSerialization);   // any thread

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/EndOfFrameCallback.h"

template<class T>
class DelayedDeletor : public EndOfFrameCallback
{
public:
    DelayedDeletor(T* object, MemLabelId label) : m_Object(object), m_Label(label) {}

    // object was made with TRELM_NEW under label; it is freed at the end of the next frame.
    static void Schedule(T* object, MemLabelId label)
    {
        Register(TRELM_NEW(DelayedDeletor, label)(object, label), true);
    }

    void Invoke() override
    {
        const MemLabelId label = m_Label;
        TRELM_DELETE(m_Object, label);
        TRELM_DELETE(this, label);
    }

private:
    T* m_Object;
    MemLabelId m_Label;
};
