#pragma once
// CustomRenderTexture: a render texture whose contents a material draws, over update zones,
// once, on request or every frame. This class keeps the texture's own side: the time since the
// last update, the per-zone shader arrays and their pass batches, an optional second buffer for
// double buffering, the snapshot of its materials' state and the graph of custom render textures
// it reads. The manager that queues and draws the updates (CustomRenderTextureManager) reads
// these; every texture is registered with it from its awakening to its destruction, and tells
// it of new materials and modes. Main thread.
//
//   Per-frame step ........... Update (time, surfaces, zones, second buffer, material change)
//   Zones .................... UpdateZonesIfDirty, the shader arrays, the pass batches
//   Double buffer ............ SyncDoubleBuffer, CreateDoubleBuffer, GetRenderTarget, CopyFromDoubleBuffer
//   Materials ................ MaterialsChanged, SnapshotMaterials, the dependency sets
//   Requests ................. RequestUpdate, RequestInitialization (read by the manager)

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <set>

class Material;

struct CustomRenderTextureUpdateZone
{
    Vector3f center{0.5f, 0.5f, 0.5f};
    Vector3f size{1.0f, 1.0f, 1.0f};
    float rotation = 0.0f;
    // -1 draws with the texture's shader pass.
    int32_t passIndex = -1;
    bool needSwap = false;

    static const char* GetTypeString() { return "CustomRenderTextureUpdateZone"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Consecutive shader zones drawn with one pass.
struct CustomRenderTexturePassBatch
{
    int32_t pass;
    int32_t zoneCount;
    bool needSwap;
};

enum CustomRenderTextureZoneSpace : int32_t
{
    kCustomRenderTextureZoneSpaceNormalized = 0,
    kCustomRenderTextureZoneSpacePixel = 1,
};

// Names the manager publishes the shader arrays under.
extern const char* const kCustomRenderTextureCentersName;
extern const char* const kCustomRenderTextureSizesAndRotationsName;
extern const char* const kCustomRenderTexturePrimitiveIDsName;

class CustomRenderTexture : public RenderTexture
{
    TRELM_DECLARE_OBJECT_CLASS(CustomRenderTexture, RenderTexture)
    TRELM_DECLARE_SERIALIZE(CustomRenderTexture)
public:
    static constexpr int32_t kClassID = 86;
    // No batch draws more zones than the shader arrays of one draw hold.
    static constexpr int32_t kMaxZonesPerBatch = 16;
    static constexpr uint32_t kDoubleBufferHideFlags = 61;

    explicit CustomRenderTexture(MemLabelId label);
    static void RegisterClass(const char* module = "Core");

    // Registers with the manager.
    void AwakeFromLoad(int mode) override;
    // Drops the second buffer with the texture, and leaves the manager.
    void CleanupOnUnregister() override;

    // --- Per-frame step ---
    void Update(float deltaTime);
    float GetTimeSinceUpdate() const { return m_TimeSinceUpdate; }
    void ResetTimeSinceUpdate() { m_TimeSinceUpdate = 0.0f; }

    // --- Zones ---
    void UpdateZonesIfDirty();
    // Both setters mark the shader arrays for rebuilding.
    void SetUpdateZones(const dynamic_array<CustomRenderTextureUpdateZone>& zones);
    void SetUpdateZoneSpace(int32_t space);
    void SetWrapUpdateZones(bool wrap);
    const dynamic_array<CustomRenderTextureUpdateZone>& GetUpdateZones() const { return m_UpdateZones; }
    int32_t GetUpdateZoneSpace() const { return m_UpdateZoneSpace; }
    bool GetWrapUpdateZones() const { return m_WrapUpdateZones; }
    bool AreZonesDirty() const { return m_ZonesDirty; }
    // Per shader zone: (x, y, z, 0); (size x, y, z, rotation); the user zone it came from.
    const dynamic_array<Vector4f>& GetZoneCenters() const { return m_ZoneCenters; }
    const dynamic_array<Vector4f>& GetZoneSizesAndRotations() const { return m_ZoneSizesAndRotations; }
    const dynamic_array<uint32_t>& GetZonePrimitiveIDs() const { return m_ZonePrimitiveIDs; }
    const dynamic_array<CustomRenderTexturePassBatch>& GetPassBatches() const { return m_PassBatches; }

    int32_t GetShaderPass() const { return m_ShaderPass; }
    void SetShaderPass(int32_t pass);

    // --- Double buffer ---
    void SyncDoubleBuffer();
    void CreateDoubleBuffer();
    bool IsDoubleBuffered() const { return m_DoubleBuffered; }
    void SetDoubleBuffered(bool on) { m_DoubleBuffered = on; }
    // Null when there is none (or it was destroyed from outside).
    RenderTexture* GetDoubleBuffer() const;
    // The second buffer when double buffered, else this texture.
    RenderTexture* GetRenderTarget();
    // The second buffer's contents into this texture; false when there is nothing to copy from.
    bool CopyFromDoubleBuffer();

    // --- Materials ---
    Material* GetMaterial() const;
    void SetMaterial(Material* material);
    Material* GetInitializationMaterial() const;
    void SetInitializationMaterial(Material* material);
    Texture* GetInitializationTexture() const { return m_InitTexture; }
    void SetInitializationTexture(Texture* texture) { m_InitTexture = texture; }
    int32_t GetInitializationSource() const { return m_InitSource; }
    void SetInitializationSource(int32_t source) { m_InitSource = source; }
    // What an initialization without material and texture clears to (and tints a texture with).
    const ColorRGBAf& GetInitializationColor() const { return m_InitColor; }
    void SetInitializationColor(const ColorRGBAf& color) { m_InitColor = color; }
    bool MaterialsChanged() const;
    void SnapshotMaterials();
    bool HasInitializationMaterial() const;
    const std::set<int32_t>& GetDependencies() const { return m_Dependencies; }
    const std::set<int32_t>& GetDependents() const { return m_Dependents; }
    // Every custom render texture this one reads, directly or through others.
    std::set<int32_t> GetAllDependencies() const;

    // --- Requests (the manager takes them) ---
    // 1: realtime (updated every update period, never queued). The manager moves the texture
    // between its lists.
    int32_t GetUpdateMode() const { return m_UpdateMode; }
    void SetUpdateMode(int32_t mode);
    // 1: initialized every frame, never queued.
    int32_t GetInitializationMode() const { return m_InitMode; }
    void SetInitializationMode(int32_t mode);
    // Seconds between realtime updates; 0: every frame.
    float GetUpdatePeriod() const { return m_UpdatePeriod; }
    void SetUpdatePeriod(float seconds) { m_UpdatePeriod = seconds; }
    // Bit i: cube face i is updated (cube maps only).
    uint32_t GetCubemapFaceMask() const { return m_CubemapFaceMask; }
    void SetCubemapFaceMask(uint32_t mask) { m_CubemapFaceMask = mask; }
    void RequestUpdate(int32_t count);
    void RequestInitialization();
    int32_t GetPendingUpdateCount() const { return m_PendingUpdates; }
    bool IsInitializationPending() const { return m_InitializationPending; }
    // Answers the queued work and forgets it.
    int32_t TakePendingUpdates();
    bool TakePendingInitialization();

protected:
    ~CustomRenderTexture() override = default;

private:
    void AddShaderZone(const Vector4f& center, const Vector4f& sizeAndRotation, uint32_t primitiveID, int32_t pass, bool needSwap);
    void AddZoneWithWrappedCopies(const CustomRenderTextureUpdateZone& zone, uint32_t primitiveID);
    bool PassesBatchTogether(int32_t a, int32_t b) const;
    void ReleaseDoubleBuffer();
    bool DoubleBufferMatches() const;
    void Link(int32_t instanceID);
    void LinkTexturesOfMaterial(Material* material);
    void UnlinkDependencies();

    PPtr<Material> m_Material;
    PPtr<Material> m_InitMaterial;
    PPtr<Texture> m_InitTexture;
    ColorRGBAf m_InitColor{1.0f, 1.0f, 1.0f, 1.0f};
    float m_UpdatePeriod = 0.0f;
    uint32_t m_CubemapFaceMask = 0x3F;
    uint32_t m_MaterialHash = 0;
    uint32_t m_InitMaterialHash = 0;
    int32_t m_InitSource = 0;
    int32_t m_InitMode = 0;
    int32_t m_UpdateMode = 0;
    int32_t m_ShaderPass = 0;
    float m_TimeSinceUpdate = 0.0f;
    int32_t m_UpdateZoneSpace = kCustomRenderTextureZoneSpaceNormalized;
    dynamic_array<CustomRenderTextureUpdateZone> m_UpdateZones{kMemTexture};
    bool m_WrapUpdateZones = false;
    bool m_ZonesDirty = true;
    dynamic_array<Vector4f> m_ZoneCenters{kMemTexture};
    dynamic_array<Vector4f> m_ZoneSizesAndRotations{kMemTexture};
    dynamic_array<uint32_t> m_ZonePrimitiveIDs{kMemTexture};
    dynamic_array<CustomRenderTexturePassBatch> m_PassBatches{kMemTexture};
    bool m_DoubleBuffered = false;
    // Looked up through the registry: a script may destroy the buffer.
    int32_t m_SecondBufferID = 0;
    std::set<int32_t> m_Dependencies;
    std::set<int32_t> m_Dependents;
    int32_t m_PendingUpdates = 0;
    bool m_InitializationPending = false;
};
