/*
 * Hands out script objects and takes them back for reuse, so that repeated work need not allocate
 * each time. Get pops the newest free element or makes one, then runs the get action; Release runs
 * the release action and pushes the element back. The stack holds only free elements, and the
 * number in use is worked out from the count of those ever made.
 */
#pragma once
// InstancePool<T> ("InstancePool`1"): a stack of free elements of a script class T (a pointer),
// made on demand, with optional get and release actions. `Release` of the element released last
// logs an error and leaves the stack as it is, so one element is never handed to two callers.
// Main thread only.
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/UI/CanvasUIGenerics.h"

#include <new>
#include <type_traits>

namespace CanvasUI
{
template<class T>
class InstancePool final : public Tarnix::Object
{
    static_assert(std::is_pointer_v<T>, "pools hold script objects");

public:
    using TarnixSelf = InstancePool;
    using TarnixBase = Tarnix::Object;
    // An action on an element; null for none.
    using Action = void (*)(T element);

    static Tarnix::Class* StaticClass()
    {
        using namespace Tarnix;
        // A function-local static, so each element type T gets its own class record, built once on
        // first use.
        static Class* const s_Class = ClassBuilder<InstancePool>(GetInstancePoolDefinition(), {ClassOf<T>()})
                                          .Field("stack", &InstancePool::m_Stack, FieldAttributes::Private)
                                          .Field("actionOnGet", &InstancePool::m_GetAction, FieldAttributes::Private)
                                          .Field("actionOnRelease", &InstancePool::m_ReleaseAction, FieldAttributes::Private)
                                          .Field("countAll", &InstancePool::m_CountAll, FieldAttributes::Private)
                                          .Get();
        return s_Class;
    }
    Tarnix::Class* GetClass() const override { return StaticClass(); }

    static InstancePool* New(Action onGet, Action onRelease)
    {
        auto* pool = static_cast<InstancePool*>(StaticClass()->NewObject());
        if (pool == nullptr)
            throw std::bad_alloc();
        Tarnix::Collector::StoreReference(&pool->m_Stack, Tarnix::List<T>::New());
        // The actions are stored as untyped pointers and must be cast back to exactly Action
        // before they are called, as Get and Release do.
        pool->m_GetAction = reinterpret_cast<void*>(onGet);
        pool->m_ReleaseAction = reinterpret_cast<void*>(onRelease);
        return pool;
    }

    int32_t GetTotalCreated() const { return m_CountAll; }
    int32_t GetInactiveCount() const { return m_Stack->Count(); }
    // With three elements made and one back on the stack, 3 - 1 = 2 are in use.
    int32_t GetActiveCount() const { return m_CountAll - GetInactiveCount(); }

    T Get()
    {
        T element;
        if (m_Stack->Count() == 0)
        {
            element = MakeElement();
            // Counted only after MakeElement has returned, so a failed allocation leaves the total
            // unchanged.
            ++m_CountAll;
        }
        else
        {
            element = (*m_Stack)[m_Stack->Count() - 1];
            m_Stack->RemoveAt(m_Stack->Count() - 1);
        }
        // Runs for new and reused elements alike.
        if (m_GetAction != nullptr)
            reinterpret_cast<Action>(m_GetAction)(element);
        return element;
    }

    void Release(T element)
    {
        if (m_Stack->Count() > 0 && (*m_Stack)[m_Stack->Count() - 1] == element)
        {
            LogPoolDoubleRelease();
            return;
        }
        // The action runs before the push, so a Get made from inside it cannot return this
        // element.
        if (m_ReleaseAction != nullptr)
            reinterpret_cast<Action>(m_ReleaseAction)(element);
        m_Stack->Add(element);
    }

    Tarnix::List<T>* m_Stack;
    void* m_GetAction;
    void* m_ReleaseAction;
    int32_t m_CountAll;

private:
    static T MakeElement()
    {
        using Element = std::remove_pointer_t<T>;
        Tarnix::Class* klass = Element::StaticClass();
        Tarnix::Object* element = klass->NewObject();
        if (element == nullptr)
            throw std::bad_alloc();
        // NewObject only allocates; the script constructor has to be run separately before the
        // element is used.
        klass->RunDefaultConstructor(element);
        return static_cast<T>(element);
    }
};
} // namespace CanvasUI
