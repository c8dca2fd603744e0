#pragma once
// BuildSettings: what the build step decided about the player, the global manager of slot 10:
// the scenes in build-index order and their level files, feature flags, the engine version the
// data was built with, the class and script hashes and the graphics APIs in order of preference.
// Loaded on the main thread at start-up (record "BuildSettings" version 2), read-only after.
// Data built by an engine older than "5.0.0a1" is refused: the load fails.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/SerializeDeclaration.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class BuildSettings : public GlobalGameManager
{
    TRELM_DECLARE_OBJECT_CLASS(BuildSettings, GlobalGameManager)
    TRELM_DECLARE_SERIALIZE(BuildSettings)
public:
    static constexpr int kClassID = 141;

    // A native class of the build and its hash; type is null for a stored ID of -1.
    struct ClassHash
    {
        const TypeRecord* type;
        Hash128 hash;
    };
    struct ScriptHashPair
    {
        Hash128 first;
        Hash128 second;

        static const char* GetTypeString() { return "pair"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    explicit BuildSettings(MemLabelId label);

    static void RegisterClass(const char* module);

    // Rebuilds the level file names: "level0" for the first scene, and so on.
    void AwakeFromLoad(int mode) override;
    // False when the stored data came from an engine older than "5.0.0a1".
    bool IsLoadAccepted() const override { return m_VersionAccepted; }

    int GetSceneCount() const { return int(scenes.size()); }
    // The level file of a build index; empty outside [0, scene count).
    core::string GetLevelFileName(int32_t buildIndex) const;
    // The build index of a scene given by bare name ('Menu') or path ('Scenes/Menu',
    // 'Assets/Scenes/Menu.trelm'), ASCII case-insensitively; -1 when none matches.
    int32_t FindSceneIndex(const core::string& nameOrPath) const;

    // --- Stored fields (and the level names, which are not stored) ------------------------------
    dynamic_array<core::string> scenes;
    dynamic_array<core::string> m_LevelNames;
    dynamic_array<core::string> preloadedPlugins;
    dynamic_array<core::string> enabledVRDevices;
    dynamic_array<core::string> buildTags;
    GUID buildGUID;
    // Sorted by (type record address, first half, second half) after every read.
    dynamic_array<ClassHash> runtimeClassHashes;
    dynamic_array<ScriptHashPair> scriptHashes;
    bool enableDynamicBatching;
    bool hasShadows;
    bool hasSoftShadows;
    bool hasLocalLightShadows;
    bool isDebugBuild;
    bool usesOnMouseEvents;
    bool hasClusterRendering;
    core::string m_AuthToken;
    core::string m_Version;
    // Renderer codes in order of preference (8 OpenGL ES 2, 11 OpenGL ES 3, 16 Metal).
    dynamic_array<int32_t> m_GraphicsAPIs;

protected:
    ~BuildSettings() override;

private:
    template<class TransferFunction>
    void TransferClassHashes(TransferFunction& transfer);

    bool m_VersionAccepted;
};

// Manager slot 10. GetBuildSettings expects the managers to be loaded; GetBuildSettingsPtr is
// null before they are.
BuildSettings& GetBuildSettings();
BuildSettings* GetBuildSettingsPtr();

// A path under "Assets/" loses that folder and its extension, any other path its extension:
// 'Assets/Scenes/Menu.trelm' gives 'Scenes/Menu'.
core::string StripAssetsFolderAndExtension(const core::string& path);
