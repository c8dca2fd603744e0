// Without the cube-map, 3-D and array classes registered the generated set leaves their
// textures out (their getters answer null) and makes every 2-D one.

#include "Runtime/Graphics/GeneratedTextures/GeneratedTextures.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

TEST(GeneratedTexturesWithout3DClassesTests, TexturesOfUnregisteredClassesAreLeftOut)
{
    // The capabilities are global state, so a copy is kept and written back at the end for the
    // tests that follow.
    const GraphicsCaps saved = GetGraphicsCaps();
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.maxTextureSize = 4096;
    caps.npotSupport = NPOTSupport::kFull;
    // With these three flags on, device support cannot explain an absent cube, 3-D or array
    // texture; the unregistered classes are what is left.
    caps.has3DTextures = true;
    caps.has2DArrayTextures = true;
    caps.hasCubeArrayTextures = true;
    RecordingGfxDevice device;
    SetGfxDevice(&device);

    CreateGeneratedTextures();
    EXPECT_TRUE(AreGeneratedTexturesCreated());
    ASSERT_NE(nullptr, GetWhiteTexture());
    EXPECT_NE(nullptr, GetHaloTexture());
    EXPECT_EQ(nullptr, GetBlackCubeTexture());
    EXPECT_EQ(TextureID(0), GetBlackCubeTextureID());

    ClearGeneratedTextures();
    // Finding by type picks up the Texture2D objects still alive after the clear.
    dynamic_array<Object*> textures(kMemTempAlloc);
    Object::FindObjectsOfType(Texture2D::GetTypeStatic(), textures);
    for (Object* texture : textures)
        Object::DestroyObject(texture);
    // The device lives in this stack frame and is detached before it goes out of scope.
    SetGfxDevice(nullptr);
    GetGraphicsCaps() = saved;
}
