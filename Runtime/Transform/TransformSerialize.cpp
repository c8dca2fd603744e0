// The serialized form of Transform and UI::RectTransform: the three local values (from and into
// the serialized copies, which mirror the slot while the transform has storage), the child and
// father references, and the rect transform's five layout vectors.

#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"

#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/SerializeTransfer.h"

namespace
{
    // Vector and rotation nodes; text serializers write them in flow style.
    const uint32_t kFlowMappingStyle = 0x200000;
    const uint32_t kHideInEditor = 0x1;

    // What a reference names after a walk: a kind that reads or remaps may have changed the ID.
    // Another class than a transform, or nothing, reads as null. A read of the persistent manager
    // preallocates it: loading it here would awake it before it is read.
    Transform* ResolveTransform(const PPtr<Transform>& reference, Transform* current, uint32_t transferFlags)
    {
        if (current != nullptr && current->GetInstanceID() == reference.GetInstanceID())
            return current;
        if ((transferFlags & kThreadedSerialization) != 0)
            return static_cast<Transform*>(PPtrResolve::PreallocateAs(reference.GetInstanceID(), Transform::GetTypeStatic()));
        return reference.Get();
    }
}

template<class TransferFunction>
void Transform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (m_Hierarchy != nullptr)
        CopyToSerializedCopies();
    transfer.Transfer(m_LocalRotation, "m_LocalRotation", kFlowMappingStyle);
    transfer.Transfer(m_LocalPosition, "m_LocalPosition", kFlowMappingStyle);
    transfer.Transfer(m_LocalScale, "m_LocalScale", kFlowMappingStyle);
    // A copy onto a live object keeps its own place in the tree.
    if (!(transfer.GetFlags() & kIsCopyingObject))
    {
        dynamic_array<PPtr<Transform>> children(kMemTempAlloc);
        children.reserve(m_Children.size());
        for (Transform* child : m_Children)
            children.push_back(PPtr<Transform>(child));
        transfer.Transfer(children, "m_Children", kStrongPPtrMask | kHideInEditor);
        transfer.Align();
        PPtr<Transform> father(m_Father);
        transfer.Transfer(father, "m_Father", kHideInEditor);

        const size_t kept = m_Children.size();
        m_Children.resize_initialized(children.size(), nullptr);
        for (size_t i = 0; i < children.size(); ++i)
            m_Children[i] = ResolveTransform(children[i], i < kept ? m_Children[i] : nullptr, transfer.GetFlags());
        m_Father = ResolveTransform(father, m_Father, transfer.GetFlags());
    }
    if (m_Hierarchy != nullptr)
        ApplySerializedCopies();
}
TRELM_IMPLEMENT_SERIALIZE(Transform)

namespace UI
{
template<class TransferFunction>
void RectTransform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AnchorMin, "m_AnchorMin", kFlowMappingStyle);
    transfer.Transfer(m_AnchorMax, "m_AnchorMax", kFlowMappingStyle);
    transfer.Transfer(m_AnchoredPosition, "m_AnchoredPosition", kFlowMappingStyle);
    transfer.Transfer(m_SizeDelta, "m_SizeDelta", kFlowMappingStyle);
    transfer.Transfer(m_Pivot, "m_Pivot", kFlowMappingStyle);
    m_RectDirty = 1;
}
TRELM_IMPLEMENT_SERIALIZE(RectTransform)
}
