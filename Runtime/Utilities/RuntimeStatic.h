#pragma once
// RuntimeStatic<T>: a process-wide T created once on the heap under a label, either by the
// registry at start-up (order 0) or lazily by its first user, whichever comes first, and
// destroyed by the registry at shutdown. Creation is thread-safe: creators are serialised by
// a spin lock and the object is published with release, read with acquire.
// Declare it at namespace scope; do not use it from another unit's static constructor.
//
//     static RuntimeStatic<LogMessageSet> s_LoggedMessages(kMemUtility, "Log System", "LogMessages");

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <atomic>
#include <cstddef>
#include <new>
#include <type_traits>

class RuntimeStaticBase
{
public:
    static constexpr size_t kNameCapacity = 32;

    // Copies both names, cut to 31 bytes; null is stored as "".
    void SetNames(const char* areaName, const char* objectName);
    const char* GetAreaName() const { return m_AreaName; }
    const char* GetObjectName() const { return m_ObjectName; }
    MemLabelId GetLabel() const { return m_Label; }
    bool IsCreated() const { return m_Object.load(std::memory_order_acquire) != nullptr; }

protected:
    typedef void* (*ConstructFunction)(void* memory, MemLabelId label);
    typedef void (*DestructFunction)(void* object);

    RuntimeStaticBase(MemLabelId label, size_t alignment, const char* areaName, const char* objectName,
        RegisterRuntimeInitializeAndCleanup::CallbackFunction create, RegisterRuntimeInitializeAndCleanup::CallbackFunction destroy);
    RuntimeStaticBase(const RuntimeStaticBase&) = delete;
    RuntimeStaticBase& operator=(const RuntimeStaticBase&) = delete;

    void* Initialize(size_t size, ConstructFunction construct);
    void Destroy(DestructFunction destruct);

    std::atomic<void*> m_Object;
    MemLabelId m_Label;
    size_t m_Alignment;
    char m_AreaName[kNameCapacity];
    char m_ObjectName[kNameCapacity];
    RegisterRuntimeInitializeAndCleanup m_Node;
    ReadWriteSpinLock m_Lock;
};

template<typename T>
class RuntimeStatic : public RuntimeStaticBase
{
public:
    explicit RuntimeStatic(MemLabelId label, const char* areaName = nullptr, const char* objectName = nullptr)
        : RuntimeStaticBase(label, alignof(T) > 16 ? alignof(T) : 16, areaName, objectName, &NodeCreate, &NodeDestroy) {}

    // Creates the object on first use.
    T* Get()
    {
        void* object = m_Object.load(std::memory_order_acquire);
        return static_cast<T*>(object != nullptr ? object : Initialize(sizeof(T), &Construct));
    }
    T* operator->() { return Get(); }
    T& operator*() { return *Get(); }

    // Runs T's destructor, frees the memory, and leaves the pointer null (until the next Get).
    void Destroy() { RuntimeStaticBase::Destroy(&Destruct); }

private:
    // T is constructed with the record's label when it takes one.
    static void* Construct(void* memory, MemLabelId label)
    {
        if constexpr (std::is_constructible_v<T, MemLabelId>)
            return new (memory) T(label);
        else
            return new (memory) T();
    }
    static void Destruct(void* object) { static_cast<T*>(object)->~T(); }
    static void NodeCreate(void* self) { static_cast<RuntimeStatic*>(self)->Get(); }
    static void NodeDestroy(void* self) { static_cast<RuntimeStatic*>(self)->Destroy(); }
};
