#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/TransferFunctions/TransferFlags.h"

PPtrRemapper::PPtrRemapper(uint32_t transferFlags, bool writeBack)
    : m_Flags(transferFlags)
    , m_Reserved {}
    , m_Functor(nullptr)
    , m_MetaFlagStack(kMemTempAlloc)
    , m_CachedMetaFlag(0)
    , m_WriteBack(writeBack)
{
    m_MetaFlagStack.reserve(4);
    m_MetaFlagStack.push_back(0);
}

void PPtrRemapper::PushMetaFlag(uint32_t flags)
{
    m_CachedMetaFlag |= flags;
    m_MetaFlagStack.push_back(m_CachedMetaFlag);
}

void PPtrRemapper::PopMetaFlag()
{
    // The first entry stays: unpaired pops must not empty the stack.
    if (m_MetaFlagStack.size() > 1)
        m_MetaFlagStack.pop_back();
    m_CachedMetaFlag = m_MetaFlagStack.back();
}

void PPtrRemapper::TransferPPtr(int32_t& instanceID, uint32_t metaFlags)
{
    if (metaFlags != 0)
        PushMetaFlag(metaFlags);
    // Without a functor there is no answer: the reference stays as it is.
    TRELM_ASSERT_MSG(m_Functor != nullptr, "PPtrRemapper has no GenerateIDFunctor: set one before the walk");
    if (m_Functor != nullptr)
    {
        const int32_t remapped = m_Functor->RemapInstanceID(instanceID, m_CachedMetaFlag);
        if (m_WriteBack)
            instanceID = remapped;
    }
    if (metaFlags != 0)
        PopMetaFlag();
}

// --- Collecting ----------------------------------------------------------------------------------

// References are only noted here and resolved between walks: resolving may load objects, which
// must not happen in the middle of another object's walk, and a long chain of references must not
// become a deep recursion.
int32_t IDCollectorFunctor::RemapInstanceID(int32_t instanceID, uint32_t metaFlags)
{
    if ((metaFlags & kStrongPPtrMask) != 0 && instanceID != 0 && m_Met.insert(instanceID).second)
        m_Pending.push_back(instanceID);
    return instanceID;
}

void IDCollectorFunctor::WalkPending()
{
    while (!m_Pending.empty())
    {
        const int32_t instanceID = m_Pending.back();
        m_Pending.pop_back();
        Object* object = PPtrResolve::Dereference(instanceID);
        if (object == nullptr || !m_IDs->insert(instanceID).second)
            continue;
        PPtrRemapper remapper(0, false);
        remapper.SetGenerateIDFunctor(this);
        object->TransferRemap(remapper);
    }
}

void CollectReferencedIDs(const PPtr<Object>& object, std::set<int32_t>& ids)
{
    IDCollectorFunctor collector(&ids);
    collector.RemapInstanceID(object.GetInstanceID(), kStrongPPtrMask);
    collector.WalkPending();
}
