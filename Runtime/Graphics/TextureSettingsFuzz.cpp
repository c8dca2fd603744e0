// libFuzzer target: stored texture sampler settings ("GLTextureSettings") read by the plain
// stream reader and by the checked reader against the record's own tree, then clamped and
// turned into device parameters: every wrap and filter the device sees is in range.
// Built with TRELM_FUZZ; run by tools/fuzz.
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"
#include "Runtime/Serialize/TypeTree.h"
#include "TestSupport/ObjectModel/ObjectReadFuzzSupport.h"

namespace
{
    // Built once in LLVMFuzzerInitialize and then shared by the runs, which only read it.
    TypeTree* s_Tree = nullptr;

    void RegisterNothing() {}

    // Takes the values exactly as read, and traps if a fallback or clamp lets one out of range.
    void Check(const TextureSettings& read)
    {
        TextureSettings settings = read;
        for (bool mips : { false, true })
        {
            // Dimension 2 with the non-power-of-two flag set reaches the clamp fallback when the
            // device's support is restricted.
            const TextureSamplerParams params = settings.MakeSamplerParams(2, mips, 0, 2, true);
            for (int wrap : { params.wrapU, params.wrapV, params.wrapW })
                if (wrap < 0 || wrap > 3)
                    __builtin_trap();
            // Holds because this program leaves the limits at 1 and 16: a negative stored level is
            // raised to the minimum, 1.
            if (params.anisoLevel < 1)
                __builtin_trap();
        }
        // Comes after the loop so that MakeSamplerParams meets the unclamped values first.
        settings.CheckConsistency();
        if (settings.m_FilterMode < 0 || settings.m_FilterMode > 2)
            __builtin_trap();
    }
}

// libFuzzer calls this once before the first input, so the object model and the tree exist for the
// runs.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartObjectModel(&RegisterNothing);
    TextureSettings prototype;
    s_Tree = TRELM_NEW(TypeTree, kMemTypeTree)();
    // Running Transfer on a default object with the builder records the current field layout; the
    // object's values do not matter.
    TypeTreeBuilder builder(0, *s_Tree, &prototype, sizeof(prototype));
    builder.OpenField("Base", TextureSettings::GetTypeString(), &prototype, 0);
    prototype.Transfer(builder);
    builder.CloseField();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes = CopyFuzzInput(data, size);
    {
        TextureSettings settings;
        MemoryCacheReader source(bytes);
        // This pass takes fields by position, without the tree.
        BinaryStreamRead reader(0, kMemDefault);
        reader.InitRead(source, 0, bytes.size());
        settings.Transfer(reader);
        reader.GetCachedReader().End();
        Check(settings);
    }
    {
        TextureSettings settings;
        MemoryCacheReader source(bytes);
        SafeBinaryRead reader;
        // The tree describes version 2, so the version 1 wrap conversion is not what this pass
        // exercises.
        reader.Start(s_Tree->Root(), 0, bytes.size(), 0, kMemDefault).InitRead(source, 0, bytes.size());
        // The root field opened here has to match the "Base" field the tree was built with, and is
        // closed again before End.
        reader.OpenField("Base", TextureSettings::GetTypeString(), nullptr, true);
        settings.Transfer(reader);
        reader.CloseField();
        reader.End();
        Check(settings);
    }
    return 0;
}
