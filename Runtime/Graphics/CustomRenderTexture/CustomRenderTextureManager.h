#pragma once
// CustomRenderTextureManager: initialises and updates the custom render textures once a frame
// by drawing their materials into them, face by face or slice by slice, over their update
// zones, each texture after the custom render textures it reads. Made at graphics start-up,
// destroyed at shut-down; without it (tools, tests of other areas) textures are not drawn.
// Main thread.
//
// The lists hold instance IDs, looked up again after every call out: a material's pass, a
// texture's creation or a draw may run code that destroys a texture.
//
//   Registration ...... Register, Unregister, ModesChanged, MarkDirty (the textures call them)
//   Requests .......... QueueUpdate, QueueInitialize
//   Per frame ......... Update (dirty lists, per-texture steps, initialisations, updates)
//   Device ............ ReinitializeAll

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class CustomRenderTexture;
class DeviceDepthState;
class Material;
class RenderTexture;
class ShaderPropertySheet;

// The texture behind an instance ID, or null when it is gone (or another class).
CustomRenderTexture* ResolveCustomRenderTexture(int32_t id);

class CustomRenderTextureManager
{
public:
    // Graphics start-up and shut-down. Creation registers the textures already alive.
    static void Create();
    static void Destroy();
    static CustomRenderTextureManager* GetPtr();

    CustomRenderTextureManager();
    ~CustomRenderTextureManager();
    CustomRenderTextureManager(const CustomRenderTextureManager&) = delete;
    CustomRenderTextureManager& operator=(const CustomRenderTextureManager&) = delete;

    // --- Registration ---
    // Once per texture; realtime ones (initialisation or update mode 1) join the realtime lists.
    void Register(CustomRenderTexture& texture);
    // From every list, queued work included.
    void Unregister(CustomRenderTexture& texture);
    // The texture's modes changed: it moves between the realtime lists.
    void ModesChanged(CustomRenderTexture& texture);
    // A material was assigned: its state is taken again at the next update.
    void MarkDirty(CustomRenderTexture& texture);

    // --- Requests ---
    // count more updates, unless the texture is realtime. Counts add up per texture, saturating.
    void QueueUpdate(CustomRenderTexture& texture, int32_t count);
    // One initialisation, unless the texture is initialised every frame or already queued.
    void QueueInitialize(CustomRenderTexture& texture);

    // --- Per frame ---
    // Once per frame of the time source (again only when forced).
    void Update(bool force);

    // --- Device ---
    // The device's resources were made again: the blit material and state anew, every
    // registered texture initialised and updated once.
    void ReinitializeAll();

    // The lists as they stand, by instance ID.
    const dynamic_array<int32_t>& GetRegistered() const { return m_Registered; }
    const dynamic_array<int32_t>& GetRealtimeUpdateList() const { return m_RealtimeUpdate; }
    const dynamic_array<int32_t>& GetRealtimeInitializeList() const { return m_RealtimeInitialize; }

    // The order updates run in: every texture after the listed textures it reads (directly or
    // through others); textures reading none first. List order is kept otherwise; a cycle is
    // drawn in list order.
    static void SortByDependencies(dynamic_array<int32_t>& textures);

private:
    struct PendingUpdate
    {
        int32_t texture;
        int32_t count;
    };

    void EnsureResources();
    void ReleaseResources();
    void RefreshDirtyLists();
    void StepRegisteredTextures(float deltaTime);
    void InitializeList(const dynamic_array<int32_t>& list);
    bool InitializeTexture(int32_t id);
    bool DrawInitialization(int32_t id, int pass);
    void UpdateList(const dynamic_array<PendingUpdate>& list);
    bool UpdateTexture(int32_t id);
    bool DrawUpdate(int32_t id, int pass);
    bool DrawMaterialQuad(int32_t materialID, int pass, const ShaderPropertySheet& properties);
    void PlaceInRealtimeLists(CustomRenderTexture& texture);

    dynamic_array<int32_t> m_Registered;
    dynamic_array<int32_t> m_PendingInitialize;
    dynamic_array<int32_t> m_RealtimeInitialize;
    dynamic_array<int32_t> m_RealtimeUpdate;
    dynamic_array<PendingUpdate> m_PendingUpdate;
    uint8_t m_DirtyIndex = 0;
    dynamic_array<int32_t> m_Dirty[2];
    int32_t m_BlitMaterial = 0;
    const DeviceDepthState* m_DepthState = nullptr;
    bool m_Initialized = false;
    bool m_SortRealtime = false;
    int32_t m_CentersID, m_SizesAndRotationsID, m_PrimitiveIDsID, m_ParametersID, m_InfoID;
    int32_t m_SelfTexture2DID, m_SelfTexture3DID, m_SelfTextureCubeID, m_ColorID, m_MainTexID;
    int32_t m_LastUpdateFrame = -1;
};
