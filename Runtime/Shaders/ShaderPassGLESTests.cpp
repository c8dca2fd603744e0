// A shader built from its parsed form drawing on the OpenGL ES device (the host's driver):
// the material's colour, per-draw colours, culling from a material float, a keyword that picks
// a second variant, and a renderer's sheet over the material (values and a texture). Every pixel is checked; the images go to the test's temporary folder.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "TestSupport/GLDraw/GLDrawTestHelpers.h"
#include "TestSupport/GfxDevice/GLESContextFixture.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
    // The target is square; clip-space x from -1 to 0 covers pixel columns 0 to 15, and x from 0
    // to 1 covers columns 16 to 31.
    constexpr int kSize = 32;
    // The two keyword indices only have to differ from each other: AddVariant stores them in the
    // variants and the tests enable the same indices in the context.
    constexpr int kBlueKeyword = 40;
    constexpr int kTexturedKeyword = 41;

    enum class Variant
    {
        kColor,
        kBlue,
        kTextured // the texel at the texture's centre times _Color
    };

    // One text for both stages; BLUE and TEXTURED are the keyword variants' defines.
    std::string ProgramText(bool es3, Variant variant)
    {
        // The define is inserted after the fragment stage's #version line, because GLSL ES wants
        // that directive ahead of other code. The vertex stage is the same in all variants.
        const std::string define = variant == Variant::kBlue ? "#define BLUE 1\n" : variant == Variant::kTextured ? "#define TEXTURED 1\n" : "";
        // The vertex stage adds the fourth matrix column unscaled, so it treats the position's w
        // as 1 whatever the vertex data holds. The ES 3 and ES 2 texts compute the same result and
        // differ in syntax: in and attribute, a declared output and gl_FragColor, texture and
        // texture2D.
        if (es3)
            return "#ifdef VERTEX\n#version 300 es\n"
                   "uniform vec4 hlslcc_mtx4x4trelm_ObjectToWorld[4];\nuniform vec4 hlslcc_mtx4x4trelm_MatrixVP[4];\n"
                   "in highp vec4 in_POSITION0;\n"
                   "void main() { vec4 w = hlslcc_mtx4x4trelm_ObjectToWorld[0] * in_POSITION0.x + hlslcc_mtx4x4trelm_ObjectToWorld[1] * in_POSITION0.y + hlslcc_mtx4x4trelm_ObjectToWorld[2] * in_POSITION0.z + hlslcc_mtx4x4trelm_ObjectToWorld[3];\n"
                   "  gl_Position = hlslcc_mtx4x4trelm_MatrixVP[0] * w.x + hlslcc_mtx4x4trelm_MatrixVP[1] * w.y + hlslcc_mtx4x4trelm_MatrixVP[2] * w.z + hlslcc_mtx4x4trelm_MatrixVP[3] * w.w; }\n"
                   "#endif\n#ifdef FRAGMENT\n#version 300 es\n" + define +
                   "precision mediump float;\nuniform mediump vec4 _Color;\nuniform lowp sampler2D _MainTex;\nlayout(location = 0) out mediump vec4 SV_Target0;\n"
                   "void main() {\n#if defined(BLUE)\n SV_Target0 = vec4(0.0, 0.0, 1.0, 1.0);\n#elif defined(TEXTURED)\n SV_Target0 = texture(_MainTex, vec2(0.5)) * _Color;\n#else\n SV_Target0 = _Color;\n#endif\n}\n#endif\n";
        return "#ifdef VERTEX\n#version 100\n"
               "uniform highp vec4 hlslcc_mtx4x4trelm_ObjectToWorld[4];\nuniform highp vec4 hlslcc_mtx4x4trelm_MatrixVP[4];\n"
               "attribute highp vec4 in_POSITION0;\n"
               "void main() { vec4 w = hlslcc_mtx4x4trelm_ObjectToWorld[0] * in_POSITION0.x + hlslcc_mtx4x4trelm_ObjectToWorld[1] * in_POSITION0.y + hlslcc_mtx4x4trelm_ObjectToWorld[2] * in_POSITION0.z + hlslcc_mtx4x4trelm_ObjectToWorld[3];\n"
               "  gl_Position = hlslcc_mtx4x4trelm_MatrixVP[0] * w.x + hlslcc_mtx4x4trelm_MatrixVP[1] * w.y + hlslcc_mtx4x4trelm_MatrixVP[2] * w.z + hlslcc_mtx4x4trelm_MatrixVP[3] * w.w; }\n"
               "#endif\n#ifdef FRAGMENT\n#version 100\n" + define +
               "precision mediump float;\nuniform mediump vec4 _Color;\nuniform lowp sampler2D _MainTex;\n"
               "void main() {\n#if defined(BLUE)\n gl_FragColor = vec4(0.0, 0.0, 1.0, 1.0);\n#elif defined(TEXTURED)\n gl_FragColor = texture2D(_MainTex, vec2(0.5)) * _Color;\n#else\n gl_FragColor = _Color;\n#endif\n}\n#endif\n";
    }

    // Appends one sub-program holding the source text as bytes, without a terminating zero. The
    // plain colour variant keeps an empty keyword set, which is what a context with no keyword
    // enabled asks for.
    void AddVariant(SerializedProgram& program, int type, bool es3, Variant variant)
    {
        SerializedSubProgram& sub = program.m_SubPrograms.emplace_back();
        sub.m_GpuProgramType = type;
        for (char c : ProgramText(es3, variant))
            sub.m_Code.push_back(uint8_t(c));
        if (variant == Variant::kBlue)
            sub.m_KeywordSet.Enable(kBlueKeyword);
        if (variant == Variant::kTextured)
            sub.m_KeywordSet.Enable(kTexturedKeyword);
    }


    // Each test calls Start, stops if that failed fatally, and then calls Run or RunSheets. Start
    // builds the device, a small offscreen target and a one-pass shader; TearDown takes them down
    // again, also after a Start that ended early.
    class ShaderPassGLESTests : public GLESContextFixture
    {
    protected:
        void Start(GfxRenderingAPI api)
        {
            // The renderer value passed to the device is the same for both APIs, so this setting
            // is what separates the ES 3 tests from the ES 2 ones. It has to be in place before
            // the device is created.
            s_RenderingAPI = api;
            m_Device = GfxDeviceCreateGLES(GfxDeviceRenderer::kOpenGLES3x);
            ASSERT_NE(nullptr, m_Device);
            SetGfxDevice(m_Device);
            SetRealGfxDevice(m_Device);
            // Apply reads the global context's properties, so it has to exist before the first
            // pass is applied.
            ShaderPassContext::CreateGlobal();
            const bool es3 = m_Device->GetContextLevel() != kContextLevelES20;
            glGenRenderbuffers(1, &m_Color);
            glBindRenderbuffer(GL_RENDERBUFFER, m_Color);
            // RGBA8 renderbuffers are not part of core ES 2, so that context gets 4 bits per
            // channel; CheckHalves widens its tolerance to match.
            glRenderbufferStorage(GL_RENDERBUFFER, es3 ? GL_RGBA8 : GL_RGBA4, kSize, kSize);
            glGenFramebuffers(1, &m_Target);
            glBindFramebuffer(GL_FRAMEBUFFER, m_Target);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Color);
            ASSERT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), glCheckFramebufferStatus(GL_FRAMEBUFFER));
            // The raw GL calls above changed bindings without going through the device, so its
            // view of the state is invalidated before it binds the target itself.
            m_Device->InvalidateState();
            if (FrameBufferGLES* frameBuffer = m_Device->GetFrameBuffer())
                frameBuffer->BeginPass(false);
            m_Device->BindFramebuffer(GL_FRAMEBUFFER, m_Target);
            glViewport(0, 0, kSize, kSize);
            // Opaque black is the colour the later checks expect wherever nothing was drawn.
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            // With identity view, projection and world matrices, the positions given to DrawRect
            // are clip-space positions.
            Matrix4x4f identity;
            identity.SetIdentity();
            m_Device->SetViewMatrix(identity);
            m_Device->SetProjectionMatrix(identity);
            m_Device->UpdateViewProjectionMatrix();
            m_Device->SetWorldMatrix(identity);

            m_Shader = CreateObjectFromCode<Shader>();
            SerializedShader& parsed = *m_Shader->GetParsedForm();
            parsed.m_Name = "Test/GLESColor";
            // Only one sub-shader and one pass are added, so this reference stays valid while the
            // pass is filled in.
            SerializedPass& pass = parsed.m_SubShaders.emplace_back().m_Passes.emplace_back();
            pass.m_State.m_Name = "Unlit";
            pass.m_State.zTest.val = 0.0f; // no depth test
            pass.m_State.zWrite.val = 0.0f;
            // Binds culling to a property instead of a constant. That puts the property among the
            // state properties, so the material's float decides both the cull mode and the cache
            // key.
            pass.m_State.culling.name.Init("_GLESCull");
            // ShaderStencilOpValues::IsDefault looks for comparison 8, so any other constant here
            // would turn the stencil test on for that face.
            for (SerializedStencilOp* op : {&pass.m_State.stencilOp, &pass.m_State.stencilOpFront, &pass.m_State.stencilOpBack})
                op->comp.val = 8.0f;
            const int type = es3 ? 4 : 5;
            // 0x6 has bits 1 and 2 set, the two stage slots the loop below fills.
            pass.m_ProgramMask = 0x6;
            for (int stage : {1, 2})
            {
                for (Variant variant : {Variant::kColor, Variant::kBlue, Variant::kTextured})
                    AddVariant(pass.m_Programs[stage], type, es3, variant);
            }
            // The pass is fetched from the built shader below, so the parsed form has to be
            // complete by this point.
            m_Shader->EnsureBuilt();
            ASSERT_TRUE(m_Shader->IsSupported());
            // Borrowed from the shader without a reference of its own: usable until TearDown
            // destroys m_Shader.
            m_Pass = m_Shader->GetShaderImpl()->subShaders[0]->passes[0];
        }

        // A triangle pair covering the clip-space rectangle [x0, x1] x [-1, 1]; clockwise when
        // flipped (the back of the quad faces the viewer).
        void DrawRect(float x0, float x1, bool flipped)
        {
            DrawTriangles(*m_Device, RectangleTriangles(x0, x1, 0, flipped), m_Buffers);
        }

        int32_t Apply()
        {
            // Material values change the state key: a new cache entry per distinct culling.
            const int32_t key = int32_t(ComputeMaterialStateKey(m_Shader->GetShaderImpl()->statePropertyList, &m_Material, &GetDefaultPassContext().m_Properties));
            // The entry is added before ApplyPass receives its key. When the culling value was
            // used before, the key repeats and AddCacheEntry returns without adding anything; a
            // change of _Color alone leaves the key as it was, since no render state is bound to
            // it.
            m_Pass->state.AddCacheEntry(key, &m_Material, &GetDefaultPassContext().m_Properties);
            return m_Pass->ApplyPass(key, &m_Material, m_Context, m_Shader, nullptr);
        }

        // Every pixel: the left half holds left, the right half right (RGBA bytes).
        void CheckHalves(const char* png, const uint8_t left[4], const uint8_t right[4])
        {
            const std::vector<uint8_t> pixels = ReadBackRGBA(kSize, kSize, png);
            // Neighbouring 4-bit values lie 17 apart in bytes (255 / 15), so rounding is off by at
            // most 8.5 and 9 covers it. With 8-bit channels a difference of 1 is enough.
            const int tolerance = m_Device->GetContextLevel() == kContextLevelES20 ? 9 : 1;
            int wrong = 0;
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                {
                    const uint8_t* expected = x < kSize / 2 ? left : right;
                    const uint8_t* p = &pixels[size_t(y * kSize + x) * 4];
                    bool ok = true;
                    for (int c = 0; c < 4; ++c)
                        ok = ok && std::abs(int(p[c]) - int(expected[c])) <= tolerance;
                    // The counter grows only on wrong pixels, and just the first five are
                    // reported, so a wholly wrong image does not print 1024 failures.
                    if (!ok && wrong++ < 5)
                        ADD_FAILURE() << png << " pixel " << x << ", " << y << ": " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]) << " " << int(p[3]);
                }
        }

        void Run()
        {
            const int32_t color = ColorID();
            const int32_t cull = CullID();
            // Each draw its own colour, set on the material between the draws.
            m_Material.SetVector(color, Vector4f(1, 0, 0, 1), 0);
            m_Material.SetFloat(cull, 0, 0.0f);
            EXPECT_EQ(1, Apply() & 1); // the vertex program reads the position channel
            DrawRect(-1, 0, false);
            // The new colour takes effect with the next Apply. The left half was drawn before it
            // and has to stay red, which shows that the earlier draw kept its own value.
            m_Material.SetVector(color, Vector4f(0, 1, 0, 1), 0);
            Apply();
            DrawRect(0, 1, false);
            const uint8_t red[4] = {255, 0, 0, 255}, green[4] = {0, 255, 0, 255}, blue[4] = {0, 0, 255, 255}, clear[4] = {0, 0, 0, 255};
            CheckHalves(Png("colors"), red, green);

            // Culling 1 (front) from the material drops the flipped quad (the device's winding for
            // this target makes its faces the front ones); culling 0 draws it.
            glClear(GL_COLOR_BUFFER_BIT);
            m_Material.SetFloat(cull, 0, 1.0f);
            Apply();
            DrawRect(-1, 0, true);
            m_Material.SetFloat(cull, 0, 0.0f);
            Apply();
            DrawRect(0, 1, true);
            // The material is still green from the draw before, so the right half must be green,
            // while the culled left half keeps the clear colour.
            CheckHalves(Png("culling"), clear, green);

            // The keyword picks the second variant.
            glClear(GL_COLOR_BUFFER_BIT);
            // The BLUE variant ignores _Color, which is still green here, so a blue result can
            // only come from the keyword's variant.
            m_Context.m_Keywords.Enable(kBlueKeyword);
            Apply();
            DrawRect(0, 1, false);
            CheckHalves(Png("keyword"), clear, blue);
            m_Context.m_Keywords.Disable(kBlueKeyword);
        }

        // A renderer's sheet applied after the pass wins over the material until the next pass;
        // its texture is bound to the program's sampler, and a second sheet rebinds it.
        void RunSheets()
        {
            const int32_t color = ColorID();
            m_Material.SetVector(color, Vector4f(1, 0, 0, 1), 0);
            m_Material.SetFloat(CullID(), 0, 0.0f);
            ShaderPropertySheet renderer(kMemTempAlloc);
            renderer.SetVector(color, Vector4f(0, 1, 0, 1), 0);
            Apply();
            // The sheet has to follow Apply, because applying the pass binds the material's values
            // again. The second Apply below relies on this to bring red back for the right half.
            m_Device->SetShaderProperties(renderer);
            DrawRect(-1, 0, false);
            Apply();
            DrawRect(0, 1, false);
            const uint8_t red[4] = {255, 0, 0, 255}, green[4] = {0, 255, 0, 255};
            CheckHalves(Png("sheet-values"), green, red);

            const uint8_t yellow[4] = {255, 255, 0, 255}, cyan[4] = {0, 255, 255, 255};
            const TextureID yellowTexture = OnePixelTexture(yellow);
            const TextureID cyanTexture = OnePixelTexture(cyan);
            glClear(GL_COLOR_BUFFER_BIT);
            m_Context.m_Keywords.Enable(kTexturedKeyword);
            // White leaves the texel unchanged when the TEXTURED variant multiplies the two, so
            // the expected colours are the textures' own bytes.
            m_Material.SetVector(color, Vector4f(1, 1, 1, 1), 0);
            Apply();
            ShaderPropertySheet first(kMemTempAlloc), second(kMemTempAlloc);
            first.SetTextureById(MainTexID(), int32_t(yellowTexture), 2, 0);
            second.SetTextureById(MainTexID(), int32_t(cyanTexture), 2, 0);
            m_Device->SetShaderProperties(first);
            DrawRect(-1, 0, false);
            // No Apply comes between the two sheets: the second one alone has to replace the
            // texture. The material is given no _MainTex here, so the colours can only come from
            // the sheets.
            m_Device->SetShaderProperties(second);
            DrawRect(0, 1, false);
            CheckHalves(Png("sheet-textures"), yellow, cyan);
            m_Context.m_Keywords.Disable(kTexturedKeyword);
        }

        TextureID OnePixelTexture(const uint8_t rgba[4])
        {
            const TextureID texture = m_Device->AllocateTextureIDValue();
            // The source is a single RGBA pixel, 4 bytes for a 1 by 1 image, so sampling at the
            // centre returns exactly these bytes.
            m_Device->UploadTexture2D(texture, 2, rgba, 4, 1, 1, kFormatRGBA8_UNorm, 1, 0, 0);
            // Recorded so that TearDown deletes the texture while the device still exists.
            m_Textures.push_back(texture);
            return texture;
        }

        const char* Png(const char* what)
        {
            // The context level is part of the name, so the ES 2 and ES 3 runs do not overwrite
            // each other's images. The returned pointer refers to m_PngName and holds only until
            // the next call.
            m_PngName = std::string("ShaderPassGLES-") + std::to_string(int(m_Device->GetContextLevel())) + "-" + what + ".png";
            return m_PngName.c_str();
        }

        static int32_t ColorID()
        {
            FastPropertyName name;
            name.Init("_Color");
            return name.index;
        }
        static int32_t MainTexID()
        {
            FastPropertyName name;
            name.Init("_MainTex");
            return name.index;
        }
        static int32_t CullID()
        {
            FastPropertyName name;
            name.Init("_GLESCull");
            return name.index;
        }

        ShaderPass* m_Pass = nullptr;
        // Stands alone as the material's values; no material object is involved.
        ShaderPropertySheet m_Material{kMemShader};
        // Separate from the global context: keywords enabled here affect only this fixture's
        // passes.
        ShaderPassContext m_Context;
        std::string m_PngName;

        // The order matters: the shader, buffers and textures go while the device is alive, the
        // device goes after its global pointers are cleared, and the base fixture's teardown comes
        // last because the work before it still makes GL calls.
        void TearDown() override
        {
            // Null when device creation failed in Start; then none of the objects below were made.
            if (m_Device != nullptr)
            {
                if (m_Shader != nullptr)
                    Object::DestroyObject(m_Shader);
                for (GfxBuffer* buffer : m_Buffers)
                    m_Device->DeleteBuffer(buffer);
                for (TextureID texture : m_Textures)
                    m_Device->DeleteTexture(texture);
                // GL ignores the name 0, so this also holds when Start ended before the target was
                // generated.
                glDeleteFramebuffers(1, &m_Target);
                glDeleteRenderbuffers(1, &m_Color);
                ShaderPassContext::DestroyGlobal();
                SetGfxDevice(nullptr);
                SetRealGfxDevice(nullptr);
                TRELM_DELETE(m_Device, kMemGfxDevice);
            }
            GLESContextFixture::TearDown();
        }

        GfxDeviceGLES* m_Device = nullptr;
        Shader* m_Shader = nullptr;
        std::vector<GfxBuffer*> m_Buffers;
        std::vector<TextureID> m_Textures;
        GLuint m_Target = 0, m_Color = 0;
    };

    TEST_F(ShaderPassGLESTests, AShaderDrawsItsMaterialValuesOnAnES3Context)
    {
        Start(GfxRenderingAPI::kOpenGLES3);
        // A failed ASSERT returns only from Start itself, so the test has to stop here, before it
        // uses a pass that may be null.
        if (HasFatalFailure())
            return;
        Run();
    }

    TEST_F(ShaderPassGLESTests, AShaderDrawsItsMaterialValuesOnAnES2Context)
    {
        Start(GfxRenderingAPI::kOpenGLES2);
        if (HasFatalFailure())
            return;
        Run();
    }

    TEST_F(ShaderPassGLESTests, ARendererSheetOverridesTheMaterialAndBindsItsTexturesOnAnES3Context)
    {
        Start(GfxRenderingAPI::kOpenGLES3);
        if (HasFatalFailure())
            return;
        RunSheets();
    }

    TEST_F(ShaderPassGLESTests, ARendererSheetOverridesTheMaterialAndBindsItsTexturesOnAnES2Context)
    {
        Start(GfxRenderingAPI::kOpenGLES2);
        if (HasFatalFailure())
            return;
        RunSheets();
    }
}
