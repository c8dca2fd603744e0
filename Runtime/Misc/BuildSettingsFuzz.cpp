// libFuzzer target: stored build settings bytes read by the plain stream reader and by the
// checked reader against the class's own tree, then awoken and queried: the level names follow
// the scenes, the class hashes are sorted, a scene path finds itself or an earlier twin.
// Built with TRELM_FUZZ; run by tools/fuzz.
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Misc/BuildSettings.h"
#include "TestSupport/ObjectModel/ObjectReadFuzzSupport.h"
#include "Runtime/Misc/MiscRegistration.h"

#include <cstring>
#include <functional>

namespace
{
    // The running layout, for the checked read; kept for the whole run.
    TypeTree* s_Tree = nullptr;

    void CheckInvariants(const BuildSettings& settings)
    {
        if (settings.m_LevelNames.size() != settings.scenes.size())
            __builtin_trap();
        const dynamic_array<BuildSettings::ClassHash>& hashes = settings.runtimeClassHashes;
        for (size_t i = 1; i < hashes.size(); ++i)
        {
            if (std::less<const TypeRecord*>()(hashes[i].type, hashes[i - 1].type))
                __builtin_trap();
        }
        for (size_t i = 0; i < settings.scenes.size(); ++i)
        {
            if (strchr(settings.scenes[i].c_str(), '/') == nullptr || strlen(settings.scenes[i].c_str()) != settings.scenes[i].size())
                continue;
            const int32_t found = settings.FindSceneIndex(settings.scenes[i]);
            if (found < 0 || size_t(found) > i)
                __builtin_trap();
        }
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartObjectModel(&RegisterMiscTypes);
    s_Tree = BuildRunningTypeTreeOf([] { return CreateObjectFromCode<BuildSettings>(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes = CopyFuzzInput(data, size);

    ReadByBothReaders(bytes, *s_Tree, [] { return CreateObjectFromCode<BuildSettings>(); }, [](BuildSettings& settings) {
        settings.AwakeFromLoad(kDidLoadFromDisk);
        CheckInvariants(settings);
    });
    return 0;
}
