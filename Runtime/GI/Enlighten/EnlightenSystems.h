#pragma once
// The kit's systems kept equal to what the loaded scenes ask for: a set difference of radiosity
// hashes against the systems in the kit, removals through the kit's queue, and each new system
// made from the registry's data with its outputs bound into the shared atlases. Part of the GI
// runtime manager; main thread.

#include "Platform/Enlighten/GeoCore.h"
#include "Runtime/GI/Enlighten/AtlasBinding.h"
#include "Runtime/Utilities/SortedHashArray.h"

#include <map>
#include <mutex>

class AtlasedSystem;
class Texture2D;
class GIDataRepository;
class HLRTManager;
struct EnlightenSceneMapping;

class EnlightenSystems
{
public:
    // A system in the kit: its radiosity hash and its kit GUID.
    struct Entry
    {
        Hash128 key;
        Hash128 guid;
    };

    explicit EnlightenSystems(GIDataRepository& registry) : m_Registry(registry) {}
    ~EnlightenSystems();
    EnlightenSystems(const EnlightenSystems&) = delete;
    EnlightenSystems& operator=(const EnlightenSystems&) = delete;

    // The kit's output formats and colour space for systems added from now on.
    void SetOutputFormat(bool rgb9e5, int32_t colorSpace)
    {
        m_RGB9e5 = rgb9e5;
        m_ColorSpace = colorSpace;
    }

    // The environment every system added from now on is lit by.
    void SetEnvironmentGuid(const Geo::GeoGuid& guid) { m_EnvironmentGuid = guid; }

    // Removes the systems not wanted, adds those wanted and missing (both in hash order), then
    // lets every system update again; with removeData the removed systems' data leaves the
    // registry once the kit no longer reads it. Nothing happens when the sets are equal.
    void UpdateSystems(HLRTManager& kit, SortedHashArray<>& wanted, const EnlightenSceneMapping& mapping, bool removeData);
    // Adds one system from the registry's data; false (logged) when it cannot be. A failed add
    // leaves nothing behind in the kit, so the next difference tries again from a clean start.
    bool AddSystem(HLRTManager& kit, const Hash128& radiosityHash, const EnlightenSceneMapping& mapping);
    void RemoveSystem(HLRTManager& kit, const Entry& entry);

    SortedHashArray<Entry>& GetEntries() { return m_Entries; }
    // The radiosity hash of a kit GUID; zero when it is not in the kit.
    Hash128 FindRadiosityHash(const Hash128& guid) const;
    AtlasedSystem* FindSystem(const Hash128& guid) const;
    // Texture index (0 irradiance, 1 directionality, 2 the precomputed image) of the atlas the
    // system with the radiosity hash writes to; null when it is not in the kit or not live.
    Texture2D* GetSystemOutputTexture(const Hash128& radiosityHash, int index);
    // The lock of the atlas the system writes into (held to read its images), or null.
    std::mutex* GetSystemOutputLock(const Hash128& radiosityHash);
    AtlasTextureMap& GetAtlases() { return m_Atlases; }
    // Kit GUIDs whose albedo must be rendered: every new system enters.
    SortedHashArray<>& GetAlbedoRenderQueue() { return m_AlbedoRenderQueue; }
    SortedHashArray<>& GetAlbedoApplyQueue() { return m_AlbedoApplyQueue; }

    typedef std::map<Hash128, AtlasedSystem*, Hash128Less, stl_allocator<std::pair<const Hash128, AtlasedSystem*>, kMemGIId>> SystemMap;
    // Every system in the kit by its GUID.
    const SystemMap& GetSystems() const { return m_Systems; }

private:
    typedef std::map<Hash128, Hash128, Hash128Less, stl_allocator<std::pair<const Hash128, Hash128>, kMemGIId>> HashMap;

    GIDataRepository& m_Registry;
    SortedHashArray<Entry> m_Entries;
    SystemMap m_Systems;
    HashMap m_RadiosityHashByGuid;
    AtlasTextureMap m_Atlases;
    SortedHashArray<> m_AlbedoRenderQueue;
    SortedHashArray<> m_AlbedoApplyQueue;
    Geo::GeoGuid m_EnvironmentGuid = Geo::GeoGuid::Make(0, 8);
    bool m_RGB9e5 = true;
    int32_t m_ColorSpace = 0;
};
