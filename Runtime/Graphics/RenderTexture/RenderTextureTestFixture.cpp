/*
 * Puts a recording device, fixed capabilities and a switchable colour space in place before a
 * test, and takes them away again afterwards. The capabilities, format hooks and device are shared
 * by the whole process, so SetUp saves the capabilities before it changes them and TearDown writes
 * them back last. Textures made through Make are remembered by instance ID, and TearDown destroys
 * them while the device is still installed.
 */
#include "Runtime/Graphics/RenderTexture/RenderTextureTestFixture.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Format/TextureFormatHooks.h"

namespace RenderTextureTestSupport
{
    bool s_Linear = false;
    ColorSpace ActiveColorSpace() { return s_Linear ? ColorSpace::Linear : ColorSpace::Gamma; }

    constexpr uint32_t kRenderable = kFormatUsageSample | kFormatUsageLinear | kFormatUsageRender | kFormatUsageMSAA2 | kFormatUsageMSAA4;
}

void RenderTextureTest::SetUp()
{
    m_SavedCaps = GetGraphicsCaps();
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.maxRenderTextureSize = 2048;
    caps.npotSupport = NPOTSupport::kFull;
    for (uint32_t format : {kFormatRGBA8_UNorm, kFormatRGBA8_SRGB, kFormatRGBA4_UNorm, kFormatRGBA16_SFloat, kFormatD16_UNorm, kFormatD24_UNorm_S8_UInt})
        caps.formatCaps[format] = RenderTextureTestSupport::kRenderable;
    caps.hasRenderToDepthTexture = true;
    caps.hasNativeShadowMap = true;
    SetLinear(false);
    SetTextureFormatHooks({ &RenderTextureTestSupport::ActiveColorSpace });
    SetGfxDevice(&m_Device);
}

void RenderTextureTest::TearDown()
{
    // A test may already have destroyed a texture, so the ID is looked up again and a null result
    // is skipped.
    for (int32_t id : m_Made)
        if (Object* object = Object::IDToPointer(id))
            Object::DestroyObject(object);
    SetGfxDevice(nullptr);
    SetTextureFormatHooks({});
    GetGraphicsCaps() = m_SavedCaps;
}

RenderTexture* RenderTextureTest::Make(int width, int height)
{
    RenderTexture* rt = CreateObjectFromCode<RenderTexture>();
    rt->SetWidth(width);
    rt->SetHeight(height);
    m_Made.push_back(rt->GetInstanceID());
    return rt;
}

std::vector<std::string> RenderTextureTest::Messages(const TestLogCapture& log, int mode)
{
    // Modes and messages are parallel lists: entry i is kept when its mode shares at least one bit
    // with the mask.
    std::vector<std::string> messages;
    for (size_t i = 0; i < log.Messages().size(); ++i)
        if ((log.Modes()[i] & mode) != 0)
            messages.push_back(log.Messages()[i]);
    return messages;
}

void RenderTextureTest::SetLinear(bool linear)
{
    RenderTextureTestSupport::s_Linear = linear;
}
