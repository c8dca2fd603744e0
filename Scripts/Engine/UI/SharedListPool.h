#pragma once
// SharedListPool<T>: one process-wide pool of List<T> per element type, whose lists are cleared
// on the way back, so a list from `Get` is empty and keeps the capacity it grew to. The pool
// lives in static storage, where the collector sees it. Main thread only.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/UI/InstancePool.h"

namespace CanvasUI
{
template<class T>
class SharedListPool
{
public:
    using ListType = Tarnix::List<T>;

    static ListType* Get() { return Pool()->Get(); }
    static void Release(ListType* list) { Pool()->Release(list); }
    static InstancePool<ListType*>* Pool()
    {
        if (s_Pool == nullptr)
            Tarnix::Collector::StoreReference(&s_Pool, InstancePool<ListType*>::New(nullptr, &ClearList));
        return s_Pool;
    }

private:
    static void ClearList(ListType* list) { list->Clear(); }
    static inline InstancePool<ListType*>* s_Pool = nullptr;
};
} // namespace CanvasUI
