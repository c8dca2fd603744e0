#pragma once
// EnlightenSceneMapping: what ties a scene's renderers to the realtime-GI data: the systems
// (each a run of renderers laid out in an atlas), the atlases, the probe sets and the terrain
// chunks, with per-scene ranges of systems and probe sets so that additively loaded scenes can
// be appended and cut out again. Stored inside the lightmap settings; the ranges and the
// renderer index are run-time only. Main thread.
//
//   Lookups ......... GetRendererInformation, GetInputSystemHash, GetRenderersOfSystem,
//                     FindSystemIndex, GetSystemAtlas, FindSceneRange, GetTerrainChunks...
//   Scenes .......... InitializeSceneRange, AppendScene, RemoveScene, RebuildRendererIndex

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <utility>

class Object;
class Renderer;

struct EnlightenRendererInformation
{
    PPtr<Object> renderer;
    // Scale (xy) and offset (zw) inside the system's atlas.
    Vector4f dynamicLightmapSTInSystem{ 0.0f, 0.0f, 0.0f, 0.0f };
    int32_t systemId = 0;
    Hash128 instanceHash;

    static const char* GetTypeString() { return "EnlightenRendererInformation"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct EnlightenSystemInformation
{
    uint32_t rendererIndex = 0;
    uint32_t rendererSize = 0;
    int32_t atlasIndex = 0;
    int32_t atlasOffsetX = 0;
    int32_t atlasOffsetY = 0;
    Hash128 inputSystemHash;
    Hash128 radiositySystemHash;

    static const char* GetTypeString() { return "EnlightenSystemInformation"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct EnlightenSystemAtlasInformation
{
    int32_t atlasSize = 0;
    Hash128 atlasHash;
    int32_t firstSystemId = 0;

    static const char* GetTypeString() { return "EnlightenSystemAtlasInformation"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct EnlightenTerrainChunksInformation
{
    int32_t firstSystemId = 0;
    int32_t numChunksInX = 0;
    int32_t numChunksInY = 0;

    static const char* GetTypeString() { return "EnlightenTerrainChunksInformation"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// One loaded scene's slices. In the lightmap settings' list range A is the scene's lightmaps
// and range B stays empty; in the scene mapping's list A is its systems and B its probe sets.
struct LightmapSceneRange
{
    int32_t sceneHandle = 0;
    int32_t firstA = 0;
    int32_t countA = 0;
    int32_t firstB = 0;
    int32_t countB = 0;
};

// Where removing a scene moves later indices: those at or above threshold by shift.
struct LightmapIndexShift
{
    uint32_t threshold = 0xFFFFFFFFu;
    int32_t shift = 0;
};

struct EnlightenSceneMapping
{
    dynamic_array<EnlightenRendererInformation> m_Renderers{ kMemDefault };
    dynamic_array<EnlightenSystemInformation> m_Systems{ kMemDefault };
    dynamic_array<Hash128> m_Probesets{ kMemDefault };
    dynamic_array<EnlightenSystemAtlasInformation> m_SystemAtlases{ kMemDefault };
    dynamic_array<EnlightenTerrainChunksInformation> m_TerrainChunks{ kMemDefault };
    // Not stored.
    dynamic_array<LightmapSceneRange> m_SceneRanges{ kMemDefault };
    // (renderer instance ID, position in m_Renderers), sorted by ID, each ID once at its lowest
    // position. Not stored; rebuilt after reads and scene changes.
    dynamic_array<std::pair<int32_t, int32_t>> m_RendererIndex{ kMemDefault };

    static const char* GetTypeString() { return "EnlightenSceneMapping"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // --- Lookups ------------------------------------------------------------------------------
    // By bisection in the renderer index; null when the mapping does not hold the renderer.
    const EnlightenRendererInformation* GetRendererInformation(int32_t rendererInstanceID) const;
    // The input system hash of the renderer's system; the zero hash when absent.
    Hash128 GetInputSystemHash(int32_t rendererInstanceID) const;
    // The system's first renderer record; null for an index outside the systems (or a system
    // whose renderers lie outside the renderer list).
    const EnlightenRendererInformation* GetRenderersOfSystem(int systemIndex) const;
    // 0 outside the systems.
    int GetRendererCountOfSystem(int systemIndex) const;
    void GetRadiositySystemHashes(dynamic_array<Hash128>& out) const;
    void GetProbesetHashes(dynamic_array<Hash128>& out) const;
    // The first system with that input system hash; -1 / null when none.
    int FindSystemIndex(const Hash128& inputSystemHash) const;
    const EnlightenSystemInformation* FindSystem(const Hash128& inputSystemHash) const;
    // The atlas at the system's atlas index; null when that index is outside the atlases.
    const EnlightenSystemAtlasInformation* GetSystemAtlas(const EnlightenSystemInformation& system) const;
    // Null when no system has the hash.
    const EnlightenSystemAtlasInformation* GetSystemAtlas(const Hash128& inputSystemHash) const;
    int FindSceneRange(int32_t sceneHandle) const;
    // The first terrain entry whose first system has the hash: its chunk grid.
    bool GetTerrainChunks(const Hash128& inputSystemHash, int& numChunksInX, int& numChunksInY) const;
    // The first entry whose first system's first renderer is the instance.
    bool GetTerrainChunksForRenderer(int32_t rendererInstanceID, int& firstSystemIndex, int& numChunksInX, int& numChunksInY) const;
    // The scale (xy) and offset (zw) of the terrain's chunk whose system has the hash.
    bool GetTerrainChunkST(int32_t rendererInstanceID, const Hash128& inputSystemHash, Vector4f& scaleOffset) const;

    // --- Scenes -------------------------------------------------------------------------------
    // With any systems or probe sets, one range for the scene covering all of them.
    void InitializeSceneRange(int32_t sceneHandle);
    // Appends other's entries for the scene, their indices moved past the current ones.
    void AppendScene(int32_t sceneHandle, const EnlightenSceneMapping& other);
    // Cuts the range's systems (with their renderers, atlases and terrain chunks) and probe sets
    // out. Returns where later realtime lightmap (atlas) indices move; nothing moves when the
    // range was the last one.
    LightmapIndexShift RemoveScene(int rangeIndex);
    void RebuildRendererIndex();
    void Clear();
};

// The record's scale-offset inside its system's atlas, mapped through the renderer's own
// realtime scale-offset (f, g: scale' = s / f, offset' = s.zw - g / f * s.xy) when the renderer
// is the record's; otherwise as stored.
Vector4f GetDynamicLightmapST(const Renderer* renderer, const EnlightenRendererInformation& record);
