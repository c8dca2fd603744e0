// libFuzzer target: stored sprite atlas bytes read by the plain stream reader and by the checked
// reader against the class's own tree, then searched and written again.
// Built with TRELM_FUZZ; run by tools/fuzz.
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamWrite.h"
#include "TestSupport/ObjectModel/ObjectReadFuzzSupport.h"

namespace
{
    TypeTree* s_Tree = nullptr;

    void RegisterTypes()
    {
        Texture2D::RegisterClass();
        Sprite::RegisterClass();
        SpriteAtlas::RegisterClass();
    }

    void Check(SpriteAtlas& atlas)
    {
        atlas.AwakeFromLoad(kDidLoadFromDisk);
        (void)atlas.CanBindTo(SpriteRenderDataKey{GUID(1, 2, 3, 4), 5});
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        MemoryCacheWriter sink(bytes);
        BinaryStreamWrite writer(0, -2);
        writer.GetCachedWriter().InitWrite(sink);
        atlas.TransferStreamWrite(writer);
        if (!writer.GetCachedWriter().FinishWriting())
            __builtin_trap();
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartObjectModel(&RegisterTypes);
    s_Tree = BuildRunningTypeTreeOf([] { return CreateObjectFromCode<SpriteAtlas>(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes = CopyFuzzInput(data, size);
    ReadByBothReaders(bytes, *s_Tree, [] { return CreateObjectFromCode<SpriteAtlas>(); }, Check);
    return 0;
}
