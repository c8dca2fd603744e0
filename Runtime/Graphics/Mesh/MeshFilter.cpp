/*
 * Keeps a game object's mesh renderer in step with the mesh stored here, reaching the renderer
 * only through the installed hooks. Changes take one path: the ID is stored, the renderer gets it,
 * and then the game object's components are told, so a receiver already sees the new state.
 * Loading, adding a component and destroying the filter run the same hand-over and announcement.
 * Receivers may destroy objects while being told, so code that goes on after an announcement works
 * from saved IDs and checks them first.
 */
#include "Runtime/Graphics/Mesh/MeshFilter.h"

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Graphics/Mesh/MeshRendererHooks.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferUtility.h"

TRELM_IMPLEMENT_OBJECT_CLASS(MeshFilter)

namespace MeshFilterDetail
{
    MeshRendererHooks s_Hooks;
}

void SetMeshRendererHooks(const MeshRendererHooks& hooks)
{
    MeshFilterDetail::s_Hooks = hooks;
}

MeshFilter::MeshFilter(MemLabelId label)
    : Component(label)
{
}

void MeshFilter::RegisterClass()
{
    TypeRegistration registration = MakeObjectTypeRegistration<MeshFilter>("MeshFilter", "", "Core", kClassID);
    registration.initCallback = &MeshFilter::InitializeClass;
    GetTypeManager().RegisterType(registration);
}

void MeshFilter::InitializeClass()
{
    // Older data named the mesh after its level-of-detail form.
    RegisterAllowNameConversion("MeshFilter", "m_LodMesh", "m_Mesh");
    // The message also comes for components other than the filter, which is how a renderer added
    // after it gets the mesh.
    GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), EngineMessages::kOnDidAddComponentMessage, &MeshFilter::OnDidAddComponent, nullptr);
}

void MeshFilter::OnDidAddComponent(Object* receiver, int, void*)
{
    static_cast<MeshFilter*>(receiver)->AssignMeshToRenderer();
}

template<class TransferFunction>
void MeshFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh");
}
TRELM_IMPLEMENT_SERIALIZE(MeshFilter)

Component* MeshFilter::FindRenderer() const
{
    // Without installed hooks the type is null and so is the result, which also keeps callers from
    // using the unset function pointers.
    const TypeRecord* rendererType = MeshFilterDetail::s_Hooks.rendererType;
    GameObject* gameObject = GetGameObjectPtr();
    if (rendererType == nullptr || gameObject == nullptr)
        return nullptr;
    return gameObject->FindComponentByTypeIndex(rendererType);
}

void MeshFilter::NotifyFilterChanged()
{
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SendMessageAny(EngineMessages::kOnMeshFilterChangedMessage, nullptr);
}

void MeshFilter::SetSharedMesh(int32_t meshInstanceID)
{
    m_Mesh.SetInstanceID(meshInstanceID);
    // The ID is stored even without a game object; there is just nobody to tell yet.
    if (GetGameObjectPtr() == nullptr)
        return;
    if (Component* renderer = FindRenderer())
        MeshFilterDetail::s_Hooks.setSharedMesh(*renderer, meshInstanceID);
    // Must stay last: a receiver may destroy this filter, and no member may be used after that.
    NotifyFilterChanged();
}

void MeshFilter::AssignMeshToRenderer()
{
    if (GetGameObjectPtr() == nullptr)
        return;
    Component* renderer = FindRenderer();
    // The renderer is set only when its mesh differs, but the announcement below goes out either
    // way.
    if (renderer != nullptr && MeshFilterDetail::s_Hooks.getSharedMesh(*renderer) != m_Mesh.GetInstanceID())
        MeshFilterDetail::s_Hooks.setSharedMesh(*renderer, m_Mesh.GetInstanceID());
    NotifyFilterChanged();
}

void MeshFilter::AwakeFromLoad(int mode)
{
    Super::AwakeFromLoad(mode);
    AssignMeshToRenderer();
}

void MeshFilter::WillDestroyComponent()
{
    if (GetGameObjectPtr() == nullptr)
        return;
    // The renderer must not keep a mesh from a filter that is going away, so it is cleared before
    // the components are told.
    Component* renderer = FindRenderer();
    if (renderer != nullptr && MeshFilterDetail::s_Hooks.getSharedMesh(*renderer) != 0)
        MeshFilterDetail::s_Hooks.setSharedMesh(*renderer, 0);
    NotifyFilterChanged();
}

Mesh* MeshFilter::GetInstantiatedMesh()
{
    Mesh* current = m_Mesh;
    // The owner makes the copy happen once. A mesh owned by another filter does not match and is
    // copied again.
    if (current != nullptr && current->GetOwner() == GetInstanceID())
        return current;
    Mesh* result = nullptr;
    if (current != nullptr && current->HasVertexDataInMemory())
    {
        result = CreateObjectFromCode<Mesh>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        CopyObjectData(*current, *result);
        result->CheckConsistency();
        result->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        core::string name(current->GetName());
        name.append(" Instance");
        result->SetName(name.c_str());
    }
    else
    {
        // With no vertex data in memory there is nothing to copy, so the stored mesh itself is
        // renamed and taken over.
        result = current != nullptr ? current : CreateObjectFromCode<Mesh>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        GameObject* gameObject = GetGameObjectPtr();
        result->SetName(gameObject != nullptr ? gameObject->GetName() : "");
        result->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    }
    // Set before the hand-over, so a receiver that asks for the filter's own mesh gets this one
    // and not a second copy.
    result->SetOwner(GetInstanceID());
    const int32_t resultID = result->GetInstanceID();
    if (resultID == m_Mesh.GetInstanceID())
        return result;
    Component* renderer = FindRenderer();
    // Read before the renderer gets its new mesh, so that the same range can be put back
    // afterwards.
    const uint32_t range = renderer != nullptr && MeshFilterDetail::s_Hooks.getStaticBatchRange != nullptr ? MeshFilterDetail::s_Hooks.getStaticBatchRange(*renderer) : 0;
    const int32_t rendererID = renderer != nullptr ? renderer->GetInstanceID() : 0;
    SetSharedMesh(resultID);
    // The components told of the change may have destroyed the renderer, the filter or the
    // mesh.
    if (renderer != nullptr && Object::IsRegistered(rendererID, renderer) && MeshFilterDetail::s_Hooks.setStaticBatchRange != nullptr)
        MeshFilterDetail::s_Hooks.setStaticBatchRange(*renderer, range);
    // Looked up by ID, because result may point to a mesh that a receiver has destroyed.
    return static_cast<Mesh*>(Object::IDToPointer(resultID));
}
