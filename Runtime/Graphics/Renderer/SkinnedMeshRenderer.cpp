/*
 * Maps a mesh's bones to the nearest Animator's skeleton and fills the records that skinning jobs
 * read. BindAnimator turns the mesh's bone name hashes into skeleton indices; the two request
 * builders bind on demand and lend those indices to a record by pointer. Changing the mesh,
 * rebinding, the animator's clear or destruction and the renderer's own destruction pass through
 * UnbindAnimator, which waits for the job fence before the indices go. Bone and blend shape counts
 * come from m_CachedMesh, which SetMesh empties and GetMesh fills, so GetMesh has to run in
 * between.
 */
#include "Runtime/Graphics/Renderer/SkinnedMeshRenderer.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshSkinning.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/IAnimatorSkinMatrices.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"

#include <cstring>

#define TRELM_LOG_SOURCE "./Runtime/Graphics/Mesh/SkinnedMeshRenderer"

TRELM_IMPLEMENT_OBJECT_CLASS(SkinnedMeshRenderer)

namespace SkinnedMeshRendererDetail
{
    // One value shared by all skinned renderers; it reaches the bones-per-vertex choice along with
    // the renderer's own quality and the mesh's count.
    int32_t s_QualityLevelBones = 4;

    // The nearest Animator: on the game object, else on each parent's in turn.
    Object* FindNearestAnimator(GameObject& gameObject)
    {
        const TypeRecord* animator = GetTypeManager().FindTypeByName("Animator");
        if (animator == nullptr)
            return nullptr;
        for (Transform* transform = gameObject.GetTransformPtr(); transform != nullptr; transform = transform->GetParent())
        {
            GameObject* owner = transform->GetGameObjectPtr();
            // A transform without a game object is passed over, and the search goes on with its
            // parent.
            if (owner == nullptr)
                continue;
            if (Component* found = owner->FindComponentByTypeIndex(animator))
                return found;
        }
        return nullptr;
    }

    // Adapts the typed routine to the hook's untyped signature. The routine is looked up again
    // when the job runs; if it is gone by then, the output is left unwritten.
    void RunAnimatorSkinning(void* record)
    {
        if (CalculateAnimatorSkinMatricesFunc routine = GetCalculateAnimatorSkinMatrices())
            routine(static_cast<AnimatorSkinMatricesRecord*>(record));
    }
}

SkinnedMeshRenderer::SkinnedMeshRenderer(MemLabelId label)
    : Renderer(label, kRendererSkinnedMesh)
    , m_BoneIDs(label)
    , m_SkeletonIndices(label)
    , m_BlendShapeWeights(label)
{
}

SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    // The animator's event list holds a pointer to this renderer, so it must be removed before the
    // object goes away.
    UnbindAnimator();
    LeaveManager();
}

void SkinnedMeshRenderer::SetQualityLevelBones(int32_t bones)
{
    SkinnedMeshRendererDetail::s_QualityLevelBones = bones;
}

void SkinnedMeshRenderer::SetMesh(PPtr<Mesh> mesh)
{
    // The skeleton indices belong to the old mesh's bones; once unbound, the next request maps the
    // new mesh's.
    UnbindAnimator();
    m_Mesh = mesh;
    m_CachedMesh = nullptr;
}

Mesh* SkinnedMeshRenderer::GetMesh()
{
    // Resolves the reference and keeps the pointer for the const getters, which read only the
    // cached mesh and answer from 0 bones or shapes while it is null.
    m_CachedMesh = m_Mesh;
    return m_CachedMesh;
}

int32_t SkinnedMeshRenderer::GetBindposeCount() const
{
    return m_CachedMesh != nullptr ? int32_t(m_CachedMesh->GetBindPoses().size()) : 0;
}

void SkinnedMeshRenderer::SetBlendShapeWeights(const float* weights, size_t count)
{
    m_BlendShapeWeights.clear();
    m_BlendShapeWeights.insert(m_BlendShapeWeights.end(), weights, weights + count);
}

int32_t SkinnedMeshRenderer::GetActiveBlendShapeCount() const
{
    if (m_CachedMesh == nullptr)
        return 0;
    return ComputeActiveBlendShapeCount(m_BlendShapeWeights.data(), m_BlendShapeWeights.size(), m_CachedMesh->GetBlendShapeData());
}

int32_t SkinnedMeshRenderer::GetBonesPerVertex(bool useQualitySettings) const
{
    const int32_t meshBones = m_CachedMesh != nullptr ? m_CachedMesh->GetBonesPerVertex() : 0;
    return ComputeBonesPerVertex(m_Quality, useQualitySettings, SkinnedMeshRendererDetail::s_QualityLevelBones, meshBones);
}

// Resolves the root bone by instance ID and checks its type, so an ID that finds no object, or one
// that is not a Transform, falls back to the static batch or root transform.
Transform* SkinnedMeshRenderer::GetActualRootBone()
{
    Object* root = Object::IDToPointer(m_RootBone.GetInstanceID());
    if (root != nullptr && root->GetType()->IsDerivedFrom(Transform::GetTypeStatic()))
        return static_cast<Transform*>(root);
    return GetStaticBatchOrRootTransform();
}

void SkinnedMeshRenderer::OnAnimatorEvent(void* userData, Object*, int eventKind)
{
    // The animator's clear, and its destruction: nothing may point at it afterwards.
    if (eventKind == kAnimatorClearEvent || eventKind == kWillDestroyEvent)
        static_cast<SkinnedMeshRenderer*>(userData)->UnbindAnimator();
}

void SkinnedMeshRenderer::BindAnimator()
{
    // Leaves any earlier animator first, so the event is not registered twice and no old indices
    // survive a failure below.
    UnbindAnimator();
    Mesh* mesh = GetMesh();
    GameObject* gameObject = GetGameObjectPtr();
    if (mesh == nullptr || gameObject == nullptr)
        return;
    const dynamic_array<uint32_t>& hashes = mesh->GetBoneNameHashes();
    // Hashes and bind poses pair up by index, so 30 hashes against 32 poses cannot be mapped. The
    // renderer then stays unbound, and each later request tries again and reports again.
    if (hashes.size() != mesh->GetBindPoses().size())
    {
        TRELM_ERROR_OBJECT(mesh->GetInstanceID(), "Bones do not match bindpose.");
        return;
    }
    Object* animator = SkinnedMeshRendererDetail::FindNearestAnimator(*gameObject);
    IAnimation* animation = GetIAnimation();
    if (animator == nullptr || animation == nullptr)
        return;
    // Bound from here on, so the animator's clear or destruction unbinds even when the mapping
    // below fails (the indices then stay empty and requests answer null).
    m_BoundAnimator = animator;
    Object::AddEvent(animator, &OnAnimatorEvent, this);
    // No job may still be reading the mapping while the root index and bone indices are rewritten.
    SyncFence(m_JobFence);

    // The animation module's own class, known here only by name; its object base comes first.
    Animator& skeleton = *reinterpret_cast<Animator*>(animator);
    GameObject& animatorObject = static_cast<Component*>(animator)->GetGameObject();
    // Stays 0 when the renderer sits on the animator's own object; otherwise the root is looked up
    // below.
    m_RootSkeletonIndex = 0;
    if (&animatorObject != gameObject)
    {
        uint32_t rootHash = mesh->GetRootBoneNameHash();
        // Without a stored root name, the root is this renderer's own place in the skeleton, found
        // by the CRC32 of its path from the animator's object.
        if (rootHash == 0)
        {
            core::string path;
            GetGameObject().GetTransformPtr()->BuildPathFrom(animatorObject.GetTransformPtr(), path);
            rootHash = CRC32::End(CRC32::UpdateBytes(CRC32::Begin(), path.c_str(), path.size()));
        }
        int16_t rootIndex = -1;
        // A hash of 0 counts as no root. Leaving here keeps the indices empty, although the
        // animator stays bound, so requests fail without a new search until something unbinds it.
        if (rootHash == 0 || !animation->BonesToSkeletonIndices(skeleton, &rootHash, 1, &rootIndex))
            return;
        m_RootSkeletonIndex = rootIndex;
    }
    // Looked up into a temporary array, because an empty m_SkeletonIndices is how requests
    // recognise a failed mapping; a partial result must not get in.
    dynamic_array<int16_t> indices(hashes.size(), kMemTempAlloc);
    if (!animation->BonesToSkeletonIndices(skeleton, hashes.data(), int32_t(hashes.size()), indices.data()))
        return;
    m_SkeletonIndices.resize_uninitialized(hashes.size());
    for (size_t i = 0; i < hashes.size(); ++i)
        m_SkeletonIndices[i] = indices[i];
}

// Does nothing when unbound, so callers need not check. The order matters: the event is removed
// while the pointer is still known, and the fence is waited for before clearing, since running
// jobs read the indices through their record's pointer.
void SkinnedMeshRenderer::UnbindAnimator()
{
    if (m_BoundAnimator == nullptr)
        return;
    Object::RemoveEvent(m_BoundAnimator, &OnAnimatorEvent, this);
    SyncFence(m_JobFence);
    m_SkeletonIndices.clear();
    m_BoundAnimator = nullptr;
}

// Allocates and fills a record for the animator's skin matrix routine, or answers null when the
// mapping, routine, animator or cached mesh is absent. The record borrows the bone indices, so it
// must not be read after UnbindAnimator has cleared them.
AnimatorSkinMatricesRecord* SkinnedMeshRenderer::CreateAnimatorSkinMatricesRequest(Matrix4x4f* output, int32_t count, bool withSharedData, int32_t spaceWord)
{
    if (m_BoundAnimator == nullptr)
        BindAnimator();
    CalculateAnimatorSkinMatricesFunc routine = GetCalculateAnimatorSkinMatrices();
    if (m_SkeletonIndices.empty() || routine == nullptr || m_BoundAnimator == nullptr || m_CachedMesh == nullptr)
        return nullptr;
    auto* record = static_cast<AnimatorSkinMatricesRecord*>(AllocateLabelled(sizeof(AnimatorSkinMatricesRecord), alignof(AnimatorSkinMatricesRecord), kMemTempJobAlloc, 0,
                                                                             TRELM_LOG_SOURCE, __LINE__));
    if (record == nullptr)
        return nullptr;
    // Fields not set below then read as null or zero; without shared data, for example, the
    // release flag stays false.
    std::memset(record, 0, sizeof(*record));
    record->animator = reinterpret_cast<Animator*>(m_BoundAnimator);
    record->boneIndices = m_SkeletonIndices.data();
    record->rootBoneIndex = m_RootSkeletonIndex;
    record->boneCount = count;
    if (withSharedData)
    {
        // The reference taken here travels with the record, and the flag tells its consumer to
        // release it.
        record->sharedMeshData = m_CachedMesh->AcquireSharedMeshData();
        record->releaseSharedMeshData = true;
    }
    record->raw = spaceWord;
    // The animator's own object supplies the transform, not the renderer's.
    const TransformAccess access = static_cast<Component*>(m_BoundAnimator)->GetGameObject().GetTransformPtr()->GetTransformAccess();
    record->transform.hierarchy = access.hierarchy;
    record->transform.index = access.index;
    // Tests the low four address bits: an address ending in hexadecimal 8 is reported, one ending
    // in 0 passes.
    if ((reinterpret_cast<uintptr_t>(output) & 15) != 0)
        TRELM_ERROR("Skin matrices must be 16-byte aligned");
    record->output = output;
    return record;
}

void SkinnedMeshRenderer::SetBones(const PPtr<Transform>* bones, size_t count)
{
    // Bones are kept as instance IDs, not pointers, so the list itself does not dangle when a bone
    // is destroyed.
    m_BoneIDs.clear();
    for (size_t i = 0; i < count; ++i)
        m_BoneIDs.push_back(bones[i].GetInstanceID());
    // Comes after the list is complete, so the manager's slot is refreshed from the new bones.
    RefreshManagerSlot();
}

TransformAccess SkinnedMeshRenderer::GetRendererTransformAccess()
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    // A null hierarchy with index 0 stands for no transform; callers test the hierarchy before
    // using the index.
    return transform != nullptr && transform->GetHierarchy() != nullptr ? transform->GetTransformAccess() : TransformAccess{nullptr, 0};
}

// Fills a record the caller owns, without allocating or taking shared mesh data. On false the
// record is left untouched; on true it borrows the bone indices, as the allocated request does.
bool SkinnedMeshRenderer::PrepareSkinningJob(void* record, Matrix4x4f* out, uint32_t count)
{
    if (m_BoundAnimator == nullptr)
        BindAnimator();
    if (m_SkeletonIndices.empty() || m_BoundAnimator == nullptr)
        return false;
    auto* request = static_cast<AnimatorSkinMatricesRecord*>(record);
    std::memset(request, 0, sizeof(*request));
    request->animator = reinterpret_cast<Animator*>(m_BoundAnimator);
    request->boneIndices = m_SkeletonIndices.data();
    request->rootBoneIndex = m_RootSkeletonIndex;
    request->boneCount = int32_t(count);
    request->raw = 1;
    const TransformAccess access = static_cast<Component*>(m_BoundAnimator)->GetGameObject().GetTransformPtr()->GetTransformAccess();
    request->transform.hierarchy = access.hierarchy;
    request->transform.index = access.index;
    request->output = out;
    return true;
}

SkinnedMeshRendererBones::SkinningHook SkinnedMeshRenderer::GetSkinningHook() const
{
    // Null when no routine is installed, so a non-null hook means one was present at the time of
    // the call.
    return GetCalculateAnimatorSkinMatrices() != nullptr ? &SkinnedMeshRendererDetail::RunAnimatorSkinning : nullptr;
}

// Builds the record for one skinning pass, or null without a cached mesh or when creation fails.
// Bones and blend shapes are independent: a mesh with no bind poses and 3 active shapes gets no
// matrices but 3 weights.
MeshSkinningData* SkinnedMeshRenderer::CreateSkinningData(const Matrix4x4f& reference)
{
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr)
        return nullptr;
    const int32_t b = GetBindposeCount();
    const int32_t c = GetActiveBlendShapeCount();
    const bool skin = b > 0 && mesh->GetSharedMeshData().HasBoneWeights();
    MeshSkinningData* data = MeshSkinningData::Create(b, c);
    if (data == nullptr)
        return nullptr;
    data->boneCount = b;
    data->blendShapeCount = c;
    data->vertexCount = int32_t(mesh->GetVertexCount());
    if (skin)
    {
        // The record holds the shared data its bone weights point into.
        data->sharedData = mesh->AcquireSharedMeshData();
        data->bonesPerVertex = GetBonesPerVertex(true);
        data->boneWeights = data->sharedData->GetBoneWeights(data->bonesPerVertex);
        const dynamic_array<Matrix4x4f>& poses = mesh->GetBindPoses();
        // Refreshed first, because the manager computes the matrices from this renderer's slot.
        RefreshManagerSlot();
        if (!GetSkinnedMeshRendererManager().CalculateSkinMatrices(*this, reference, poses.data(), data->skinMatrices, uint32_t(b)))
        {
            // When the manager cannot compute them, each bone gets the reference matrix, so the
            // mesh moves rigidly as one piece and no matrix is left unset.
            for (int32_t i = 0; i < b; ++i)
                data->skinMatrices[i] = reference;
        }
    }
    if (c > 0)
    {
        // The weights are copied, so later changes on the renderer do not reach this record. The
        // shape data below is only pointed to and must stay alive in the mesh as long as the
        // record is used.
        std::memcpy(data->blendShapeWeights, m_BlendShapeWeights.data(), size_t(c) * sizeof(float));
        data->blendShapeData = &mesh->GetBlendShapeData();
    }
    return data;
}
