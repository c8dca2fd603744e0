#pragma once
// TagManager: the global manager (slot 2 of the manager table) that translates between the
// numbers game objects, renderers and canvases store and the project's names for them:
// tags (text labels, as numbers), the names of the 32 layers, and the sorting layers that
// order 2-D rendering. A sorting layer's value is its position relative to the "Default"
// entry, so layers drawn before "Default" have negative values. Main thread only.
//
// The stored form's fields are exchanged through TagManagerStoredData; the transfer that
// reads and writes them from files maps its fields onto that structure.

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/SerializeDeclaration.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>
#include <string_view>

// Serialized as "SortingLayerEntry" {"name", "uniqueID"}. Unique ID 0 is "Default".
struct SortingLayerEntry
{
    core::string name;
    uint32_t uniqueID = 1;
    bool locked = false; // nothing sets it
};

// The fields of the stored tag manager, version 1 or 2. has* flags say whether a field was
// present in the data read.
struct TagManagerStoredData
{
    static constexpr int kLayerCount = 32;

    int version = 2;
    bool hasTags = false;
    dynamic_array<core::string> tags;
    // Version 2: "layers", all 32 names.
    bool hasLayers = false;
    dynamic_array<core::string> layers;
    // Version 1: the 32 fields "Builtin Layer %d" (0-7) and "User Layer %d" (8-31); bit i of
    // the mask is set when field i was present.
    uint32_t separateLayerPresentMask = 0;
    core::string separateLayers[kLayerCount];
    dynamic_array<SortingLayerEntry> sortingLayers;
};

class TagManager : public GlobalGameManager
{
    TRELM_DECLARE_OBJECT_CLASS(TagManager, GlobalGameManager)
    TRELM_DECLARE_SERIALIZE(TagManager)
public:
    static constexpr int kLayerCount = 32;
    static constexpr int kFirstUserLayer = 8;
    static constexpr uint32_t kFirstProjectTag = 20000;
    static constexpr uint32_t kLastProjectTag = 30000;
    static constexpr uint32_t kUnknownTag = 0xFFFFFFFFu;
    // Write option: leave empty tag names out.
    static constexpr uint32_t kWriteSkipEmptyTags = 0x1;

    explicit TagManager(MemLabelId label);

    // Built-in tags, layers and a lone "Default" sorting layer only.
    void Reset() override;

    // A name or number already registered is logged and keeps its first registration.
    void RegisterTag(uint32_t tag, const char* name);
    // layer < 32.
    void RegisterLayer(uint32_t layer, const char* name);

    // Empty text when the number is not registered.
    core::string TagToString(uint32_t tag) const;
    // kUnknownTag when the name is not registered.
    uint32_t StringToTag(std::string_view name) const;
    // layer >= 32 logs "Layer index out of bounds" and gives an empty text.
    core::string LayerToName(uint32_t layer) const;
    // -1 when no layer has that name.
    int32_t NameToLayer(std::string_view name) const;

    // value: a position relative to "Default". Outside the list: "<unknown layer>", 0.
    core::string GetSortingLayerNameFromValue(int32_t value) const;
    uint32_t GetSortingLayerUniqueIDFromValue(int32_t value) const;
    // Empty or unknown names give 0.
    uint32_t GetSortingLayerUniqueIDFromName(std::string_view name) const;
    // Unknown IDs give 0.
    int32_t GetSortingLayerValueFromUniqueID(uint32_t uniqueID) const;
    bool IsSortingLayerUniqueIDValid(uint32_t uniqueID) const;
    size_t GetSortingLayerCount() const { return m_SortingLayers.size(); }
    const SortingLayerEntry& GetSortingLayer(size_t index) const { return m_SortingLayers[index]; }
    int32_t GetDefaultSortingLayerIndex() const { return m_DefaultSortingLayerIndex; }

    // Inserts {"Default", 0} at the front when no entry has unique ID 0.
    void EnsureDefaultSortingLayer();

    // Replaces everything with the stored fields. Built-in layer names never come from data.
    void ReadStoredData(const TagManagerStoredData& data);
    // Version 2: project tags (20000-30000) in ascending number order, the 32 layer names,
    // the sorting layers. options: kWriteSkipEmptyTags.
    void WriteStoredData(TagManagerStoredData& data, uint32_t options) const;

protected:
    ~TagManager() override;

private:
    struct NameLess
    {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const { return a < b; }
    };
    template<class K, class V, class Less = std::less<K>>
    using ResourceMap = std::map<K, V, Less, stl_allocator<std::pair<const K, V>, kMemResourceId>>;

    void ClearAll();
    void UpdateDefaultSortingLayerIndex();

    ResourceMap<core::string, uint32_t, NameLess> m_StringToTag;
    ResourceMap<uint32_t, core::string> m_TagToString;
    ResourceMap<core::string, uint32_t, NameLess> m_StringToLayer;
    core::string m_LayerNames[kLayerCount];
    dynamic_array<SortingLayerEntry> m_SortingLayers;
    int32_t m_DefaultSortingLayerIndex;
};

// Manager slot 2; null while the slot is empty (before the global managers are loaded, and
// in tools that load none).
TagManager* GetTagManager();
