// libFuzzer target: stored player settings bytes read by the plain stream reader and by the
// checked reader against the class's own tree, then checked and awoken: afterwards the colour
// space is 0 or 1, the density lies in [30, 1000] and six stack-trace entries exist.
// Built with TRELM_FUZZ; run by tools/fuzz.
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Logging/StackTraceSettings.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"

#include <cstring>

namespace
{
    void CheckAndAwake(PlayerSettings& settings)
    {
        // Awoken before the check, as a loader may do.
        settings.AwakeFromLoad(kDidLoadFromDisk);
        settings.CheckConsistency();
        if (settings.GetColorSpace() != 0 && settings.GetColorSpace() != 1)
            __builtin_trap();
        if (settings.targetPixelDensity < 30 || settings.targetPixelDensity > 1000)
            __builtin_trap();
        if (settings.m_StackTraceTypes.size() != 6 || settings.xboxOnePresentImmediateThreshold > 100)
            __builtin_trap();
        for (int orientation = -1; orientation <= 4; ++orientation)
            (void)settings.GetAutoRotationAllowed(orientation);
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

    PlayerSettings* streamed = CreateObjectFromCode<PlayerSettings>();
    DeserializeObjectFromBytes(*streamed, bytes, 0);
    CheckAndAwake(*streamed);

    PlayerSettings* checked = CreateObjectFromCode<PlayerSettings>();
    TypeTree tree;
    TypeTreeBuilder builder(0, tree, checked, checked->GetType()->size);
    builder.OpenField("Base", "PlayerSettings", checked, 0);
    checked->TransferTypeTree(builder);
    builder.CloseField();
    MemoryCacheReader source(bytes);
    SafeBinaryRead reader;
    reader.Start(tree.Root(), 0, bytes.size(), 0, kMemBaseObject).InitRead(source, 0, bytes.size());
    reader.OpenField("Base", "PlayerSettings", nullptr, true);
    checked->TransferSafeRead(reader);
    reader.CloseField();
    CheckAndAwake(*checked);

    Object::DestroyObject(streamed);
    Object::DestroyObject(checked);
    ResetStackTraceLogTypes();
    return 0;
}
