// libFuzzer target: stored build settings bytes read by the plain stream reader and by the
// checked reader against the class's own tree, then awoken and queried: the level names follow
// the scenes, the class hashes are sorted, a scene path finds itself or an earlier twin.
// Built with TRELM_FUZZ; run by tools/fuzz.
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"

#include <cstring>
#include <functional>

namespace
{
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
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes(kMemSerialization);
    bytes.resize_uninitialized(size);
    if (size != 0)
        memcpy(bytes.data(), data, size);

    BuildSettings* streamed = CreateObjectFromCode<BuildSettings>();
    DeserializeObjectFromBytes(*streamed, bytes, 0);
    streamed->AwakeFromLoad(kDidLoadFromDisk);
    CheckInvariants(*streamed);

    BuildSettings* checked = CreateObjectFromCode<BuildSettings>();
    TypeTree tree;
    TypeTreeBuilder builder(0, tree, checked, checked->GetType()->size);
    builder.OpenField("Base", "BuildSettings", checked, 0);
    checked->TransferTypeTree(builder);
    builder.CloseField();
    MemoryCacheReader source(bytes);
    SafeBinaryRead reader;
    reader.Start(tree.Root(), 0, bytes.size(), 0, kMemBaseObject).InitRead(source, 0, bytes.size());
    reader.OpenField("Base", "BuildSettings", nullptr, true);
    checked->TransferSafeRead(reader);
    reader.CloseField();
    checked->AwakeFromLoad(kDidLoadFromDisk);
    CheckInvariants(*checked);

    Object::DestroyObject(streamed);
    Object::DestroyObject(checked);
    return 0;
}
