#pragma once
// The texture tests' fixture: a recording device as the current device, the graphics
// capabilities put back after each test (a test's own SetUp changes them after this one), and
// the objects a test keeps destroyed after it, before the device goes.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <vector>

class TextureTestFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Caps = GetGraphicsCaps();
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        DestroyKept();
        SetGfxDevice(nullptr);
        GetGraphicsCaps() = m_Caps;
    }
    // Textures up to 4096 a side that every format can sample.
    static void AllowSampledTextures()
    {
        GetGraphicsCaps().maxTextureSize = 4096;
        for (uint32_t& word : GetGraphicsCaps().formatCaps)
            word |= kFormatUsageSample;
    }
    template<class T>
    T* Keep(T* object)
    {
        m_Objects.push_back(object);
        return object;
    }
    template<class T>
    T* Make()
    {
        return Keep(CreateObjectFromCode<T>());
    }
    void DestroyKept()
    {
        for (Object* object : m_Objects)
            Object::DestroyObject(object);
        m_Objects.clear();
    }

    RecordingGfxDevice m_Device;
    GraphicsCaps m_Caps;
    std::vector<Object*> m_Objects;
};
