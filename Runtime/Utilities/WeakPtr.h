#pragma once
// WeakPtrSharedData: the reference-counted record shared between an object and the weak
// pointers to it. The object clears the target when it goes away; every weak pointer holds a
// reference, and the last Release destroys the record (virtual destructor) and frees it under
// the label it was created with. Counts are atomic, so weak pointers may be copied and dropped
// on several threads; the target itself is read and cleared on the owner's thread.
//
// Each weak-pointer-holding type derives its own shared-data type and creates it with
// WeakPtrSharedData::Create<Derived>(label, ...), under the target's label. Targets that are not
// objects use WeakPtr<T>::SharedData, whose target is typed.

#include "Runtime/Allocator/MemoryLabels.h"

#include <atomic>
#include <cstddef>
#include <new>
#include <utility>

class Object;

class WeakPtrSharedData
{
public:
    template<typename T, typename... Args>
    static T* Create(MemLabelId label, Args&&... args)
    {
        return new (Allocate(sizeof(T), alignof(T), label)) T(label, std::forward<Args>(args)...);
    }

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Full barrier: whatever this thread did with the record happens before its destruction.
    void Release();
    int GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

    Object* GetTarget() const { return static_cast<Object*>(m_Target); }
    void SetTarget(Object* target) { m_Target = target; }
    MemLabelId GetMemoryLabel() const { return m_Label; }

protected:
    // The count starts at 1: the creator's reference.
    explicit WeakPtrSharedData(MemLabelId label) : m_Label(label), m_RefCount(1), m_Target(nullptr) {}
    virtual ~WeakPtrSharedData() = default;
    WeakPtrSharedData(const WeakPtrSharedData&) = delete;
    WeakPtrSharedData& operator=(const WeakPtrSharedData&) = delete;
    void* GetTargetPointer() const { return m_Target; }
    void SetTargetPointer(void* target) { m_Target = target; }

private:
    // Tagged "Runtime/Utilities/WeakPtr".
    static void* Allocate(size_t size, size_t alignment, MemLabelId label);

    MemLabelId m_Label;
    std::atomic<int> m_RefCount;
    void* m_Target;
};

// The shared record of a target of any type T: WeakPtrSharedData::Create<WeakPtr<T>::SharedData>(
// label, target). Its typed accessors hide the object ones.
template<class T>
struct WeakPtr
{
    class SharedData : public WeakPtrSharedData
    {
    public:
        SharedData(MemLabelId label, T* target) : WeakPtrSharedData(label) { SetTargetPointer(target); }
        T* GetTarget() const { return static_cast<T*>(GetTargetPointer()); }
        void SetTarget(T* target) { SetTargetPointer(target); }
    };
};
