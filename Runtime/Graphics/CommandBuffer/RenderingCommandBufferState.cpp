/*
 * Turns a recorded command buffer into the state its execution needs. Setup resolves the buffer's
 * ID lists, fills the built-in render target slots and adds one render node per draw entry to the
 * queue, and Destroy gives back what the state holds. Between the two, getters translate the
 * buffer's indices into live objects, and the render target lookups consult built-in slots and the
 * active temporary list. Objects are mostly kept as instance IDs and looked up again on use, so
 * one destroyed in the meantime reads as null instead of as a stale pointer.
 */
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBufferState.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Cameras/CameraStack.h"
#include "Runtime/Rendering/Cameras/RenderManager.h"
#include "Runtime/Rendering/RenderNodes/RenderNodePreparation.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/Rendering/RenderNodes/MeshNode.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderingData.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/SharedMaterialData.h"

#include <new>

#include "Runtime/Logging/LogTiers.h"
#define TRELM_LOG_SOURCE "Runtime/Graphics/CommandBuffer/RenderingCommandBufferState"

namespace RenderCommandStateSetupDetail
{
    // Used while setting up and for direct instance IDs, since this lookup may load the object. An
    // ID of 0 means no object, and an object of another type gives null through the dynamic_cast.
    template<class T>
    T* Resolve(int32_t instanceID)
    {
        return instanceID != 0 ? dynamic_cast<T*>(Object::IDToPointerMaybeLoad(instanceID, 0)) : nullptr;
    }

    // An object resolved at set-up, if it still exists.
    template<class T>
    T* Live(int32_t instanceID)
    {
        return instanceID != 0 ? dynamic_cast<T*>(Object::IDToPointer(instanceID)) : nullptr;
    }

    // Inverse of the lookups above: null becomes 0, which they turn back into null.
    template<class T>
    int32_t IDOf(const T* object)
    {
        return object != nullptr ? object->GetInstanceID() : 0;
    }

    // Index check shared by the getters. With three IDs, index 2 gives the last one, while -1 and
    // 3 give 0, which Live then reports as null.
    int32_t At(const dynamic_array<int32_t>& ids, int32_t index)
    {
        return index >= 0 && size_t(index) < ids.size() ? ids[size_t(index)] : 0;
    }

    // Rebuilds a property name from its raw index so that log messages can show text instead of a
    // number.
    const char* PropertyText(int32_t nameID)
    {
        FastPropertyName name;
        name.index = nameID;
        return name.GetName();
    }
}

using namespace RenderCommandStateSetupDetail;

// Returns each texture to the pool only if its instance ID still maps to the same pointer; a
// texture destroyed in the meantime is skipped. Clearing the list afterwards keeps a second call
// from releasing the same textures again.
void ReleaseTemporaryRTList(TemporaryRTList& list)
{
    RenderBufferManager::Textures& pool = GetRenderBufferManager().GetTextures();
    for (const TemporaryRTPair& pair : list)
        if (Object::IDToPointer(pair.instanceID) == pair.texture)
            pool.ReleaseTempBuffer(pair.texture);
    list.clear();
}

// Temporaries go to the state's own list unless Setup swaps in an external one.
RenderingCommandBufferState::RenderingCommandBufferState(const RenderingCommandBuffer& buffer)
    : m_Buffer(buffer)
    , m_ActiveTemporaries(&m_OwnTemporaries)
    , m_OwnTemporaries(kMemRenderer)
    , m_RenderTextures(kMemTempAlloc)
    , m_Textures(kMemTempAlloc)
    , m_Materials(kMemTempAlloc)
    , m_Shaders(kMemTempAlloc)
    , m_MaterialData(kMemTempAlloc)
    , m_DrawEntryNodes(kMemTempAlloc)
{
}

// The caller must hand the result to Destroy. The order matters: draw entry nodes look up
// materials through the lists that ResolveLists fills. When an external list is given, temporaries
// are looked up there and stay the caller's to release.
RenderingCommandBufferState* RenderingCommandBufferState::Setup(const RenderingCommandBuffer& buffer, RenderNodeQueue& queue, TemporaryRTList* external,
                                                                RenderTexture* const* cameraTarget)
{
    RenderingCommandBufferState* state = TRELM_NEW(RenderingCommandBufferState, kMemTempAlloc)(buffer);
    state->ResolveLists();
    if (external != nullptr)
        state->m_ActiveTemporaries = external;
    state->FillBuiltinTargets(cameraTarget);
    state->MakeDrawEntryNodes(queue);
    // Set last, because GetAndCheckRT and FindTempRTPair refuse to work until it is true.
    state->m_IsSetup = true;
    return state;
}

// Accepts null. Only the state's own temporaries are released here, not those of an external list.
void RenderingCommandBufferState::Destroy(RenderingCommandBufferState* state)
{
    if (state == nullptr)
        return;
    ReleaseTemporaryRTList(state->m_OwnTemporaries);
    // Balances the AcquireSharedMaterialData calls in ResolveLists; entries whose material did not
    // resolve are null.
    for (SharedMaterialData*& data : state->m_MaterialData)
        if (data != nullptr)
            SharedObject::Release(data);
    TRELM_DELETE(state, kMemTempAlloc);
}

// Pushes one entry per recorded ID even when it fails to resolve, so an index stored in the buffer
// stays valid for the matching list. The material, shader and material data lists run in parallel:
// index 2 refers to the same material in all three.
void RenderingCommandBufferState::ResolveLists()
{
    for (int32_t id : m_Buffer.GetRenderTextureIDs())
        m_RenderTextures.push_back(IDOf(Resolve<RenderTexture>(id)));
    for (int32_t id : m_Buffer.GetTextureIDs())
        m_Textures.push_back(IDOf(Resolve<Texture>(id)));
    for (int32_t id : m_Buffer.GetMaterialIDs())
    {
        Material* material = Resolve<Material>(id);
        m_Materials.push_back(IDOf(material));
        m_Shaders.push_back(material != nullptr ? IDOf(material->GetShader()) : 0);
        m_MaterialData.push_back(material != nullptr ? material->AcquireSharedMaterialData() : nullptr);
    }
}

// Without a current camera the slots are not filled from one, though the override at the end still
// applies.
void RenderingCommandBufferState::FillBuiltinTargets(RenderTexture* const* cameraTarget)
{
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (camera != nullptr)
    {
        GfxDevice& device = GetGfxDevice();
        // A depth-only pass has no colour surface, so the depth surface identifies the active
        // target instead.
        RenderSurfaceBase* surface = device.GetActiveRenderColorSurface(0);
        if (surface == nullptr)
            surface = device.GetActiveRenderDepthSurface();
        m_Builtin[kBuiltinRTCurrentActive] = IDOf(RenderTexture::FindBySurface(surface));
        m_Builtin[kBuiltinRTCameraTarget] = IDOf(camera->GetTargetTexture());
        m_Builtin[kBuiltinRTDepth] = IDOf(camera->GetDepthTexture());
        m_Builtin[kBuiltinRTDepthNormals] = IDOf(camera->GetDepthNormalsTexture());
        if (const CameraStackRenderingState* stack = manager->GetCurrentStackState())
            for (int type = 5; type < kBuiltinTargetCount; ++type)
                m_Builtin[type] = IDOf(stack->GetTemporaryBuiltin(type));
    }
    // The outer pointer says whether to override, the inner one what with. A non-null cameraTarget
    // pointing at null therefore sets the slot to 0, replacing the camera's own target. This must
    // follow the camera block, or that would overwrite it.
    if (cameraTarget != nullptr)
        m_Builtin[kBuiltinRTCameraTarget] = IDOf(*cameraTarget);
}

namespace RenderCommandStateSetupDetail
{
    // Has the signature a node's cleanup callback needs and forwards to the mesh node cleanup.
    void ReleaseMeshRecord(RenderNodeQueue& queue, uint32_t nodeIndex)
    {
        MeshNode::Cleanup(queue, nodeIndex);
    }
}

// Appends one node per draw entry and records its index, or -1 when the entry cannot be drawn. A
// renderer takes precedence over a mesh, and both need a live material.
void RenderingCommandBufferState::MakeDrawEntryNodes(RenderNodeQueue& queue)
{
    const dynamic_array<RenderCommandDrawEntry>& entries = m_Buffer.GetDrawEntries();
    if (entries.empty())
        return;
    // Jobs the firing loop's draws scheduled may still read nodes: growing the array moves them.
    queue.SyncDependencies();
    dynamic_array<RenderNode>& nodes = queue.GetNodes();
    // Entry i owns node first + i: with 10 nodes queued and 3 entries, they get nodes 10 to 12.
    // Skipped entries leave a default node in place, so later indices do not shift.
    const size_t first = nodes.size();
    nodes.resize_initialized(first + entries.size(), RenderNode{});
    RenderNodePageBlock pages(queue);
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const RenderCommandDrawEntry& entry = entries[i];
        const uint32_t nodeIndex = uint32_t(first + i);
        const bool hasMaterial = GetMaterial(entry.materialIndex) != nullptr;
        int32_t written = -1;
        if (Renderer* renderer = Resolve<Renderer>(entry.rendererID); renderer != nullptr && hasMaterial)
        {
            written = PrepareRendererRenderNode(queue, *renderer, nodeIndex);
        }
        else if (Mesh* mesh = Resolve<Mesh>(entry.meshID); mesh != nullptr && hasMaterial)
        {
            const SharedMaterialData* data = GetMaterialData(entry.materialIndex);
            // Instanced draws need material data with instancing enabled; otherwise the error is
            // logged and the entry stays at -1.
            if ((entry.flags & kDrawEntryInstanced) != 0 && (data == nullptr || !data->m_InstancingEnabled))
            {
                const Material* material = GetMaterial(entry.materialIndex);
                TRELM_ERROR_OBJECT(material->GetInstanceID(), "CommandBuffer: material '%s' cannot be used with DrawMeshInstanced because it doesn't enable instancing.",
                                   material->GetName());
            }
            else if (void* memory = pages.Allocate(uint32_t(sizeof(MeshRenderingData))))
            {
                // Pending vertex or index changes are applied before Init reads the mesh into the
                // record.
                if ((mesh->GetFlags() & (Mesh::kVertexDataDirty | Mesh::kIndexDataDirty)) != 0)
                    mesh->CreateMesh();
                // The record is constructed in the queue's page memory, so it is not deleted
                // individually; the node's cleanup callback handles it.
                MeshRenderingData* record = new (memory) MeshRenderingData();
                MeshRenderingData::Init(*record, *mesh, nullptr);
                RenderNode& node = queue.GetNode(nodeIndex);
                node.customData = record;
                node.assetID = mesh->GetMeshID();
                node.cleanup = ReleaseMeshRecord;
                written = int32_t(nodeIndex);
            }
        }
        // Runs for failed entries too, keeping this list aligned with the buffer's draw entries.
        m_DrawEntryNodes.push_back(written);
    }
}

Texture* RenderingCommandBufferState::GetTexture(int32_t index) const
{
    return Live<Texture>(At(m_Textures, index));
}

RenderTexture* RenderingCommandBufferState::GetRenderTexture(int32_t index) const
{
    return Live<RenderTexture>(At(m_RenderTextures, index));
}

Material* RenderingCommandBufferState::GetMaterial(int32_t index) const
{
    return Live<Material>(At(m_Materials, index));
}

Shader* RenderingCommandBufferState::GetShader(int32_t index) const
{
    return Live<Shader>(At(m_Shaders, index));
}

// Returns the pointer acquired at set-up, which stays referenced until Destroy, rather than asking
// the material again.
const SharedMaterialData* RenderingCommandBufferState::GetMaterialData(int32_t index) const
{
    return index >= 0 && size_t(index) < m_MaterialData.size() ? m_MaterialData[size_t(index)] : nullptr;
}

RenderTexture* RenderingCommandBufferState::GetBuiltinTarget(int type) const
{
    return type >= 0 && type < kBuiltinTargetCount ? Live<RenderTexture>(m_Builtin[type]) : nullptr;
}

// A result of -1 means either an index out of range or an entry that produced no node.
int32_t RenderingCommandBufferState::GetDrawEntryNode(int32_t entry) const
{
    return entry >= 0 && size_t(entry) < m_DrawEntryNodes.size() ? m_DrawEntryNodes[size_t(entry)] : -1;
}

// True means the identifier is acceptable, not that texture is non-null. Built-in types are tested
// first, then the name is looked up among the temporaries.
bool RenderingCommandBufferState::GetAndCheckRT(int32_t builtinType, int32_t nameID, const char* context, Texture*& texture)
{
    if (!m_IsSetup)
    {
        TRELM_ERROR("CommandBufferState %s GetAndCheckRT called while command buffer is not setup for execution", m_Buffer.GetName().c_str());
        return false;
    }
    // Asks the device instead of using the slot filled at set-up, since commands can change the
    // active target during execution.
    if (builtinType == kBuiltinRTCurrentActive)
    {
        texture = RenderTexture::FindBySurface(GetGfxDevice().GetActiveRenderColorSurface(0));
        return true;
    }
    if (builtinType >= kBuiltinRTCameraTarget && builtinType < kBuiltinTargetCount)
    {
        texture = GetBuiltinTarget(builtinType);
        // A null camera target is valid and means the camera has no target texture, so only the
        // other built-in types warn.
        if (builtinType == kBuiltinRTCameraTarget || texture != nullptr)
            return true;
        TRELM_WARNING("CommandBuffer: built-in render texture type %i not found while executing %s (%s)", builtinType, m_Buffer.GetName().c_str(), context);
        return false;
    }
    // No name was given, so this succeeds and leaves texture as the caller set it.
    if (nameID == -1)
        return true;
    if (TemporaryRTPair* pair = FindTempRTPair(nameID); pair != nullptr && pair->texture != nullptr)
    {
        texture = pair->texture;
        return true;
    }
    texture = nullptr;
    TRELM_WARNING("CommandBuffer: temporary render texture %s not found while executing %s (%s)", PropertyText(nameID), m_Buffer.GetName().c_str(), context);
    return false;
}

// Returns the first pair with this name, or null if there is none. The pair may come back with a
// null texture when its texture has been destroyed, so callers must check both.
TemporaryRTPair* RenderingCommandBufferState::FindTempRTPair(int32_t nameID)
{
    if (!m_IsSetup)
    {
        TRELM_ERROR("CommandBufferState %s FindTempRTPair %s called while command buffer is not setup for execution", m_Buffer.GetName().c_str(),
                    PropertyText(nameID));
        return nullptr;
    }
    for (TemporaryRTPair& pair : *m_ActiveTemporaries)
    {
        if (pair.nameID != nameID)
            continue;
        if (Object::IDToPointer(pair.instanceID) != pair.texture)
            pair.texture = nullptr;
        return &pair;
    }
    return nullptr;
}

// A non-zero instance ID wins over the built-in type and name, and gives null without a warning if
// it does not resolve.
Texture* RenderingCommandBufferState::ResolveResourceIdentifier(int32_t builtinType, int32_t nameID, int32_t instanceID, const char* context)
{
    if (instanceID != 0)
        return Resolve<Texture>(instanceID);
    // Must start as null, because GetAndCheckRT can return true without writing to it.
    Texture* texture = nullptr;
    return GetAndCheckRT(builtinType, nameID, context, texture) ? texture : nullptr;
}
