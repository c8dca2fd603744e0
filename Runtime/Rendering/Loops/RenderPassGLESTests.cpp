// A two-subpass render pass on the OpenGL ES device (the host's driver): subpass 0 clears one
// render texture green, subpass 1 draws a quad over another sampling the first through
// "_TrelmFBInput0" inverted. The emulation's render-target changes, clear and input binding give
// the pixels of the same clear and draw made with plain render-target changes: magenta.
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/RenderPassSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTargetActivation.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/SubShader.h"
#include "TestSupport/GLDraw/GLESRenderTextureFixture.h"
#include "TestSupport/GLDraw/GLDrawTestHelpers.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <vector>

namespace
{
    constexpr int kSize = 32;

    // One source carries both stages, split by the VERTEX and FRAGMENT blocks. Positions pass
    // through unchanged, so no matrix affects where the quad lands. The output is one minus the
    // sampled colour with alpha fixed at 1: green (0, 1, 0) becomes (1, 0, 1), whatever alpha the
    // input has.
    const char* const kInvertInput =
        "#ifdef VERTEX\n#version 300 es\nin highp vec4 in_POSITION0;\nin highp vec2 in_TEXCOORD0;\nout highp vec2 vs_TEXCOORD0;\n"
        "void main() { vs_TEXCOORD0 = in_TEXCOORD0; gl_Position = vec4(in_POSITION0.xyz, 1.0); }\n#endif\n"
        "#ifdef FRAGMENT\n#version 300 es\nprecision mediump float;\nuniform lowp sampler2D _TrelmFBInput0;\nin highp vec2 vs_TEXCOORD0;\n"
        "layout(location = 0) out mediump vec4 SV_Target0;\n"
        "void main() { SV_Target0 = vec4(vec3(1.0) - texture(_TrelmFBInput0, vs_TEXCOORD0).rgb, 1.0); }\n#endif\n";

    class RenderPassGLESTests : public GLESRenderTextureFixture
    {
    protected:
        RenderPassGLESTests() : GLESRenderTextureFixture(kSize) {}

        // Both halves of the test draw through here, so they differ only in how the target and the
        // input texture were set up. The caller must have done both beforehand: the property sheet
        // made here is empty and supplies no texture.
        void DrawInverted(ShaderPass& invert)
        {
            ShaderPropertySheet material(kMemShader);
            invert.ApplyPass(0, &material, GetDefaultPassContext(), nullptr, nullptr);
            Matrix4x4f identity;
            identity.SetIdentity();
            m_Device->SetWorldMatrix(identity);
            DrawTriangles(*m_Device, ClipSpaceQuad(), m_Buffers);
        }
    };

    TEST_F(RenderPassGLESTests, ATwoSubpassPassDrawsWhatPlainTargetChangesDraw)
    {
        // The skip has to precede everything else, because the code below dereferences m_Device.
        if (m_Device == nullptr)
            GTEST_SKIP() << "no OpenGL ES device";
        ShaderPass* invert = MakeOnePassShader("Test/InvertInput", kInvertInput);
        ASSERT_NE(nullptr, invert);

        RenderTexture* first = MakeTarget();
        RenderTexture* second = MakeTarget();
        RenderPassSetup pass;
        // Subpasses name attachments by their index in this array: 0 is the texture that gets
        // cleared, 1 the one drawn to.
        pass.attachments.resize_initialized(2);
        pass.attachments[0].surface = first->GetColorSurface();
        pass.attachments[0].loadAction = kLoadActionClear;
        pass.attachments[0].clearValue[1] = 1.0f;
        pass.attachments[0].clearValue[3] = 1.0f;
        pass.attachments[1].surface = second->GetColorSurface();
        // The old content need not be loaded, since the quad is expected to write every pixel.
        pass.attachments[1].loadAction = kLoadActionDontCare;
        pass.subpasses.resize_initialized(2);
        // No draw is issued in this subpass, so the green can come only from the attachment's
        // clear on load.
        pass.subpasses[0].colors.push_back(0);
        pass.subpasses[1].colors.push_back(1);
        // Attachment 0 changes from colour target to input here, which is what the shader reads as
        // "_TrelmFBInput0".
        pass.subpasses[1].inputs.push_back(0);
        m_Device->BeginRenderPassChecked(pass);
        m_Device->NextSubPassChecked();
        DrawInverted(*invert);
        m_Device->EndRenderPassChecked();
        // Checked before the read-back, so that an error raised by the pass is not mixed up with
        // one from reading pixels.
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
        const std::vector<uint8_t> passed = ReadBack(*second);

        // Fresh targets keep pixels left by the pass from making this half match by accident.
        RenderTexture* plainFirst = MakeTarget();
        RenderTexture* plainSecond = MakeTarget();
        RenderTexture::SetActive(plainFirst);
        ClearActiveRenderTarget(1, ColorRGBAf(0, 1, 0, 1), 1.0f, 0, nullptr);
        RenderTexture::SetActive(plainSecond);
        FastPropertyName input;
        input.Init("_TrelmFBInput0");
        // Binds by hand what the pass bound as its input. It goes into the default pass context,
        // which DrawInverted hands to ApplyPass.
        GetDefaultPassContext().m_Properties.SetTextureById(input.index, int32_t(plainFirst->GetTextureID()), 2, 0);
        DrawInverted(*invert);
        RenderTexture::SetActive(nullptr);
        const std::vector<uint8_t> plain = ReadBack(*plainSecond);

        // Four bytes a pixel, 32 * 32 * 4 = 4096 in all, holding inverted green with full alpha.
        std::vector<uint8_t> magenta(size_t(kSize) * kSize * 4);
        for (size_t i = 0; i < magenta.size(); i += 4)
        {
            magenta[i] = 255;
            magenta[i + 1] = 0;
            magenta[i + 2] = 255;
            magenta[i + 3] = 255;
        }
        // The fixed expectation is needed beside the comparison below, which would also hold if
        // both halves went wrong in the same way.
        ExpectPixels(passed, magenta, kSize, "the pass's second subpass");
        EXPECT_TRUE(passed == plain) << "the pass drew other pixels than plain target changes";
    }
}
