/*
 * Implements the type-independent half of RuntimeStatic: the template passes in the size and the
 * construct and destruct functions, and this code handles names, memory, locking and publishing of
 * the pointer.
 */
#include "Runtime/Utilities/RuntimeStatic.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <cstring>

namespace
{
    void CopyName(char (&dest)[RuntimeStaticBase::kNameCapacity], const char* source)
    {
        if (source == nullptr)
            source = "";
        // Stops at 31 bytes, leaving room for the terminator; a 40-character name keeps its first
        // 31.
        size_t length = strnlen(source, RuntimeStaticBase::kNameCapacity - 1);
        memcpy(dest, source, length);
        dest[length] = 0;
    }
}

// Passes this as the node's user data, which is how the static callbacks find their object.
RuntimeStaticBase::RuntimeStaticBase(MemLabelId label, size_t alignment, const char* areaName, const char* objectName,
    RegisterRuntimeInitializeAndCleanup::CallbackFunction create, RegisterRuntimeInitializeAndCleanup::CallbackFunction destroy)
    : m_Object(nullptr)
    , m_Label(label)
    , m_Alignment(alignment)
    , m_Node(create, destroy, 0, this)
{
    SetNames(areaName, objectName);
}

void RuntimeStaticBase::SetNames(const char* areaName, const char* objectName)
{
    CopyName(m_AreaName, areaName);
    CopyName(m_ObjectName, objectName);
}

void* RuntimeStaticBase::Initialize(size_t size, ConstructFunction construct)
{
    m_Lock.WriteLock();
    // Checked again under the lock: another thread may have created the object between the
    // caller's unlocked check and this point.
    void* object = m_Object.load(std::memory_order_acquire);
    if (object == nullptr)
    {
        void* memory = AllocateLabelled(size, m_Alignment, m_Label, 0, "Runtime/Utilities/RuntimeStatic", 13);
        object = construct(memory, m_Label);
        // Stored after construction, so a thread that sees the pointer also sees the finished
        // object.
        m_Object.store(object, std::memory_order_release);
    }
    m_Lock.WriteUnlock();
    return object;
}

// Takes no lock, so no other thread may still be using or creating the object. Without an object
// it does nothing, which makes a repeated call harmless.
void RuntimeStaticBase::Destroy(DestructFunction destruct)
{
    void* object = m_Object.load(std::memory_order_acquire);
    if (object == nullptr)
        return;
    destruct(object);
    FreeLabelled(object, m_Label);
    m_Object.store(nullptr, std::memory_order_release);
}
