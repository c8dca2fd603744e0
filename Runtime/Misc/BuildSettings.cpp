/*
 * Moves the build record between its stored form and memory, derives the level file names from the
 * scene list and answers scene lookups. Transfer serves reading and writing alike, so the order of
 * its calls is the stored layout; a read also judges the version there and stops early if it is
 * too old. AwakeFromLoad has to follow a read or a change of scenes, because GetLevelFileName uses
 * the derived names while FindSceneIndex searches scenes directly. Class hashes go through a
 * temporary list that swaps type pointers for class IDs, since a pointer means nothing to another
 * process.
 */
#include "Runtime/Misc/BuildSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Serialize/IdentifierSerializeTraits.h"
#include "Runtime/Serialize/SerializeMapField.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/TrelmVersion.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <functional>
#include <string_view>

#define TRELM_LOG_SOURCE "Runtime/Misc/BuildSettings"

TRELM_IMPLEMENT_OBJECT_CLASS(BuildSettings)

namespace
{
    // The line the engine has always reported the refusal with.
    constexpr int kIncompatibleLine = 211;
    // Inclusive bound: the check refuses only versions strictly below it, so "5.0.0a1" itself
    // passes.
    const char* const kOldestCompatibleVersion = "5.0.0a1";

    // A runtime type as the data stores it: its persistent class ID, typed "Type*" (4 bytes).
    struct StoredTypeID
    {
        int32_t classID = -1;

        static const char* GetTypeString() { return "Type*"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { transfer.TransferBasicData(classID); }
    };

    typedef StoredPair<StoredTypeID, Hash128> StoredClassHash;

    // Three outcomes: -1 gives null, a registered ID its own record, and an unknown ID a
    // placeholder that carries the ID, so the entry can still be written back unchanged.
    const TypeRecord* ResolveStoredClassID(int32_t classID)
    {
        if (classID == -1)
            return nullptr;
        TypeManager& types = GetTypeManager();
        const TypeRecord* type = types.FindTypeByClassID(classID);
        return type != nullptr ? type : types.ClassIDToPlaceholderType(classID);
    }

    // Orders by type, then by the two hash halves: for one type, (2, 1) comes before (2, 9).
    // std::less is used because a plain < between unrelated pointers has no guaranteed order.
    // Types sort by address, so their relative order may differ from run to run.
    bool ClassHashLess(const BuildSettings::ClassHash& a, const BuildSettings::ClassHash& b)
    {
        if (a.type != b.type)
            return std::less<const TypeRecord*>()(a.type, b.type);
        if (a.hash.first != b.hash.first)
            return a.hash.first < b.hash.first;
        return a.hash.second < b.hash.second;
    }

    // Equal byte lengths, then ASCII case-insensitive.
    bool SameSceneText(std::string_view a, std::string_view b)
    {
        // The size test rejects prefixes ("Gam" against "Game") and lets one length bound the
        // comparison of both texts.
        return a.size() == b.size() && StrNICmp(a.data(), b.data(), a.size()) == 0;
    }

    // The view borrows the string's memory. A view of a temporary is valid only until the end of
    // the full expression, so it must not be kept in a variable.
    std::string_view View(const core::string& text)
    {
        return std::string_view(text.c_str(), text.size());
    }
}

BuildSettings& GetBuildSettings()
{
    return *GetBuildSettingsPtr();
}

BuildSettings* GetBuildSettingsPtr()
{
    // The cast is unchecked, so the slot must hold nothing but a BuildSettings; an empty slot
    // stays null.
    return static_cast<BuildSettings*>(GetManagerFromContext(ManagerContext::kBuildSettings));
}

core::string StripAssetsFolderAndExtension(const core::string& path)
{
    // The extension goes first and the folder second: 'Assets/Scenes/Menu.trelm' becomes
    // 'Assets/Scenes/Menu', then 'Scenes/Menu'. The folder test looks at the untouched path.
    core::string stripped = DeletePathNameExtension(View(path));
    if (PathStartsWithFolder(View(path), "Assets"))
        stripped = DeleteFirstPathNameComponent(View(stripped));
    return stripped;
}

void BuildSettings::RegisterClass(const char* module)
{
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<BuildSettings>("BuildSettings", "", module, kClassID));
}

// The default version lies below the oldest compatible one, so a record that lacks the field is
// refused. m_VersionAccepted starts true, so an object that was never read counts as accepted.
BuildSettings::BuildSettings(MemLabelId label)
    : GlobalGameManager(label)
    , scenes(label)
    , m_LevelNames(label)
    , preloadedPlugins(label)
    , enabledVRDevices(label)
    , buildTags(label)
    , buildGUID()
    , runtimeClassHashes(label)
    , scriptHashes(label)
    , enableDynamicBatching(true)
    , hasShadows(true)
    , hasSoftShadows(true)
    , hasLocalLightShadows(true)
    , isDebugBuild(true)
    , usesOnMouseEvents(true)
    , hasClusterRendering(false)
    , m_AuthToken(label)
    , m_Version("1.6.0", label)
    , m_GraphicsAPIs(label)
    , m_VersionAccepted(true)
{
}

BuildSettings::~BuildSettings() = default;

void BuildSettings::AwakeFromLoad(int mode)
{
    Super::AwakeFromLoad(mode);
    // Resizing to the scene count also drops names left from a longer list.
    m_LevelNames.resize_initialized(scenes.size());
    for (size_t i = 0; i < scenes.size(); ++i)
        m_LevelNames[i] = Format("level%d", int(i));
}

core::string BuildSettings::GetLevelFileName(int32_t buildIndex) const
{
    // The bound is the derived list, so before AwakeFromLoad has run every index gives an empty
    // name.
    if (buildIndex < 0 || size_t(buildIndex) >= m_LevelNames.size())
        return core::string();
    return m_LevelNames[size_t(buildIndex)];
}

// Matches are tried in build order, so the lowest index wins within a pass. Whole paths are tried
// for all scenes before shortened ones: with scenes 'Assets/A/B.trelm' and 'A/B', the query 'A/B'
// gives 1, not 0.
int32_t BuildSettings::FindSceneIndex(const core::string& nameOrPath) const
{
    const std::string_view query = View(nameOrPath);
    if (query.find('/') == std::string_view::npos)
    {
        for (size_t i = 0; i < scenes.size(); ++i)
        {
            // Only the scene loses its extension, not the query, so 'Menu.trelm' does not find
            // 'Assets/Menu.trelm'.
            const core::string name = DeletePathNameExtension(View(GetLastPathNameComponent(View(scenes[i]))));
            if (SameSceneText(View(name), query))
                return int32_t(i);
        }
        return -1;
    }
    for (size_t i = 0; i < scenes.size(); ++i)
    {
        if (SameSceneText(View(scenes[i]), query))
            return int32_t(i);
    }
    // The shortened form lacks both folder and extension; a query that drops just one of them,
    // such as 'Scenes/Menu.trelm', matches in neither pass.
    for (size_t i = 0; i < scenes.size(); ++i)
    {
        if (SameSceneText(View(StripAssetsFolderAndExtension(scenes[i])), query))
            return int32_t(i);
    }
    return -1;
}

template<class TransferFunction>
void BuildSettings::ScriptHashPair::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(first, "first");
    transfer.Transfer(second, "second");
}

template<class TransferFunction>
void BuildSettings::TransferClassHashes(TransferFunction& transfer)
{
    // Source of the data when writing, target when reading; runtimeClassHashes itself is never
    // transferred.
    dynamic_array<StoredClassHash> stored(kMemTempAlloc);
    if constexpr (TransferFunction::kIsWriting)
    {
        stored.reserve(runtimeClassHashes.size());
        for (const ClassHash& entry : runtimeClassHashes)
            stored.push_back(StoredClassHash{ StoredTypeID{ entry.type != nullptr ? entry.type->classID : -1 }, entry.hash });
    }
    MapField<StoredClassHash> field { &stored };
    transfer.Transfer(field, "runtimeClassHashes");
    if constexpr (TransferFunction::kIsReading)
    {
        // Cleared first, so reading into a used object replaces its entries instead of adding to
        // them.
        runtimeClassHashes.clear();
        runtimeClassHashes.reserve(stored.size());
        for (const StoredClassHash& entry : stored)
            runtimeClassHashes.push_back(ClassHash{ ResolveStoredClassID(entry.first.classID), entry.second });
        // The stored order may stem from another process, whose type addresses differ, so it has
        // to be established anew here.
        std::sort(runtimeClassHashes.begin(), runtimeClassHashes.end(), &ClassHashLess);
    }
}

template<class TransferFunction>
void BuildSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(scenes, "scenes");
    transfer.Align();
    transfer.Transfer(preloadedPlugins, "preloadedPlugins");
    transfer.Align();
    transfer.Transfer(enabledVRDevices, "enabledVRDevices");
    transfer.Align();
    transfer.Transfer(buildTags, "buildTags");
    transfer.Align();
    transfer.Transfer(buildGUID, "buildGUID");
    transfer.Transfer(hasShadows, "hasShadows");
    transfer.Transfer(hasSoftShadows, "hasSoftShadows");
    transfer.Transfer(hasLocalLightShadows, "hasLocalLightShadows");
    transfer.Transfer(enableDynamicBatching, "enableDynamicBatching");
    transfer.Transfer(isDebugBuild, "isDebugBuild");
    transfer.Transfer(usesOnMouseEvents, "usesOnMouseEvents");
    transfer.Transfer(hasClusterRendering, "hasClusterRendering");
    // Seven one-byte flags precede this; the padding byte puts the length of m_Version back on a
    // 4-byte boundary.
    transfer.Align();
    transfer.Transfer(m_Version, "m_Version");
    transfer.Transfer(m_AuthToken, "m_AuthToken");
    // Writing stores any version, even one that a later read refuses.
    if constexpr (TransferFunction::kIsReading)
    {
        // Older data is refused before anything else is read; the loader then fails the start.
        m_VersionAccepted = !(TrelmVersion(m_Version.c_str()) < TrelmVersion(kOldestCompatibleVersion));
        if (!m_VersionAccepted)
        {
            // The fields above are already filled at this point; the hashes and graphics APIs keep
            // the values they had before the read.
            TRELM_ERROR_AT_LINE(kIncompatibleLine, 0, "Incompatible build settings.");
            return;
        }
    }
    TransferClassHashes(transfer);
    // These pairs hold no pointers, so the member is transferred directly, and its stored order is
    // kept.
    MapField<ScriptHashPair> scriptHashField { &scriptHashes };
    transfer.Transfer(scriptHashField, "scriptHashes");
    transfer.Transfer(m_GraphicsAPIs, "m_GraphicsAPIs");
    transfer.Align();
}
TRELM_IMPLEMENT_SERIALIZE(BuildSettings)
