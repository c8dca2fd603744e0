#pragma once
// LODGroup: a component listing up to 8 levels of detail of its game object, each a set of
// renderers shown while the group's screen-relative height is above the level's. The group
// holds a record in the LOD group manager from its awake to its destruction, tells its
// renderers which group and levels they belong to, and keeps a cache of those renderers.
// Main thread.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeDeclaration.h"
#include "Runtime/Utilities/dynamic_array.h"

class Renderer;
class Transform;

struct LODRenderer
{
    PPtr<Renderer> renderer;

    static const char* GetTypeString() { return "LODRenderer"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct LOD
{
    // Of the screen's height, in (0, 1].
    float screenRelativeHeight = 0.0f;
    // Of the LOD's band, the part at its far end that cross-fades.
    float fadeTransitionWidth = 0.0f;
    dynamic_array<LODRenderer> renderers;

    static const char* GetTypeString() { return "LOD"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class LODGroup : public Trelm::Component
{
    TRELM_DECLARE_OBJECT_CLASS(LODGroup, Trelm::Component)
    TRELM_DECLARE_SERIALIZE(LODGroup)
public:
    static constexpr int kClassID = 205;

    enum FadeMode : int32_t
    {
        kFadeNone = 0,
        kFadeCrossFade = 1,
        kFadeAcrossLOD = 2,
    };

    explicit LODGroup(MemLabelId label);
    static void RegisterClass();

    void Reset() override;
    // Keeps the first 8 LODs (one error naming the group when there were more) and brings
    // heights and widths into range.
    void CheckConsistency() override;
    // Takes a record in the manager (once) and rebuilds the renderer cache and the record.
    void AwakeFromLoad(int mode) override;

    const Vector3f& GetLocalReferencePoint() const { return m_LocalReferencePoint; }
    void SetLocalReferencePoint(const Vector3f& point);
    float GetSize() const { return m_Size; }
    void SetSize(float size);
    int32_t GetFadeMode() const { return m_FadeMode; }
    void SetFadeMode(int32_t mode);
    bool GetAnimateCrossFading() const { return m_AnimateCrossFading != 0; }
    void SetAnimateCrossFading(bool animate);
    bool GetLastLODIsBillboard() const { return m_LastLODIsBillboard != 0; }
    void SetLastLODIsBillboard(bool billboard);
    const dynamic_array<LOD>& GetLODs() const { return m_LODs; }
    int32_t GetLODCount() const { return int32_t(m_LODs.size()); }
    // At most 8 kept (one error otherwise); the renderers and the record follow.
    void SetLODs(const LOD* lods, size_t count);
    // Not 0: the manager shows these levels regardless of distance.
    void ForceLOD(uint8_t mask);

    // 0 while the group holds no record.
    int32_t GetLODGroupIndex() const { return m_LODGroupIndex; }
    // The manager moved the group's record.
    void SetLODGroupIndex(int32_t index);
    // The group index and the levels the renderer is listed in (bit i: LOD i).
    void GetLODGroupIndexAndMask(const Renderer& renderer, uint32_t& groupIndex, uint8_t& mask) const;
    // A renderer going away leaves the cache (swapped with the last entry).
    void RemoveRendererFromCache(const Renderer& renderer);
    const dynamic_array<Renderer*>& GetCachedRenderers() const { return m_CachedRenderers; }

    // The record from the group's transform and fields.
    void UpdateRecord();

protected:
    ~LODGroup() override;

private:
    void RegisterWithManager();
    void ClearCachedRenderers();
    void RebuildCachedRenderers();
    // Cache and record after the fields changed.
    void FieldsChanged();
    Transform* GetTransformPtr() const;

    Vector3f m_LocalReferencePoint = Vector3f::zero;
    float m_Size = 1.0f;
    int32_t m_FadeMode = kFadeNone;
    uint8_t m_AnimateCrossFading = 0;
    uint8_t m_LastLODIsBillboard = 0;
    dynamic_array<LOD> m_LODs;
    int32_t m_LODGroupIndex = 0;
    dynamic_array<Renderer*> m_CachedRenderers;
};
