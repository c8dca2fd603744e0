#pragma once
// ReflectionProbe (class 215): the component that supplies a reflection cube map for the objects
// around it: a texture baked ahead (mode 0), one the engine renders at run time from the probe's
// position (mode 1, scheduled by ReflectionProbes), or one the author chose (mode 2). While
// enabled and active it is in the manager's list, which keeps its data record and world box
// for culling and per-object blending. Only the position plays a part in its box: rotation and
// scale do not. Main thread.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class RenderTexture;
class SafeBinaryRead;
class Texture;
struct ReflectionProbeRenderData;

class ReflectionProbe final : public Behaviour
{
    TRELM_DECLARE_OBJECT_CLASS(ReflectionProbe, Behaviour)
    TRELM_DECLARE_SERIALIZE(ReflectionProbe)
public:
    static constexpr int32_t kClassID = 215;
    static constexpr int16_t kVersion = 2;

    // "m_Type"
    static constexpr int32_t kTypeCube = 0;
    static constexpr int32_t kTypeCard = 1;
    // "m_Mode"
    static constexpr int32_t kModeBaked = 0;
    static constexpr int32_t kModeRealtime = 1;
    static constexpr int32_t kModeCustom = 2;
    // "m_RefreshMode"
    static constexpr int32_t kRefreshOnAwake = 0;
    static constexpr int32_t kRefreshEveryFrame = 1;
    static constexpr int32_t kRefreshViaScripting = 2;
    // "m_TimeSlicingMode"
    static constexpr int32_t kSliceAllFacesAtOnce = 0;
    static constexpr int32_t kSliceIndividualFaces = 1;
    static constexpr int32_t kSliceNone = 2;

    explicit ReflectionProbe(MemLabelId label);

    static void RegisterClass(const char* module);

    // --- Life cycle ---------------------------------------------------------------------------
    void Reset() override;
    void CheckConsistency() override;
    // A realtime probe refreshing on awake queues its first full refresh; HDR goes off for
    // good when the device has no HDR render format.
    void AwakeFromLoad(int mode) override;
    void AddToManager() override;
    // Unregisters, drops queued refreshes and destroys the realtime texture.
    void RemoveFromManager() override;

    // --- Textures -----------------------------------------------------------------------------
    // Instance ID of what the probe shows now (0 for an unknown mode, with an error).
    int32_t GetTexture() const;
    Texture* GetTexturePtr() const;
    bool UsesHDR() const;
    Vector4f GetTextureHDRDecodeValues() const;
    // Destroys the realtime texture and points the data record at what the probe shows then.
    void ReleaseRealtimeTexture();
    // A new texture for this probe at its resolution (or the target's width), clamped to
    // 16..2048 with a warning naming the probe; cube for type 0, 2-D otherwise.
    RenderTexture* CreateRealtimeRenderTexture(bool withMips) const;
    static int32_t GetMinResolution() { return 16; }
    static int32_t GetMaxResolution() { return 2048; }

    // --- Geometry (position only) ---------------------------------------------------------------
    Vector3f GetBoxCenter() const;
    Vector3f GetExtents() const;
    AABB GetWorldAABB() const;

    // --- Stored fields --------------------------------------------------------------------------
    int32_t GetProbeType() const { return m_Type; }
    void SetProbeType(int32_t type) { m_Type = type; }
    int32_t GetMode() const { return m_Mode; }
    void SetMode(int32_t mode) { m_Mode = mode; }
    int32_t GetRefreshMode() const { return m_RefreshMode; }
    void SetRefreshMode(int32_t mode) { m_RefreshMode = mode; }
    int32_t GetTimeSlicingMode() const { return m_TimeSlicingMode; }
    void SetTimeSlicingMode(int32_t mode) { m_TimeSlicingMode = mode; }
    int32_t GetResolution() const { return m_Resolution; }
    void SetResolution(int32_t resolution) { m_Resolution = resolution; }
    int32_t GetUpdateFrequency() const { return m_UpdateFrequency; }
    int16_t GetImportance() const { return m_Importance; }
    void SetImportance(int16_t importance) { m_Importance = importance; }
    const Vector3f& GetBoxSize() const { return m_BoxSize; }
    void SetBoxSize(const Vector3f& size) { m_BoxSize = size; }
    const Vector3f& GetBoxOffset() const { return m_BoxOffset; }
    void SetBoxOffset(const Vector3f& offset) { m_BoxOffset = offset; }
    float GetNearClip() const { return m_NearClip; }
    void SetNearClip(float value) { m_NearClip = value; }
    float GetFarClip() const { return m_FarClip; }
    void SetFarClip(float value) { m_FarClip = value; }
    float GetShadowDistance() const { return m_ShadowDistance; }
    void SetShadowDistance(float value) { m_ShadowDistance = value; }
    uint32_t GetCullingMask() const { return m_CullingMask; }
    void SetCullingMask(uint32_t mask) { m_CullingMask = mask; }
    uint32_t GetClearFlags() const { return m_ClearFlags; }
    void SetClearFlags(uint32_t flags) { m_ClearFlags = flags; }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    const PPtr<Texture>& GetBakedTexture() const { return m_BakedTexture; }
    void SetBakedTexture(const PPtr<Texture>& texture) { m_BakedTexture = texture; }
    const PPtr<Texture>& GetCustomBakedTexture() const { return m_CustomBakedTexture; }
    void SetCustomBakedTexture(const PPtr<Texture>& texture) { m_CustomBakedTexture = texture; }
    float GetIntensityMultiplier() const { return m_IntensityMultiplier; }
    void SetIntensityMultiplier(float value) { m_IntensityMultiplier = value; }
    float GetBlendDistance() const { return m_BlendDistance; }
    void SetBlendDistance(float value) { m_BlendDistance = value; }
    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool hdr) { m_HDR = hdr; }
    bool GetBoxProjection() const { return m_BoxProjection; }
    void SetBoxProjection(bool on) { m_BoxProjection = on; }
    bool GetRenderDynamicObjects() const { return m_RenderDynamicObjects; }
    bool GetUseOcclusionCulling() const { return m_UseOcclusionCulling; }
    void SetUseOcclusionCulling(bool on) { m_UseOcclusionCulling = on; }

    // --- Run-time state (the manager's) ----------------------------------------------------------
    bool IsRefreshPending() const { return m_RefreshPending; }
    void SetRefreshPending(bool pending) { m_RefreshPending = pending; }
    int32_t GetRenderID() const { return m_RenderID; }
    void SetRenderID(int32_t id) { m_RenderID = id; }
    int64_t GetDataIndex() const { return m_DataIndex; }
    void SetDataIndex(int64_t index) { m_DataIndex = index; }
    RenderTexture* GetRealtimeTexture() const;
    void SetRealtimeTexture(RenderTexture* texture);
    bool IsRealtimeTextureValid() const { return m_RealtimeTextureValid; }
    void SetRealtimeTextureValid(bool valid) { m_RealtimeTextureValid = valid; }
    ReflectionProbeRenderData* GetRenderResources() const { return m_RenderResources; }
    void SetRenderResources(ReflectionProbeRenderData* resources) { m_RenderResources = resources; }
    RenderTexture* GetTargetTexture() const;
    void SetTargetTexture(int32_t instanceID) { m_TargetTexture.SetInstanceID(instanceID); }

protected:
    ~ReflectionProbe() override;
    // A probe destroyed from its own removal event (a script) takes its realtime texture along.
    void CleanupOnUnregister() override;

private:
    void ApplyResetDefaults();
    void UpgradeIntensity(SafeBinaryRead& transfer);

    // --- Stored ---
    int32_t m_Type;
    int32_t m_Mode;
    int32_t m_RefreshMode;
    int32_t m_TimeSlicingMode;
    int32_t m_Resolution;
    int32_t m_UpdateFrequency;
    int16_t m_Importance;
    Vector3f m_BoxSize;
    Vector3f m_BoxOffset;
    float m_NearClip;
    float m_FarClip;
    float m_ShadowDistance;
    uint32_t m_CullingMask;
    uint32_t m_ClearFlags;
    ColorRGBAf m_BackGroundColor;
    PPtr<Texture> m_BakedTexture;
    PPtr<Texture> m_CustomBakedTexture;
    float m_IntensityMultiplier;
    float m_BlendDistance;
    bool m_HDR;
    bool m_BoxProjection;
    bool m_RenderDynamicObjects;
    bool m_UseOcclusionCulling;

    // --- Run time ---
    bool m_RefreshPending = false;
    int32_t m_RenderID = -1;
    int64_t m_DataIndex = -1;
    // Owned; hide flags keep it out of scene clean-up.
    PPtr<RenderTexture> m_RealtimeTexture;
    ReflectionProbeRenderData* m_RenderResources = nullptr;
    PPtr<RenderTexture> m_TargetTexture;
    bool m_RealtimeTextureValid = false;
};

// The shader decode values of a probe texture (null: the plain values of usage 0).
Vector4f ComputeProbeHDRDecodeValues(const Texture* texture, float intensity);
// The referenced texture, or the built-in black cube with usedBlackCube set.
Texture* GetProbeTextureOrBlackCube(const PPtr<Texture>& texture, bool& usedBlackCube);
// The device's HDR render format is an HDR one.
bool DeviceHasHDRRenderFormat();
