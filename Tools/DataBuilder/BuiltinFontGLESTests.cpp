// The built-in "Arial.ttf" as the player gets it: loaded through the built-in resource table
// from the builder's default resources onto the OpenGL ES device (the host's driver, a pbuffer
// context), glyphs requested, the font texture read back from GL. Only positions the packer
// computed are checked, never FreeType's exact coverage.
#include "Tools/DataBuilder/DefaultResourcesWriter.h"

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Platform/EAGL/EAGLCapture.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "Tools/DataBuilder/DataBuilderTestSupport.h"
#include "TestSupport/GLDraw/GLESDrawFixture.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using TextRendering::Font;
using TextRendering::FontImpl;

namespace
{
    class BuiltinFontGLESTests : public GLESDrawFixture
    {
    protected:
        // The red channel of every texel (the one byte an alpha texture holds) of level 0.
        std::vector<uint8_t> ReadBack(const Texture2D& texture)
        {
            // A texture the device does not know gives an empty result, which the caller's size
            // check turns into a failure.
            const TextureGLES* entry = m_Device->GetTextureIdMap().GetResource(texture.GetTextureID());
            if (entry == nullptr)
                return {};
            const int width = texture.GetDataWidth();
            const int height = texture.GetDataHeight();
            GLuint framebuffer = 0;
            glGenFramebuffers(1, &framebuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            // OpenGL ES has no call that reads a texture directly, so level 0 is attached to a
            // temporary framebuffer and read through that.
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, entry->name, 0);
            std::vector<uint8_t> rgba(size_t(width) * height * 4);
            const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
            if (complete)
            {
                // Rows come without padding, as the indexing by i * 4 below expects.
                glPixelStorei(GL_PACK_ALIGNMENT, 1);
                glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
            }
            // The clean-up comes before the completeness check returns, so the framebuffer is
            // released on both paths. These GL calls went past the device, hence the
            // InvalidateState that makes it forget the bindings it remembers.
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDeleteFramebuffers(1, &framebuffer);
            m_Device->InvalidateState();
            if (!complete)
                return {};
            // The whole texture is also left as a picture in the test's temporary directory, to
            // look at when a coverage check fails.
            const std::string path = ::testing::TempDir() + "BuiltinFontTexture.png";
            EXPECT_TRUE(WriteCapturePNG(path.c_str(), rgba.data(), width, height, true)) << path;
            std::vector<uint8_t> red(size_t(width) * height);
            // Four bytes per texel with red first: texel 3 is read from byte 12.
            for (size_t i = 0; i < red.size(); ++i)
                red[i] = rgba[i * 4];
            return red;
        }

        TestWatchdog m_Watchdog{"BuiltinFontGLESTests"};
    };
}

TEST_F(BuiltinFontGLESTests, RequestedGlyphsHoldCoverageInsideTheirCellsOnly)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    dynamic_array<uint8_t> bytes(kMemSerialization);
    // The resources are built into the scratch directory and the library path is pointed at them
    // before the table registers its entries, so GetDefault loads the file just written. What was
    // loaded earlier is destroyed first, so that no older font answers instead.
    ASSERT_TRUE(BuildDefaultResources(m_Scratch.Path().c_str(), bytes));
    m_Scratch.Write(kDefaultResourcesFileName, std::string(bytes.begin(), bytes.end()));
    m_Manager.SetPathRemap("library/trelm default resources", (m_Scratch / kDefaultResourcesFileName).c_str());
    BuiltinResourceManager& table = GetBuiltinResourceManager();
    table.DestroyAllLoaded();
    table.RegisterBuiltinResources();
    TestLogCapture log;

    Font* font = Font::GetDefault();
    ASSERT_NE(nullptr, font);
    FontImpl& impl = font->GetImpl();
    EXPECT_TRUE(font->GetDynamic());
    ASSERT_GE(impl.m_FontNames.size(), 2u);
    EXPECT_STREQ("Liberation Sans", impl.m_FontNames[0].c_str());
    EXPECT_STREQ("Arial", impl.m_FontNames[1].c_str());
    EXPECT_GT(font->GetAscent(), 0.0f);
    Material* material = PPtr<Material>(font->GetMaterial());
    ASSERT_NE(nullptr, material);
    ASSERT_NE(nullptr, material->GetShader());
    EXPECT_STREQ("GUI/Text Shader", material->GetShader()->GetShaderName());
    Texture2D* texture = dynamic_cast<Texture2D*>(PPtr<Texture>(font->GetTexture()).Get());
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(256, texture->GetDataWidth());
    EXPECT_EQ(1, texture->GetTextureFormat());

    const std::u16string text = u"AaQq";
    // The size and the arguments after it are the same as in the GetCharacterRenderInfo calls
    // below, so the rectangles looked up there belong to the glyphs requested here.
    ASSERT_TRUE(impl.RequestCharacters(reinterpret_cast<const uint16_t*>(text.data()), int32_t(text.size()), 32, 0, nullptr, 1));
    const std::vector<uint8_t> texels = ReadBack(*texture);
    const int width = texture->GetDataWidth();
    const int height = texture->GetDataHeight();
    ASSERT_EQ(size_t(width) * height, texels.size());

    // Each glyph's uv rectangle in texels; ink inside it, nothing outside every one.
    std::vector<bool> inGlyph(texels.size(), false);
    for (char16_t c : text)
    {
        Rectf vert, uv;
        bool flipped = false;
        impl.GetCharacterRenderInfo(c, 32, 0, vert, uv, flipped, nullptr, 1);
        // A rectangle may have a negative width or height, so the smaller and larger edges are
        // sorted out first. Rounding absorbs float error: an edge computed as 31.9999 texels
        // becomes 32, where truncation would give 31 and shift the cell by one.
        const int x0 = int(std::lround(std::min(uv.x, uv.x + uv.width) * width));
        const int x1 = int(std::lround(std::max(uv.x, uv.x + uv.width) * width));
        const int y0 = int(std::lround(std::min(uv.y, uv.y + uv.height) * height));
        const int y1 = int(std::lround(std::max(uv.y, uv.y + uv.height) * height));
        // Checked before the loops, because the edges index texels and inGlyph directly; an empty
        // rectangle fails here too.
        ASSERT_TRUE(x0 >= 0 && x1 <= width && y0 >= 0 && y1 <= height && x0 < x1 && y0 < y1) << char(c);
        int coverage = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
            {
                // The sum cannot overflow: even a full 256 x 256 texture of 255 comes to about
                // 16.7 million.
                coverage += texels[size_t(y) * width + x];
                inGlyph[size_t(y) * width + x] = true;
            }
        EXPECT_GT(coverage, 0) << char(c);
    }
    // Counted only after all the glyphs are marked, since a texel outside one cell may lie in
    // another's. Each inked texel outside every cell adds one.
    int stray = 0;
    for (size_t i = 0; i < texels.size(); ++i)
        stray += !inGlyph[i] && texels[i] != 0;
    EXPECT_EQ(0, stray);
    ExpectNothingLogged(log);
    table.Close();
}
