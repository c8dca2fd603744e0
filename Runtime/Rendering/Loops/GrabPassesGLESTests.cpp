// A grab pass on the OpenGL ES device (the host's driver): the active render texture's left half
// green and right half red, grabbed through a grab set, then a quad over it sampling
// "_GrabTexture" inverted turns the halves magenta and cyan. The read-back goes to the test's
// temporary folder as PNG.
#include "Runtime/Shaders/GrabPasses.h"

#include "Platform/EAGL/EAGLCapture.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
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
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/SubShader.h"
#include "TestSupport/GLDraw/GLESRenderTextureFixture.h"
#include "TestSupport/GLDraw/GLDrawTestHelpers.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // Must stay even, since the halves meet at kSize / 2: columns 0 to 31 are green and 32 to 63
    // red before the grab.
    constexpr int kSize = 64;

    // The quad's clip-space position and uv; the grabbed texel inverted.
    const char* const kInvertGrab =
        "#ifdef VERTEX\n#version 300 es\nin highp vec4 in_POSITION0;\nin highp vec2 in_TEXCOORD0;\nout highp vec2 vs_TEXCOORD0;\n"
        "void main() { vs_TEXCOORD0 = in_TEXCOORD0; gl_Position = vec4(in_POSITION0.xyz, 1.0); }\n#endif\n"
        "#ifdef FRAGMENT\n#version 300 es\nprecision mediump float;\nuniform lowp sampler2D _GrabTexture;\nin highp vec2 vs_TEXCOORD0;\n"
        "layout(location = 0) out mediump vec4 SV_Target0;\n"
        "void main() { SV_Target0 = vec4(vec3(1.0) - texture(_GrabTexture, vs_TEXCOORD0).rgb, 1.0); }\n#endif\n";

    class GrabPassesGLESTests : public GLESRenderTextureFixture
    {
    protected:
        GrabPassesGLESTests() : GLESRenderTextureFixture(kSize) {}
    };

    TEST_F(GrabPassesGLESTests, AQuadSamplingTheGrabInvertedShowsTheComputedPixels)
    {
        // Nothing before this check touches the device; the clears and viewport calls below
        // dereference it.
        if (m_Device == nullptr)
            GTEST_SKIP() << "no OpenGL ES device";
        ShaderPass* invert = MakeOnePassShader("Test/InvertGrab", kInvertGrab);
        ASSERT_NE(nullptr, invert);
        RenderTexture* target = MakeTarget();
        RenderTexture::SetActive(target);
        // Red goes over the whole target first. The green clear then relies on the viewport to
        // confine it to columns 0 to 31, so swapping the two clears would leave only red.
        ClearActiveRenderTarget(7, ColorRGBAf(1, 0, 0, 1), 1.0f, 0, nullptr);
        m_Device->SetViewport({ 0, 0, kSize / 2, kSize });
        ClearActiveRenderTarget(1, ColorRGBAf(0, 1, 0, 1), 1.0f, 0, nullptr);
        // Back to the full size, or the quad would cover the left half only.
        m_Device->SetViewport({ 0, 0, kSize, kSize });

        GrabPassCamera camera;
        camera.pixelRect = RectInt{ 0, 0, kSize, kSize };
        camera.colorFormat = kFormatRGBA8_UNorm;
        GrabPassSet grabs(kMemTempAlloc);
        // Grab with -1 records an unnamed grab and gets its texture; the pixels are copied at
        // Apply, so the target must still be active and hold both halves by then.
        ASSERT_TRUE(grabs.Grab(-1, camera));
        ShaderPassContext context;
        context.CopyFrom(GetDefaultPassContext());
        grabs.Apply(-1, context);
        ShaderPropertySheet material(kMemShader);
        // Applied after the grab because the pass finds _GrabTexture through the context that
        // grabs.Apply filled.
        invert->ApplyPass(0, &material, context, nullptr, nullptr);
        Matrix4x4f identity;
        identity.SetIdentity();
        m_Device->SetWorldMatrix(identity);
        DrawTriangles(*m_Device, ClipSpaceQuad(), m_Buffers);
        RenderTexture::SetActive(nullptr);
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());

        const std::vector<uint8_t> pixels = ReadBack(*target, "GrabPassInverted.png");
        // Four bytes a pixel, 64 * 64 * 4 = 16384. The size is asserted because the comparison
        // below takes it for granted.
        ASSERT_EQ(size_t(kSize * kSize * 4), pixels.size());
        std::vector<uint8_t> expected(pixels.size());
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                // Green left, red right, inverted.
                const uint8_t rgba[4] = { uint8_t(x < kSize / 2 ? 255 : 0), uint8_t(x < kSize / 2 ? 0 : 255), 255, 255 };
                for (int c = 0; c < 4; ++c)
                    expected[size_t((y * kSize + x) * 4 + c)] = rgba[c];
            }
        ExpectPixels(pixels, expected, kSize, "the grab sampled inverted");
        // One Apply of an unnamed grab makes one copy; a second copy would leave the pixels right
        // but show up here.
        EXPECT_EQ(1, int(m_Device->GetFrameStats().screenGrabs));
    }
}
