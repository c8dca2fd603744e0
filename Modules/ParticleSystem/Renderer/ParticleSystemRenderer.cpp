/*
 * Keeps a particle system's renderer in step with its stored settings, mesh references and
 * visibility. UpdateMeshList turns the references into compact slots of raw mesh pointers, so a
 * changed reference has no effect until it runs; a destroyed mesh's message ends in ForgetMesh,
 * which nulls those pointers. Setters that touch the vertex layout's inputs only zero its hash and
 * leave the rebuild to the next geometry set-up. Visibility callbacks go the other way and cull or
 * uncull the system on the same game object. Base-class calls and mesh resolving may destroy the
 * renderer, so the awake and visibility callbacks check its instance id before going on.
 */
#include "Modules/ParticleSystem/Renderer/ParticleSystemRenderer.h"

#include "Modules/ParticleSystem/Renderer/ParticleRenderNodes.h"
#include "Runtime/Rendering/RenderNodes/RenderNodePreparation.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Misc/Plugins/Plugins.h"

#include "Modules/ParticleSystem/Modules/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Modules/ParticleSystem/System/ParticleSystemState.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderer/RendererUpdateManager.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>
#include <limits>
#include <mutex>

#define TRELM_LOG_SOURCE "Modules/ParticleSystem/ParticleSystemRenderer"

TRELM_IMPLEMENT_OBJECT_CLASS(ParticleSystemRenderer)

namespace
{
    constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // An inverted box, the neutral start for MergeBounds: the first box merged replaces both
    // corners, since min(+inf, x) and max(-inf, x) are x. With no mesh merged the bounds stay
    // inverted.
    MinMaxAABB EmptyBounds()
    {
        return MinMaxAABB(Vector3f(kInfinity, kInfinity, kInfinity), Vector3f(-kInfinity, -kInfinity, -kInfinity));
    }

    void MergeBounds(MinMaxAABB& bounds, const AABB& box)
    {
        const Vector3f lo = box.GetMin(), hi = box.GetMax();
        bounds.m_Min = Vector3f(std::min(bounds.m_Min.x, lo.x), std::min(bounds.m_Min.y, lo.y), std::min(bounds.m_Min.z, lo.z));
        bounds.m_Max = Vector3f(std::max(bounds.m_Max.x, hi.x), std::max(bounds.m_Max.y, hi.y), std::max(bounds.m_Max.z, hi.z));
    }

    // A strip's triangles, read in the mesh's own index format: position j of three distinct
    // indices gives (a, b, d) at even j and (b, a, d) at odd j.
    void ConvertStrip(const SharedMeshData& data, const SubMesh& strip, dynamic_array<uint32_t>& out)
    {
        out.clear();
        const uint32_t count = data.GetReadableIndexCount(strip);
        // Written as j + 2 < count because count is unsigned: count - 2 would wrap for an empty or
        // one-index strip.
        for (uint32_t j = 0; j + 2 < count; ++j)
        {
            const uint32_t a = data.GetIndex(strip, j), b = data.GetIndex(strip, j + 1), d = data.GetIndex(strip, j + 2);
            // A repeated index makes a zero-area triangle, as used to join strips. Skipping it
            // must not shift the winding, so the parity below comes from the strip position j and
            // not from the number of triangles written.
            if (a == b || b == d || a == d)
                continue;
            // Swapping the first two indices at odd positions keeps one winding throughout: the
            // strip 0 1 2 3 gives (0, 1, 2) and then (2, 1, 3).
            const uint32_t triangle[3] = {(j & 1) == 0 ? a : b, (j & 1) == 0 ? b : a, d};
            out.insert(out.end(), triangle, triangle + 3);
        }
    }

    int32_t MaskInteractionPropertyID()
    {
        // The name is looked up on first use and once only, even with several threads calling;
        // later calls just read the index.
        static FastPropertyName name;
        static std::once_flag once;
        std::call_once(once, [] { name.Init("_MaskInteractionEnabled"); });
        return name.index;
    }

    ParticleSystem* FindSystem(Component& component)
    {
        GameObject* gameObject = component.GetGameObjectPtr();
        return gameObject != nullptr ? static_cast<ParticleSystem*>(gameObject->FindComponentByTypeIndex(ParticleSystem::GetTypeStatic())) : nullptr;
    }
}

ParticleSystemRenderer::ParticleSystemRenderer(MemLabelId label)
    : Renderer(label, kRendererParticleSystem)
    , m_MeshSlots{ParticleRendererMeshSlot(this, label), ParticleRendererMeshSlot(this, label), ParticleRendererMeshSlot(this, label),
                  ParticleRendererMeshSlot(this, label)}
{
    ResetSettings();
    SetShadowCastingMode(0);
    SetReceiveShadows(false);
    SetLightProbeUsage(0);
    SetReflectionProbeUsage(0);
}

ParticleSystemRenderer::~ParticleSystemRenderer()
{
    // The buffer is held by a raw pointer, so no member destructor would free it.
    ReleaseMeshInstanceBuffer();
}

void ParticleSystemRenderer::RegisterClass()
{
    TypeRegistration registration = MakeObjectTypeRegistration<ParticleSystemRenderer>("ParticleSystemRenderer", "", "ParticleSystem", kClassID);
    registration.initCallback = &ParticleSystemRenderer::InitializeClass;
    registration.cleanupCallback = &ParticleSystemRenderer::CleanupClass;
    GetTypeManager().RegisterType(registration);
}

namespace
{
    // The stencil states follow the device: made with it, forgotten when it goes.
    void OnGraphicsDeviceEvent(int event)
    {
        if (event == kGfxDeviceEventInitialize)
            CreateParticleMaskStencilStates();
        else if (event == kGfxDeviceEventShutdown)
            ReleaseParticleMaskStencilStates();
    }
}

void ParticleSystemRenderer::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), EngineMessages::kOnDidModifyMeshDeleteMessage, &ParticleSystemRenderer::OnMeshDestroyed,
                                                nullptr);
    RegisterRendererTypeCallbacks(kRendererParticleSystem, &PrepareParticleRenderNodes, &PrepareParticleRenderNodesChecked, nullptr, nullptr, nullptr);
    RegisterParticleRendererBounds();
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    // The IsRegistered tests keep a repeated InitializeClass from adding the same callback twice.
    if (!callbacks.AfterEngineGraphics().IsRegistered(&CreateParticleMaskStencilStates))
        callbacks.AfterEngineGraphics().Register(&CreateParticleMaskStencilStates);
    if (!callbacks.GraphicsDeviceEvent().IsRegistered(&OnGraphicsDeviceEvent))
        callbacks.GraphicsDeviceEvent().Register(&OnGraphicsDeviceEvent);
}

void ParticleSystemRenderer::CleanupClass()
{
    // Unregistered before the release, so neither callback can make the states again afterwards.
    GlobalCallbacks::Get().AfterEngineGraphics().Unregister(&CreateParticleMaskStencilStates);
    GlobalCallbacks::Get().GraphicsDeviceEvent().Unregister(&OnGraphicsDeviceEvent);
    ReleaseParticleMaskStencilStates();
}

void ParticleSystemRenderer::OnMeshDestroyed(Object* receiver, int, void* data)
{
    static_cast<ParticleSystemRenderer*>(receiver)->ForgetMesh(*static_cast<Mesh*>(data));
}

// --- Component -------------------------------------------------------------------------------

void ParticleSystemRenderer::ResetSettings()
{
    // The default block carries layout hash 0 and null meshes, so this one assignment also makes
    // the layout stale and drops the resolved pointers.
    m_Settings = ParticleRendererSettings();
    m_Settings.meshBounds = EmptyBounds();
    for (PPtr<Mesh>& reference : m_MeshReferences)
        reference = PPtr<Mesh>();
    m_MaskInteraction = kParticleMaskNone;
}

void ParticleSystemRenderer::Reset()
{
    ResetSettings();
}

void ParticleSystemRenderer::SendResetMessage()
{
    Renderer::Reset();
    ResetSettings();
}

void ParticleSystemRenderer::AwakeFromLoad(int mode)
{
    // Taken before the base call: if that destroys the object, the id can no longer be read from
    // it.
    const int32_t id = GetInstanceID();
    Super::AwakeFromLoad(mode);
    if (!Object::StillExists(id, this))
        return;
    if (GetMaterialCount() <= 1)
        SetMaterialCount(2);
    UpdateMeshList();
    if (Object::StillExists(id, this))
        UpdateMaskInteractionProperty();
}

void ParticleSystemRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    ParticleRendererSettings& s = m_Settings;
    // The negated test also catches NaN, which fails every comparison. Min is settled first
    // because max is then held against it: min -1 with max -0.5 gives 0 and 0, min 0.3 with max
    // 0.1 gives 0.3 and 0.3.
    if (!(s.minParticleSize > 0.0f))
        s.minParticleSize = 0.0f;
    if (!(s.maxParticleSize > s.minParticleSize))
        s.maxParticleSize = s.minParticleSize;
    // NaN fails both tests and becomes 0.
    const auto unit = [](float& value) { value = value > 0.0f ? std::min(value, 1.0f) : 0.0f; };
    unit(s.normalDirection);
    unit(s.flip.x);
    unit(s.flip.y);
    unit(s.flip.z);
}

void ParticleSystemRenderer::RendererBecameVisible()
{
    const int32_t id = GetInstanceID();
    Super::RendererBecameVisible();
    if (!Object::StillExists(id, this))
        return;
    if (ParticleSystem* system = FindSystem(*this))
        system->Uncull();
}

void ParticleSystemRenderer::RendererBecameInvisible()
{
    const int32_t id = GetInstanceID();
    Super::RendererBecameInvisible();
    if (!Object::StillExists(id, this))
        return;
    ParticleSystem* system = FindSystem(*this);
    // Culling needs a renderer still in the scene, a system not culled already and a culling mode
    // that allows simulation to stop.
    if (system != nullptr && IsInScene() && !system->GetState().isCulled && system->GetEffectiveCullingMode() != kCullingAlwaysSimulate)
        system->Cull();
}

void ParticleSystemRenderer::SetMaterial(PPtr<Material> material, int32_t index)
{
    Super::SetMaterial(material, index);
    if (index == 0)
        InvalidateLayout();
}

void ParticleSystemRenderer::SetRenderMode(uint16_t mode)
{
    // Setting the mode it already has keeps the built layout.
    if (mode != m_Settings.renderMode)
        InvalidateLayout();
    m_Settings.renderMode = mode;
}

void ParticleSystemRenderer::SetVertexStreams(const uint8_t* ids, size_t count)
{
    uint8_t* list = m_Settings.vertexStreams;
    // Clears what a longer earlier list left behind the new end marker. ids must not point into
    // this list, as it is wiped before the copy.
    std::fill(list, list + kParticleVertexStreamListSize, uint8_t(0));
    // One byte stays free for the marker: of 50 ids the first 46 are kept and the marker goes to
    // index 46, the last of the 47.
    const size_t kept = std::min<size_t>(count, kMaxParticleVertexStreams);
    std::copy(ids, ids + kept, list);
    list[kept] = kParticleStreamEndOfStreams;
    InvalidateLayout();
}

void ParticleSystemRenderer::SetMaskInteraction(int32_t interaction)
{
    m_MaskInteraction = interaction;
    UpdateMaskInteractionProperty();
}

// --- Meshes ----------------------------------------------------------------------------------

void ParticleSystemRenderer::ClearMeshSlot(int slot)
{
    m_Settings.meshes[slot] = nullptr;
    m_MeshSlots[slot].link.Detach();
    m_MeshSlots[slot].stripTriangles.clear();
}

// Expects a mesh with exactly one submesh, as only submesh 0 is read, and slots resolved in
// ascending order, as the duplicate search looks at lower slots only. The bounds only grow here,
// so the caller empties them first.
void ParticleSystemRenderer::ResolveMeshSlot(Mesh& mesh, int slot)
{
    ParticleRendererMeshSlot& entry = m_MeshSlots[slot];
    m_Settings.meshes[slot] = &mesh;
    const SubMesh& subMesh = mesh.GetSubMesh(0);
    if (subMesh.topology == kPrimitiveTriangleStrip)
        ConvertStrip(mesh.GetSharedMeshData(), subMesh, entry.stripTriangles);
    else
        entry.stripTriangles.clear();
    // One entry per mesh in its user list, however many slots hold it.
    DependentsList& users = mesh.GetObjectUsers();
    bool listed = false;
    for (int k = 0; k < slot; ++k)
        listed = listed || m_MeshSlots[k].link.GetList() == &users;
    // For meshes A, B, A the slots 0 and 1 hold the links and slot 2 detaches its own. A link
    // already in the right list is left alone.
    if (listed)
        entry.link.Detach();
    else if (entry.link.GetList() != &users)
        users.AttachLink(entry.link);
    MergeBounds(m_Settings.meshBounds, mesh.GetBounds());
}

void ParticleSystemRenderer::UpdateMeshList()
{
    const int32_t id = GetInstanceID();
    m_Settings.meshBounds = EmptyBounds();
    // The next free slot, never ahead of i: references null, A, null, B fill slots 0 and 1, and
    // the loop at the end clears 2 and 3.
    int next = 0;
    for (int i = 0; i < kParticleRendererMeshCount; ++i)
    {
        // Resolving may load and awake objects that destroy this renderer.
        Mesh* mesh = m_MeshReferences[i].Get();
        if (!Object::StillExists(id, this))
            return;
        if (mesh == nullptr)
            continue;
        if (!mesh->IsReadable() && !mesh->GetKeepVertices())
        {
            TRELM_WARNING_OBJECT(id,
                                 "No mesh data available for mesh %s on particle system %s. Make sure Read/Write Enabled is set in the importer to work "
                                 "on the particle system renderer",
                                 mesh->GetName(), GetName());
            // The reference itself is dropped, so the next rebuild does not warn about this mesh
            // again. A mesh with the wrong submesh count keeps its reference and is tested, and
            // reported, on each rebuild.
            m_MeshReferences[i] = PPtr<Mesh>();
            continue;
        }
        if (mesh->GetSubMeshCount() != 1)
        {
            TRELM_ERROR_OBJECT(id, "Particle system meshes will only work with exactly one (1) sub mesh");
            continue;
        }
        ResolveMeshSlot(*mesh, next++);
    }
    for (int slot = next; slot < kParticleRendererMeshCount; ++slot)
        ClearMeshSlot(slot);
}

void ParticleSystemRenderer::ForgetMesh(Mesh& mesh)
{
    // Goes through all slots without stopping at the first match, since several may hold the same
    // mesh while only one of them carries the link. The mesh bounds still include the lost mesh
    // until UpdateMeshList.
    for (int slot = 0; slot < kParticleRendererMeshCount; ++slot)
    {
        if (m_Settings.meshes[slot] == &mesh)
        {
            m_Settings.meshes[slot] = nullptr;
            m_MeshSlots[slot].link.Detach();
        }
    }
}

int ParticleSystemRenderer::GetMeshCount() const
{
    int count = 0;
    // Counts references, not slots: a live mesh that UpdateMeshList turned away for its submesh
    // count is included, so the result can exceed the number of resolved meshes.
    for (const PPtr<Mesh>& reference : m_MeshReferences)
        count += reference.Get() != nullptr ? 1 : 0;
    return count;
}

// --- System ----------------------------------------------------------------------------------

void ParticleSystemRenderer::UpdateMaskInteractionProperty()
{
    ShaderPropertySheet& sheet = GetOrCreateCustomProperties();
    sheet.Reserve(1);
    sheet.SetFloat(MaskInteractionPropertyID(), 0, m_MaskInteraction != kParticleMaskNone ? 1.0f : 0.0f);
    // Comes after the write so that the hash covers the new value.
    sheet.ComputeHash();
}

void ParticleSystemRenderer::UpdateRendererBoundsNow()
{
    if (IsInScene())
        RendererUpdateManager::Get().UpdateSingleRenderer(*this, nullptr);
}

void ParticleSystemRenderer::SetVisibleBySystem(bool hasParticles, ParticleSystem* system)
{
    // A stop leaves the bounds as they were, since nothing is about to be drawn with them.
    if (hasParticles)
        UpdateRendererBoundsNow();
    // A null system is accepted: only the transform interest is skipped. An inactive game object
    // gets no interest even when there are particles.
    if (system != nullptr)
        system->SetTransformInterest(hasParticles && GetGameObject().IsActive());
    SetOwnerVisible(hasParticles);
}
