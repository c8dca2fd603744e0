#pragma once
// The kit's lists of script objects of one class: an OxbelList over the shared reference body,
// made as the instance for that class ("OxbelList`1" of it), read and written with the element
// type. Main thread.
#include "Scripts/Kits/Oxbel/core/OxbelList.h"

namespace Oxbel
{
using ObjectList = OxbelList<Tarnix::Canon<0>*>;

// A new empty list of T; null when the collector is out of memory.
ObjectList* NewObjectList(Tarnix::Class* elementClass);
template<class T>
ObjectList* NewObjectList()
{
    return NewObjectList(T::StaticClass());
}

template<class T>
T* ItemOf(ObjectList* list, int32_t index)
{
    return static_cast<T*>(Tarnix::ToObject(list->buffer->Data()[index]));
}

inline Tarnix::Canon<0>* AsItem(Tarnix::Object* object)
{
    return Tarnix::FromObject<Tarnix::Canon<0>*>(object);
}
} // namespace Oxbel
