#pragma once
// The image conversion tests' fixture: a recording device whose capabilities sample every format
// up to 16384 texels a side, and the textures a test makes (destroyed after it).
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/TextureTestFixture.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

class ImageTextureTest : public TextureTestFixture
{
protected:
    void SetUp() override
    {
        TextureTestFixture::SetUp();
        GetGraphicsCaps().maxTextureSize = 16384;
        GetGraphicsCaps().npotSupport = NPOTSupport::kFull;
        for (uint32_t& word : GetGraphicsCaps().formatCaps)
            word |= 1u;
    }
    Texture2D* Make(int width, int height, int format)
    {
        Texture2D* texture = Keep(CreateObjectFromCode<Texture2D>());
        EXPECT_TRUE(texture->InitTexture(width, height, format, 0, 1, 1, nullptr));
        return texture;
    }
};
