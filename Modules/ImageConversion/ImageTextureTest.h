#pragma once
// The image conversion tests' fixture: a recording device whose capabilities sample every format
// up to 16384 texels a side, the textures a test makes (destroyed after it), and the errors a
// log capture holds.
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class ImageTextureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Caps = GetGraphicsCaps();
        GetGraphicsCaps().maxTextureSize = 16384;
        GetGraphicsCaps().npotSupport = NPOTSupport::kFull;
        for (uint32_t& word : GetGraphicsCaps().formatCaps)
            word |= 1u;
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        for (Texture2D* texture : m_Textures)
            Object::DestroyObject(texture);
        SetGfxDevice(nullptr);
        GetGraphicsCaps() = m_Caps;
    }
    Texture2D* Make(int width, int height, int format)
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        m_Textures.push_back(texture);
        EXPECT_TRUE(texture->InitTexture(width, height, format, 0, 1, 1, nullptr));
        return texture;
    }
    static std::vector<std::string> Errors(const TestLogCapture& log)
    {
        std::vector<std::string> errors;
        for (size_t i = 0; i < log.Messages().size(); ++i)
            if ((log.Modes()[i] & 1) != 0)
                errors.push_back(log.Messages()[i]);
        return errors;
    }

    RecordingGfxDevice m_Device;
    GraphicsCaps m_Caps;
    std::vector<Texture2D*> m_Textures;
};
