#pragma once
// Objects a test makes from code, destroyed at tear-down through their instance IDs, since the
// test may already have destroyed some of them (or a handler it ran may have).

#include "Runtime/BaseClasses/Object.h"

#include <cstdint>
#include <vector>

class MadeObjects
{
public:
    template<class T>
    T* Make()
    {
        T* object = CreateObjectFromCode<T>();
        m_IDs.push_back(object->GetInstanceID());
        return object;
    }
    // Destroys what is still alive, in the order made.
    void DestroyAll()
    {
        for (int32_t id : m_IDs)
            if (Object* object = Object::IDToPointer(id))
                Object::DestroyObject(object);
        m_IDs.clear();
    }

private:
    std::vector<int32_t> m_IDs;
};
