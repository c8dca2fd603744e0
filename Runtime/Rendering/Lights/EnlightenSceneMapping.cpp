/*
 * Resolves renderers, systems, atlases and terrain chunks to one another by following the indices
 * stored in their records, and joins or cuts whole scenes in those arrays. AppendScene
 * concatenates another mapping and shifts the copied indices up; RemoveScene erases a scene's
 * slices and shifts the later indices down. Both finish with RebuildRendererIndex, because
 * GetRendererInformation bisects a sorted side table of positions that any change to m_Renderers
 * makes stale. Lookups that return pointers point into the arrays, so the results don't outlive an
 * append or removal.
 */
#include "Runtime/Rendering/Lights/EnlightenSceneMapping.h"

#include "Runtime/Graphics/Renderer/Renderer.h"

#include <algorithm>

// Indices inside the mapping come from stored data: every one is checked against the array it
// names before it is followed.

namespace
{
    // Clamps the range to the array first: with 8 elements, first 5 and count 10 erases the last
    // 3, and a first past the end erases nothing.
    template<class T>
    void EraseRange(dynamic_array<T>& array, size_t first, size_t count)
    {
        first = std::min(first, array.size());
        count = std::min(count, array.size() - first);
        if (count != 0)
            array.erase(array.begin() + first, array.begin() + first + count);
    }

    template<class T>
    void AppendAll(dynamic_array<T>& to, const dynamic_array<T>& from)
    {
        to.insert(to.end(), from.begin(), from.end());
    }
}

// Indices come from stored data: an appended scene's index outside its own records stays invalid
// (shifted, it would name another scene's record, or overflow), and a cut moves down only the
// indices past it.
namespace SceneMappingIndex
{
    // With 10 entries already present and 3 appended, index 2 becomes 12, while 3 or -1 becomes
    // -1.
    int32_t Appended(int32_t index, int32_t by, size_t count)
    {
        return index >= 0 && size_t(index) < count ? index + by : -1;
    }

    // A system without renderers may point just past the last one.
    uint32_t AppendedRenderer(uint32_t index, uint32_t by, size_t count)
    {
        // With 4 appended renderers and by 10, index 4 becomes 14 and 5 becomes 0xFFFFFFFF, which
        // GetRenderersOfSystem rejects as outside the list.
        return index <= count ? index + by : 0xFFFFFFFFu;
    }

    // end is one past the cut and by its length: cutting 3 to 5 gives end 6 and by 3, so 7 becomes
    // 4 and 2 stays. Negative indices stay as they are.
    int32_t Removed(int32_t index, int32_t end, int32_t by)
    {
        return index >= end ? index - by : index;
    }
}

const EnlightenRendererInformation* EnlightenSceneMapping::GetRendererInformation(int32_t rendererInstanceID) const
{
    const auto it = std::lower_bound(m_RendererIndex.begin(), m_RendererIndex.end(), rendererInstanceID,
        [](const std::pair<int32_t, int32_t>& entry, int32_t id) { return entry.first < id; });
    // lower_bound stops at the first ID not below the wanted one, which may be a larger neighbour,
    // so equality still has to be tested.
    if (it == m_RendererIndex.end() || it->first != rendererInstanceID)
        return nullptr;
    if (it->second < 0 || size_t(it->second) >= m_Renderers.size())
        return nullptr;
    return &m_Renderers[it->second];
}

Hash128 EnlightenSceneMapping::GetInputSystemHash(int32_t rendererInstanceID) const
{
    const EnlightenRendererInformation* info = GetRendererInformation(rendererInstanceID);
    // The renderer may be known while its system index is invalid, for example -1 after
    // AppendScene; that also yields the default hash.
    if (info == nullptr || info->systemId < 0 || size_t(info->systemId) >= m_Systems.size())
        return Hash128();
    return m_Systems[info->systemId].inputSystemHash;
}

const EnlightenRendererInformation* EnlightenSceneMapping::GetRenderersOfSystem(int systemIndex) const
{
    if (systemIndex < 0 || size_t(systemIndex) >= m_Systems.size())
        return nullptr;
    const uint32_t first = m_Systems[systemIndex].rendererIndex;
    return first < m_Renderers.size() ? &m_Renderers[first] : nullptr;
}

int EnlightenSceneMapping::GetRendererCountOfSystem(int systemIndex) const
{
    if (systemIndex < 0 || size_t(systemIndex) >= m_Systems.size())
        return 0;
    return int(m_Systems[systemIndex].rendererSize);
}

void EnlightenSceneMapping::GetRadiositySystemHashes(dynamic_array<Hash128>& out) const
{
    out.clear();
    out.reserve(m_Systems.size());
    for (const EnlightenSystemInformation& system : m_Systems)
        out.push_back(system.radiositySystemHash);
}

void EnlightenSceneMapping::GetProbesetHashes(dynamic_array<Hash128>& out) const
{
    out.assign(m_Probesets);
}

// Linear scan, so when several systems share a hash the lowest index wins.
int EnlightenSceneMapping::FindSystemIndex(const Hash128& inputSystemHash) const
{
    for (size_t i = 0; i < m_Systems.size(); ++i)
        if (m_Systems[i].inputSystemHash == inputSystemHash)
            return int(i);
    return -1;
}

const EnlightenSystemInformation* EnlightenSceneMapping::FindSystem(const Hash128& inputSystemHash) const
{
    const int index = FindSystemIndex(inputSystemHash);
    return index >= 0 ? &m_Systems[index] : nullptr;
}

const EnlightenSystemAtlasInformation* EnlightenSceneMapping::GetSystemAtlas(const EnlightenSystemInformation& system) const
{
    if (system.atlasIndex < 0 || size_t(system.atlasIndex) >= m_SystemAtlases.size())
        return nullptr;
    return &m_SystemAtlases[system.atlasIndex];
}

const EnlightenSystemAtlasInformation* EnlightenSceneMapping::GetSystemAtlas(const Hash128& inputSystemHash) const
{
    const EnlightenSystemInformation* system = FindSystem(inputSystemHash);
    return system != nullptr ? GetSystemAtlas(*system) : nullptr;
}

// The -1 for an unknown scene can go straight to RemoveScene, which then changes nothing.
int EnlightenSceneMapping::FindSceneRange(int32_t sceneHandle) const
{
    for (size_t i = 0; i < m_SceneRanges.size(); ++i)
        if (m_SceneRanges[i].sceneHandle == sceneHandle)
            return int(i);
    return -1;
}

bool EnlightenSceneMapping::GetTerrainChunks(const Hash128& inputSystemHash, int& numChunksInX, int& numChunksInY) const
{
    for (const EnlightenTerrainChunksInformation& chunks : m_TerrainChunks)
    {
        // An entry whose first system could not be resolved is skipped, so a later entry can still
        // match. The outputs are written only on a match.
        if (chunks.firstSystemId < 0 || size_t(chunks.firstSystemId) >= m_Systems.size())
            continue;
        if (m_Systems[chunks.firstSystemId].inputSystemHash == inputSystemHash)
        {
            numChunksInX = chunks.numChunksInX;
            numChunksInY = chunks.numChunksInY;
            return true;
        }
    }
    return false;
}

bool EnlightenSceneMapping::GetTerrainChunksForRenderer(int32_t rendererInstanceID, int& firstSystemIndex, int& numChunksInX, int& numChunksInY) const
{
    for (const EnlightenTerrainChunksInformation& chunks : m_TerrainChunks)
    {
        // An invalid first system index comes back as null here, so no separate range check is
        // needed.
        const EnlightenRendererInformation* first = GetRenderersOfSystem(chunks.firstSystemId);
        if (first != nullptr && first->renderer.GetInstanceID() == rendererInstanceID)
        {
            firstSystemIndex = chunks.firstSystemId;
            numChunksInX = chunks.numChunksInX;
            numChunksInY = chunks.numChunksInY;
            return true;
        }
    }
    return false;
}

bool EnlightenSceneMapping::GetTerrainChunkST(int32_t rendererInstanceID, const Hash128& inputSystemHash, Vector4f& scaleOffset) const
{
    for (const EnlightenTerrainChunksInformation& chunks : m_TerrainChunks)
    {
        const EnlightenRendererInformation* first = GetRenderersOfSystem(chunks.firstSystemId);
        if (first == nullptr || first->renderer.GetInstanceID() != rendererInstanceID)
            continue;
        const int nx = chunks.numChunksInX;
        const int ny = chunks.numChunksInY;
        // Both counts are divisors below, so an empty grid has to be skipped.
        if (nx <= 0 || ny <= 0)
            continue;
        // The grid's systems follow its first one; a grid larger than the systems left is cut.
        const int64_t available = int64_t(m_Systems.size()) - chunks.firstSystemId;
        // The product is taken in 64 bits, since two large stored counts could overflow an int.
        const int64_t count = std::min<int64_t>(int64_t(nx) * ny, available);
        for (int64_t j = 0; j < count; ++j)
        {
            if (m_Systems[size_t(chunks.firstSystemId + j)].inputSystemHash != inputSystemHash)
                continue;
            // Chunks run along x first, then y. For a 4 by 2 grid, j = 6 is column 2 of row 1:
            // scale (0.25, 0.5), offset (0.5, 0.5).
            scaleOffset = Vector4f(1.0f / float(nx), 1.0f / float(ny), float(j % nx) / float(nx), float(j / nx) / float(ny));
            return true;
        }
    }
    return false;
}

void EnlightenSceneMapping::InitializeSceneRange(int32_t sceneHandle)
{
    // Ranges already in the list survive when there is nothing to cover; otherwise the list is
    // replaced.
    if (m_Systems.empty() && m_Probesets.empty())
        return;
    m_SceneRanges.clear();
    m_SceneRanges.push_back({ sceneHandle, 0, int32_t(m_Systems.size()), 0, int32_t(m_Probesets.size()) });
}

// other must be a different mapping from this one, because its sizes are read again after the
// arrays have grown.
void EnlightenSceneMapping::AppendScene(int32_t sceneHandle, const EnlightenSceneMapping& other)
{
    // Sizes taken before anything is appended serve twice: as the shift for copied indices and as
    // the position where the copied records begin.
    const int32_t systemCount = int32_t(m_Systems.size());
    const int32_t rendererCount = int32_t(m_Renderers.size());
    const int32_t atlasCount = int32_t(m_SystemAtlases.size());
    const size_t firstRenderer = m_Renderers.size();
    const size_t firstSystem = m_Systems.size();
    const size_t firstAtlas = m_SystemAtlases.size();
    const size_t firstChunk = m_TerrainChunks.size();

    // Has to come before the appends, while m_Probesets.size() is still the position of the
    // scene's first probe set.
    m_SceneRanges.push_back({ sceneHandle, systemCount, int32_t(other.m_Systems.size()), int32_t(m_Probesets.size()), int32_t(other.m_Probesets.size()) });
    AppendAll(m_Renderers, other.m_Renderers);
    AppendAll(m_Systems, other.m_Systems);
    AppendAll(m_SystemAtlases, other.m_SystemAtlases);
    AppendAll(m_TerrainChunks, other.m_TerrainChunks);
    AppendAll(m_Probesets, other.m_Probesets);

    using namespace SceneMappingIndex;
    // Only the copied records are shifted; the earlier ones already index the joined arrays. With
    // 10 systems before the append, a copied systemId of 2 becomes 12.
    for (size_t i = firstRenderer; i < m_Renderers.size(); ++i)
        m_Renderers[i].systemId = Appended(m_Renderers[i].systemId, systemCount, other.m_Systems.size());
    for (size_t i = firstSystem; i < m_Systems.size(); ++i)
    {
        m_Systems[i].rendererIndex = AppendedRenderer(m_Systems[i].rendererIndex, uint32_t(rendererCount), other.m_Renderers.size());
        m_Systems[i].atlasIndex = Appended(m_Systems[i].atlasIndex, atlasCount, other.m_SystemAtlases.size());
    }
    for (size_t i = firstAtlas; i < m_SystemAtlases.size(); ++i)
        m_SystemAtlases[i].firstSystemId = Appended(m_SystemAtlases[i].firstSystemId, systemCount, other.m_Systems.size());
    for (size_t i = firstChunk; i < m_TerrainChunks.size(); ++i)
        m_TerrainChunks[i].firstSystemId = Appended(m_TerrainChunks[i].firstSystemId, systemCount, other.m_Systems.size());
    RebuildRendererIndex();
}

LightmapIndexShift EnlightenSceneMapping::RemoveScene(int rangeIndex)
{
    if (rangeIndex < 0 || size_t(rangeIndex) >= m_SceneRanges.size())
        return LightmapIndexShift();
    // Copied, since the erase below would leave a reference naming the next scene's range.
    const LightmapSceneRange range = m_SceneRanges[rangeIndex];
    const bool wasLast = size_t(rangeIndex) + 1 == m_SceneRanges.size();
    m_SceneRanges.erase(m_SceneRanges.begin() + rangeIndex);

    const int32_t systemCount = int32_t(m_Systems.size());
    // Clamping the start and then the count keeps a to a + b inside m_Systems, even if the range
    // no longer fits the array.
    const int32_t a = std::clamp(range.firstA, 0, systemCount);
    const int32_t b = std::clamp(range.countA, 0, systemCount - a);
    int32_t atlasFirst = int32_t(m_SystemAtlases.size());
    int32_t removedAtlases = 0;
    if (b > 0)
    {
        const EnlightenSystemInformation& firstSystem = m_Systems[a];
        const EnlightenSystemInformation& lastSystem = m_Systems[a + b - 1];
        // The renderers to cut run from the first system's start to the last system's end, which
        // relies on a scene's systems listing their renderers in order and without gaps. Both ends
        // are computed before any array is erased.
        const size_t rendererFirst = std::min<size_t>(firstSystem.rendererIndex, m_Renderers.size());
        const size_t rendererEnd = std::clamp<size_t>(size_t(lastSystem.rendererIndex) + lastSystem.rendererSize, rendererFirst, m_Renderers.size());
        const uint32_t removedRenderers = uint32_t(rendererEnd - rendererFirst);
        EraseRange(m_Renderers, rendererFirst, removedRenderers);

        int32_t atlasLast = -1;
        // Systems need not be in atlas order, so the span is found by minimum and maximum: atlases
        // 3, 5 and 4 give first 3, end 6 and 3 removed. This must run while the systems are still
        // in place.
        for (int32_t i = a; i < a + b; ++i)
        {
            atlasFirst = std::min(atlasFirst, m_Systems[i].atlasIndex);
            atlasLast = std::max(atlasLast, m_Systems[i].atlasIndex);
        }
        atlasFirst = std::max(atlasFirst, 0);
        const int32_t atlasEnd = int32_t(std::min<int64_t>(int64_t(atlasLast) + 1, int64_t(m_SystemAtlases.size())));
        removedAtlases = std::max(atlasEnd - atlasFirst, 0);
        EraseRange(m_SystemAtlases, size_t(atlasFirst), size_t(removedAtlases));
        EraseRange(m_Systems, size_t(a), size_t(b));

        using namespace SceneMappingIndex;
        // Records before the cut keep their values. With a = 2 and b = 3, a systemId of 7 becomes
        // 4.
        for (size_t i = rendererFirst; i < m_Renderers.size(); ++i)
            m_Renderers[i].systemId = Removed(m_Renderers[i].systemId, a + b, b);
        for (size_t i = size_t(a); i < m_Systems.size(); ++i)
        {
            // rendererEnd is a position from before the erase, as the stored indices still are.
            // Cutting renderers 10 to 13 moves a start of 14 to 10.
            if (m_Systems[i].rendererIndex >= rendererEnd)
                m_Systems[i].rendererIndex -= removedRenderers;
            m_Systems[i].atlasIndex = Removed(m_Systems[i].atlasIndex, atlasEnd, removedAtlases);
        }
        for (size_t i = size_t(atlasFirst); i < m_SystemAtlases.size(); ++i)
            m_SystemAtlases[i].firstSystemId = Removed(m_SystemAtlases[i].firstSystemId, a + b, b);
        dynamic_array<EnlightenTerrainChunksInformation> kept(m_TerrainChunks.get_memory_label());
        for (EnlightenTerrainChunksInformation chunks : m_TerrainChunks)
        {
            // A terrain entry goes with the system it starts at; one starting after the cut moves
            // down by b, and one starting before it, or at -1, is kept unchanged.
            if (chunks.firstSystemId >= a && chunks.firstSystemId < a + b)
                continue;
            if (chunks.firstSystemId >= a + b)
                chunks.firstSystemId -= b;
            kept.push_back(chunks);
        }
        m_TerrainChunks.swap(kept);
    }

    const int32_t probeSetCount = int32_t(m_Probesets.size());
    // Probe sets are cut even when the scene had no systems, so this stays outside the block
    // above.
    const int32_t c = std::clamp(range.firstB, 0, probeSetCount);
    const int32_t d = std::clamp(range.countB, 0, probeSetCount - c);
    EraseRange(m_Probesets, size_t(c), size_t(d));

    // The erase moved the following range into rangeIndex, so the loop starts there. An empty
    // slice names no elements, and its start is left alone.
    for (size_t i = size_t(rangeIndex); i < m_SceneRanges.size(); ++i)
    {
        LightmapSceneRange& later = m_SceneRanges[i];
        if (later.countA > 0)
            later.firstA = SceneMappingIndex::Removed(later.firstA, a + b, b);
        if (later.countB > 0)
            later.firstB = SceneMappingIndex::Removed(later.firstB, c + d, d);
    }
    RebuildRendererIndex();

    if (wasLast)
        return LightmapIndexShift();
    // The threshold is in the old numbering, just past the removed atlases: removing 3 to 5 gives
    // threshold 6 and shift -3, so index 7 becomes 4.
    return LightmapIndexShift{ uint32_t(atlasFirst + removedAtlases), -removedAtlases };
}

void EnlightenSceneMapping::RebuildRendererIndex()
{
    m_RendererIndex.clear();
    m_RendererIndex.reserve(m_Renderers.size());
    for (size_t i = 0; i < m_Renderers.size(); ++i)
        m_RendererIndex.push_back({ m_Renderers[i].renderer.GetInstanceID(), int32_t(i) });
    // Stability keeps equal IDs in position order, so unique retains the lowest position: (7,0),
    // (3,1), (7,2) ends as (3,1), (7,0).
    std::stable_sort(m_RendererIndex.begin(), m_RendererIndex.end(),
        [](const std::pair<int32_t, int32_t>& x, const std::pair<int32_t, int32_t>& y) { return x.first < y.first; });
    const auto end = std::unique(m_RendererIndex.begin(), m_RendererIndex.end(),
        [](const std::pair<int32_t, int32_t>& x, const std::pair<int32_t, int32_t>& y) { return x.first == y.first; });
    m_RendererIndex.erase(end, m_RendererIndex.end());
}

void EnlightenSceneMapping::Clear()
{
    m_Renderers.clear();
    m_Systems.clear();
    m_Probesets.clear();
    m_SystemAtlases.clear();
    m_TerrainChunks.clear();
    m_SceneRanges.clear();
    // Emptied together with the records, so no ID lookup finds a leftover position.
    m_RendererIndex.clear();
}

Vector4f GetDynamicLightmapST(const Renderer* renderer, const EnlightenRendererInformation& record)
{
    const Vector4f& s = record.dynamicLightmapSTInSystem;
    // The renderer's own values can undo only its own mapping, so a null or different renderer
    // gets the stored value.
    if (renderer == nullptr || renderer->GetInstanceID() != record.renderer.GetInstanceID())
        return s;
    const Vector4f& own = renderer->GetLightmapTilingOffsetDynamic();
    // A renderer scaled to nothing in its atlas cannot be mapped back.
    if (own.x == 0.0f || own.y == 0.0f)
        return s;
    // Undoes the renderer's own mapping and then applies the stored one, so a coordinate already
    // transformed by own lands where s would put the original. In x, s with scale 0.5 and offset
    // 0.25 and own with 0.5 and 0.5 give scale 1 and offset -0.25.
    const float scaleX = s.x / own.x;
    const float scaleY = s.y / own.y;
    return Vector4f(scaleX, scaleY, s.z - own.z / own.x * s.x, s.w - own.w / own.y * s.y);
}
