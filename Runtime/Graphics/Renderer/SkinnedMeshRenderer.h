#pragma once
// SkinnedMeshRenderer (renderer kind 2): what skinning and the particle shape module ask of a
// skinned mesh: its mesh and bind poses, the blend shapes in effect, the bones per vertex, a root
// bone, and the binding of its bones to the skeleton of the nearest Animator when the bones are
// no separate transforms. The class has no registered type of its own in the player (no stored
// form, no render-node fill). Main thread.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRendererManager.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Utilities/dynamic_array.h"

class Matrix4x4f;
class Mesh;
class Transform;
struct AnimatorSkinMatricesRecord;
struct MeshSkinningData;

class SkinnedMeshRenderer : public Renderer, public SkinnedMeshRendererBones
{
    TRELM_DECLARE_OBJECT_CLASS(SkinnedMeshRenderer, Renderer)
public:
    explicit SkinnedMeshRenderer(MemLabelId label);

    void SetMesh(PPtr<Mesh> mesh);
    // The mesh reference resolved (loaded when needed) and cached.
    Mesh* GetMesh();
    // Of the cached mesh; 0 without one.
    int32_t GetBindposeCount() const;
    void SetBlendShapeWeights(const float* weights, size_t count);
    int32_t GetActiveBlendShapeCount() const;
    // 0 automatic, 1, 2 or 4.
    void SetQuality(int32_t quality) { m_Quality = quality; }
    // 1, 2, 4, 255 or 0; with useQualitySettings the quality level's bone count caps it.
    int32_t GetBonesPerVertex(bool useQualitySettings) const;
    // The quality level's "skinWeights", set when the level is applied.
    static void SetQualityLevelBones(int32_t bones);

    void SetRootBone(PPtr<Transform> root) { m_RootBone = root; }
    // The root bone when it is in memory (never loaded for this), else the renderer's own
    // transform as the renderer base gives it.
    Transform* GetActualRootBone();

    // The mesh's bones (by name hash) mapped onto the nearest Animator's skeleton: on the
    // renderer's game object or a parent's. Unbound without a mesh, with an error when the mesh's
    // bone hashes do not match its bind poses, and without an animator or the animation module.
    void BindAnimator();
    void UnbindAnimator();
    Object* GetBoundAnimator() const { return m_BoundAnimator; }
    const dynamic_array<int32_t>& GetSkeletonIndices() const { return m_SkeletonIndices; }
    int32_t GetRootSkeletonIndex() const { return m_RootSkeletonIndex; }
    // A record for the animation module's skin-matrix routine (job-temporary memory: the routine
    // frees it), binding first when unbound; null without skeleton indices or routine.
    AnimatorSkinMatricesRecord* CreateAnimatorSkinMatricesRequest(Matrix4x4f* output, int32_t count, bool withSharedData, int32_t spaceWord);

    // The bone transforms; empty when the animator's skeleton drives the skin.
    void SetBones(const PPtr<Transform>* bones, size_t count);

    // --- The skinned-mesh-renderer manager's slot ------------------------------------------
    // While the renderer is in the scene and its bones are transforms of one hierarchy, it holds
    // a manager slot whose cache lists the bones and their ancestors parents first. The cache is
    // checked against the bones before use (a hierarchy reallocated, a bone moved or gone) and
    // built again when it no longer matches; without one the manager reads the bones one by one.
    void RefreshManagerSlot();
    // One skinning's inputs: the bone weights of the form in use, skin matrix i = reference x
    // world matrix of bone i x bind pose i (through the skinned-mesh-renderer manager), the
    // blend-shape weights in effect. Null without a mesh; the caller releases it.
    MeshSkinningData* CreateSkinningData(const Matrix4x4f& reference);

    // --- What the skinned-mesh-renderer manager asks (SkinnedMeshRendererBones) ------------
    // -1 while not managed.
    int32_t GetManagerSlot() const override { return m_ManagerSlot; }
    const int32_t* GetFallbackBoneIDs() const override { return m_BoneIDs.data(); }
    size_t GetFallbackBoneCount() const override { return m_BoneIDs.size(); }
    uint32_t GetMeshSkinBoneCount() const override { return uint32_t(GetBindposeCount()); }
    TransformAccess GetRendererTransformAccess() override;
    // The animator's skin-matrix record (no shared data, space word 1) into record.
    bool PrepareSkinningJob(void* record, Matrix4x4f* out, uint32_t count) override;
    SkinningHook GetSkinningHook() const override;

protected:
    ~SkinnedMeshRenderer() override;
    // Joining the scene takes a manager slot; leaving it hands the slot back.
    void RegisterProbeAnchor() override;
    void UnregisterProbeAnchor() override;

private:
    static void OnAnimatorEvent(void* userData, Object* animator, int eventKind);
    // The cache still describes the bones: the same hierarchy, slots and parents.
    bool IsManagerCacheCurrent() const;
    void LeaveManager();

    // Work that still reads the skeleton binding.
    JobFence m_JobFence;
    PPtr<Mesh> m_Mesh;
    Mesh* m_CachedMesh = nullptr;
    // The bones' instance IDs, as the manager reads them.
    dynamic_array<int32_t> m_BoneIDs;
    PPtr<Transform> m_RootBone;
    dynamic_array<int32_t> m_SkeletonIndices;
    int32_t m_RootSkeletonIndex = 0;
    Object* m_BoundAnimator = nullptr;
    dynamic_array<float> m_BlendShapeWeights;
    int32_t m_Quality = 0;
    int32_t m_ManagerSlot = -1;
    // The hierarchy slot of each cache entry (entry 0, the root, has none: -1).
    dynamic_array<int32_t> m_CacheSlots;
    bool m_InScene = false;
};
