/*
 * Keeps two-way tables between numbers and names for tags and layers, and an ordered list of
 * sorting layers. Everything starts from Reset, which installs the built-in entries;
 * ReadStoredData resets first and then registers the project's entries on top, so built-in ones
 * win. Transfer does not touch the tables itself: it fills a TagManagerStoredData through
 * WriteStoredData when writing and hands one to ReadStoredData when reading. Sorting layer lookups
 * convert between list index and value through m_DefaultSortingLayerIndex, which must be brought
 * up to date whenever the list changes.
 */
#include "Runtime/BaseClasses/TagManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include <algorithm>
#include <cstdio>
#include <type_traits>

#define TRELM_LOG_SOURCE "Runtime/BaseClasses/TagManager.cpp"

TRELM_IMPLEMENT_OBJECT_CLASS(TagManager)

namespace
{
    const char* const kUnknownSortingLayerName = "<unknown layer>";

    // Gives the names held in the maps the same memory label as the maps' own nodes.
    core::string ResourceString(std::string_view text)
    {
        return core::string(text, kMemResource);
    }
}

TagManager* GetTagManager()
{
    return static_cast<TagManager*>(GetManagerFromContext(ManagerContext::kTagManager));
}

TagManager::TagManager(MemLabelId label)
    : GlobalGameManager(label)
    , m_SortingLayers(kMemDynamicArray)
    , m_DefaultSortingLayerIndex(0)
{
    Reset();
}

TagManager::~TagManager()
{
    ClearAll();
}

// Leaves m_DefaultSortingLayerIndex alone and the sorting layer list without its "Default" entry,
// so a caller that goes on using the manager has to restore both, as Reset does.
void TagManager::ClearAll()
{
    m_StringToTag.clear();
    m_TagToString.clear();
    m_StringToLayer.clear();
    // The array has a fixed size, so each slot is emptied in place; RegisterLayer takes an empty
    // slot to mean the layer is still unnamed.
    for (core::string& name : m_LayerNames)
        name = "";
    m_SortingLayers.clear();
}

void TagManager::Reset()
{
    Super::Reset();
    ClearAll();

    SortingLayerEntry& defaultLayer = m_SortingLayers.emplace_back();
    defaultLayer.name = "Default";
    // Must be set, because a new entry starts with unique ID 1 and the lookups find "Default" by
    // ID 0, not by name.
    defaultLayer.uniqueID = 0;
    m_DefaultSortingLayerIndex = 0;

    RegisterTag(0, "Untagged");
    RegisterTag(1, "Respawn");
    RegisterTag(2, "Finish");
    RegisterTag(3, "EditorOnly");
    RegisterTag(5, "MainCamera");
    RegisterTag(7, "GameController");
    RegisterTag(6, "Player");

    RegisterLayer(0, "Default");
    RegisterLayer(1, "TransparentFX");
    RegisterLayer(2, "Ignore Raycast");
    RegisterLayer(4, "Water");
    RegisterLayer(5, "UI");
}

// The two maps are filled independently, and emplace never overwrites. With 6 = "Player"
// registered, (6, "Hero") is refused by the number map but still makes "Hero" lead to 6, and (40,
// "Player") makes 40 read as "Player" while the name still leads to 6.
void TagManager::RegisterTag(uint32_t tag, const char* name)
{
    const std::string_view text(name);
    // Several tags may have an empty name, so a repeated empty name is not reported here; a
    // repeated number is reported below whatever its name.
    if (!m_StringToTag.emplace(ResourceString(text), tag).second && !text.empty())
        TRELM_LOG_OBJECT(GetInstanceID(), "Default GameObject Tag: %s already registered", name);
    if (!m_TagToString.emplace(tag, ResourceString(text)).second)
        TRELM_LOG_OBJECT(GetInstanceID(), "Default GameObject Tag for name: %s already registered", name);
}

void TagManager::RegisterLayer(uint32_t layer, const char* name)
{
    TRELM_ASSERT_MSG(layer < uint32_t(kLayerCount), "Layer index out of bounds");
    if (layer >= uint32_t(kLayerCount))
        return;
    const std::string_view text(name);
    // The name map is filled before the slot is tested, so a name refused for a taken slot still
    // leads to that layer.
    if (!m_StringToLayer.emplace(ResourceString(text), layer).second && !text.empty())
        TRELM_LOG_OBJECT(GetInstanceID(), "Default GameObject BitMask: %s already registered", name);
    if (!m_LayerNames[layer].empty())
        TRELM_LOG_OBJECT(GetInstanceID(), "Default GameObject BitMask for name: %s already registered", name);
    else
        m_LayerNames[layer] = name;
}

core::string TagManager::TagToString(uint32_t tag) const
{
    auto found = m_TagToString.find(tag);
    return found != m_TagToString.end() ? found->second : core::string();
}

uint32_t TagManager::StringToTag(std::string_view name) const
{
    // The map's comparison is transparent, so the search takes the string_view directly and builds
    // no temporary string.
    auto found = m_StringToTag.find(name);
    return found != m_StringToTag.end() ? found->second : kUnknownTag;
}

core::string TagManager::LayerToName(uint32_t layer) const
{
    if (layer >= uint32_t(kLayerCount))
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "Layer index out of bounds");
        return core::string();
    }
    return m_LayerNames[layer];
}

int32_t TagManager::NameToLayer(std::string_view name) const
{
    auto found = m_StringToLayer.find(name);
    return found != m_StringToLayer.end() ? int32_t(found->second) : -1;
}

core::string TagManager::GetSortingLayerNameFromValue(int32_t value) const
{
    // Widened to 64 bits so that extreme values cannot overflow: with "Default" at index 1,
    // INT32_MAX gives 2147483648, which the range test then rejects.
    const int64_t index = int64_t(value) + m_DefaultSortingLayerIndex;
    if (index < 0 || index >= int64_t(m_SortingLayers.size()))
        return core::string(kUnknownSortingLayerName);
    return m_SortingLayers[size_t(index)].name;
}

uint32_t TagManager::GetSortingLayerUniqueIDFromValue(int32_t value) const
{
    const int64_t index = int64_t(value) + m_DefaultSortingLayerIndex;
    // Also the ID of "Default", so a caller cannot tell an out-of-range value from value 0 by this
    // result.
    if (index < 0 || index >= int64_t(m_SortingLayers.size()))
        return 0;
    return m_SortingLayers[size_t(index)].uniqueID;
}

uint32_t TagManager::GetSortingLayerUniqueIDFromName(std::string_view name) const
{
    if (name.empty())
        return 0;
    for (const SortingLayerEntry& entry : m_SortingLayers)
        if (std::string_view(entry.name) == name)
            return entry.uniqueID;
    return 0;
}

// Inverse of the lookup by value. For the list A (7), Default (0), B (9) the default index is 1,
// so ID 7 at index 0 gives -1 and ID 9 at index 2 gives 1.
int32_t TagManager::GetSortingLayerValueFromUniqueID(uint32_t uniqueID) const
{
    if (uniqueID == 0)
        return 0;
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
        if (m_SortingLayers[i].uniqueID == uniqueID)
            return int32_t(i) - m_DefaultSortingLayerIndex;
    // An unknown ID sorts like "Default"; IsSortingLayerUniqueIDValid tells the two apart.
    return 0;
}

bool TagManager::IsSortingLayerUniqueIDValid(uint32_t uniqueID) const
{
    if (uniqueID == 0)
        return true;
    return std::any_of(m_SortingLayers.begin(), m_SortingLayers.end(), [uniqueID](const SortingLayerEntry& entry) { return entry.uniqueID == uniqueID; });
}

void TagManager::EnsureDefaultSortingLayer()
{
    const bool hasDefault = std::any_of(m_SortingLayers.begin(), m_SortingLayers.end(), [](const SortingLayerEntry& entry) { return entry.uniqueID == 0; });
    // Returns without touching the index, even if "Default" is not at the front; ReadStoredData
    // therefore calls UpdateDefaultSortingLayerIndex next.
    if (hasDefault)
        return;
    SortingLayerEntry defaultLayer;
    defaultLayer.name = "Default";
    defaultLayer.uniqueID = 0;
    // At the front, so the entries already present get the values 1, 2 and so on in their stored
    // order.
    m_SortingLayers.insert(m_SortingLayers.begin(), defaultLayer);
    m_DefaultSortingLayerIndex = 0;
}

// Keeps the old index when no entry has ID 0, so EnsureDefaultSortingLayer has to run first.
void TagManager::UpdateDefaultSortingLayerIndex()
{
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
    {
        if (m_SortingLayers[i].uniqueID == 0)
        {
            m_DefaultSortingLayerIndex = int32_t(i);
            return;
        }
    }
}

void TagManager::ReadStoredData(const TagManagerStoredData& data)
{
    // Needed before registering, since registration keeps the first entry and names from an
    // earlier read would otherwise block the new ones.
    Reset();

    if (data.hasTags)
        for (size_t i = 0; i < data.tags.size(); ++i)
            RegisterTag(kFirstProjectTag + uint32_t(i), data.tags[i].c_str());

    if (data.version == 1)
    {
        // Starts at 8, which is what keeps stored names away from the built-in layers; the mask
        // skips fields that were absent from the data.
        for (int i = kFirstUserLayer; i < kLayerCount; ++i)
            if (data.separateLayerPresentMask & (1u << i))
                RegisterLayer(uint32_t(i), data.separateLayers[i].c_str());
    }
    else if (data.hasLayers)
    {
        // A longer list is cut at 32, and one with 8 names or fewer registers nothing.
        const size_t count = std::min<size_t>(data.layers.size(), kLayerCount);
        for (size_t i = kFirstUserLayer; i < count; ++i)
            RegisterLayer(uint32_t(i), data.layers[i].c_str());
    }

    // Replaces the whole list, including the "Default" entry that Reset added, so the next two
    // calls must follow in this order.
    m_SortingLayers.assign(data.sortingLayers);
    EnsureDefaultSortingLayer();
    UpdateDefaultSortingLayerIndex();
}

void TagManager::WriteStoredData(TagManagerStoredData& data, uint32_t options) const
{
    data.version = 2;
    data.hasTags = true;
    data.tags.clear();
    // The tag map is ordered by number, so the range comes out ascending.
    for (auto it = m_TagToString.lower_bound(kFirstProjectTag); it != m_TagToString.end() && it->first <= kLastProjectTag; ++it)
    {
        // Dropping an empty name moves later tags down by one: 20000 "Enemy", 20001 "", 20002
        // "Pickup" would read back with "Pickup" as 20001.
        if ((options & kWriteSkipEmptyTags) != 0 && it->second.empty())
            continue;
        data.tags.push_back(it->second);
    }

    data.hasLayers = true;
    data.layers.clear();
    // The built-in names are written as well, to keep list position equal to layer number, though
    // reading ignores the first 8.
    for (const core::string& name : m_LayerNames)
        data.layers.push_back(name);
    // Marks the version 1 fields as absent in a structure that may be reused.
    data.separateLayerPresentMask = 0;
    data.sortingLayers.assign(m_SortingLayers);
}

// --- Serialized form ---------------------------------------------------------------------------

template<>
struct SerializeTraits<SortingLayerEntry>
{
    static const char* GetTypeString() { return "SortingLayerEntry"; }
    template<class TransferFunction>
    static void Transfer(SortingLayerEntry& entry, TransferFunction& transfer)
    {
        transfer.Transfer(entry.name, "name");
        transfer.Transfer(entry.uniqueID, "uniqueID");
    }
};

// Version 2: "tags", "layers" (all 32), "m_SortingLayers". The fields pass through the stored
// form, so writing and reading keep the maps' rules (ReadStoredData, WriteStoredData).
template<class TransferFunction>
void TagManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    TagManagerStoredData data;
    // Option 0 keeps empty tags, so the numbers survive a write and a read.
    if constexpr (TransferFunction::kIsWriting)
        WriteStoredData(data, 0);
    transfer.Transfer(data.tags, "tags");
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // Version 1 stored the 32 layer names as separate fields.
        if (transfer.IsOldVersion(1))
        {
            data.version = 1;
            for (int i = 0; i < kLayerCount; ++i)
            {
                char name[32];
                // Layer 7 looks for "Builtin Layer 7", layer 8 for "User Layer 8".
                snprintf(name, sizeof(name), i < kFirstUserLayer ? "Builtin Layer %d" : "User Layer %d", i);
                // A missing field is not opened, so it must not be closed either; its mask bit
                // stays clear and ReadStoredData passes over it.
                if (transfer.OpenField(name, "string", nullptr, true) == 0)
                    continue;
                transfer.TransferStringData(data.separateLayers[i]);
                transfer.CloseField();
                data.separateLayerPresentMask |= 1u << i;
            }
        }
        else
        {
            transfer.Transfer(data.layers, "layers");
        }
    }
    else
    {
        transfer.Transfer(data.layers, "layers");
    }
    transfer.Transfer(data.sortingLayers, "m_SortingLayers");
    if constexpr (TransferFunction::kIsReading)
    {
        data.hasTags = true;
        data.hasLayers = true;
        // Runs once all fields are in, because the read rebuilds the tables from the complete
        // structure. For version 1 data the version number selects the separate names, whatever
        // hasLayers says.
        ReadStoredData(data);
    }
}
TRELM_IMPLEMENT_SERIALIZE(TagManager)
