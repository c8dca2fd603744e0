// Builder shaders drawn with builder materials on the OpenGL ES device (the host's driver, a
// pbuffer context): the material's colour per draw, culling and depth test from material
// floats, a keyword's variant, and shaders whose GLSL does not compile or whose blob lacks the
// GLES 3 entry giving way to the builder's error shader, loaded from the built-in resources.
// Every pixel is checked; the images go to the test's temporary folder.
#include "Tools/DataBuilder/ShaderWriter.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/StereoMatrixKind.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/ClearPass.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "TestSupport/Core/ConsoleCapture.h"
#include "TestSupport/GLDraw/GLESDrawFixture.h"
#include "Tools/DataBuilder/DefaultResourcesWriter.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"
#include "Tools/DataBuilder/SinglePassStereoVariant.h"
#include "Tools/DataBuilder/WriteReferenceScope.h"
#include "Tools/DataBuilder/WriteRemapper.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace ShaderDrawGLES
{
    constexpr int kSize = 32;
    constexpr int32_t kPropertyColor = 0;
    constexpr int32_t kPropertyFloat = 2;
    constexpr float kZTestLessEqual = 4.0f, kZTestGreater = 5.0f, kZTestAlways = 8.0f;

    const char* const kVertexStage =
        "#ifdef VERTEX\n#version 300 es\n"
        "uniform vec4 hlslcc_mtx4x4trelm_ObjectToWorld[4];\nuniform vec4 hlslcc_mtx4x4trelm_MatrixVP[4];\n"
        "in highp vec4 in_POSITION0;\n"
        "void main() { vec4 w = hlslcc_mtx4x4trelm_ObjectToWorld[0] * in_POSITION0.x + hlslcc_mtx4x4trelm_ObjectToWorld[1] * in_POSITION0.y"
        " + hlslcc_mtx4x4trelm_ObjectToWorld[2] * in_POSITION0.z + hlslcc_mtx4x4trelm_ObjectToWorld[3];\n"
        "  gl_Position = hlslcc_mtx4x4trelm_MatrixVP[0] * w.x + hlslcc_mtx4x4trelm_MatrixVP[1] * w.y + hlslcc_mtx4x4trelm_MatrixVP[2] * w.z"
        " + hlslcc_mtx4x4trelm_MatrixVP[3] * w.w; }\n#endif\n";

    std::string FragmentStage(const char* body)
    {
        return std::string("#ifdef FRAGMENT\n#version 300 es\nprecision mediump float;\nuniform mediump vec4 _Color;\n"
                           "layout(location = 0) out mediump vec4 SV_Target0;\nvoid main() { ") + body + " }\n#endif\n";
    }

    ShaderVariantDescription Variant(const std::string& fragmentBody, const char* keyword)
    {
        ShaderVariantDescription variant;
        variant.code = (kVertexStage + FragmentStage(fragmentBody.c_str())).c_str();
        if (keyword != nullptr)
            variant.keywords.emplace_back(keyword, kMemShader);
        variant.channels.push_back(ShaderBindChannel {0, 0});
        for (const char* name : {"trelm_ObjectToWorld", "trelm_MatrixVP"})
        {
            MatrixParameter matrix;
            matrix.m_Name = name;
            matrix.m_Index = int32_t(variant.matrices.size());
            matrix.m_RowCount = 4;
            variant.matrices.push_back(matrix);
        }
        VectorParameter color;
        color.m_Name = "_Color";
        color.m_Index = 2;
        color.m_Dim = 4;
        variant.vectors.push_back(color);
        return variant;
    }

    SerializedProperty Property(const char* name, int32_t type)
    {
        SerializedProperty property;
        property.m_Name = name;
        property.m_Description = name;
        property.m_Type = type;
        return property;
    }

    const char* const kDrawColor = "SV_Target0 = _Color;";
    const char* const kDrawBlue = "SV_Target0 = vec4(0.0, 0.0, 1.0, 1.0);";

    // Two variants, drawing colorBody and, with the keyword "BLUE", blueBody; culling and depth
    // test from the floats "_Cull" and "_ZTest", depth written. Without declareCull, materials
    // have no "_Cull": the global value culls.
    ShaderDescription DescribeColorShader(const char* name, const char* colorBody, const char* blueBody, bool declareCull = true)
    {
        ShaderDescription description;
        description.assetName = name;
        description.name = name;
        description.properties.push_back(Property("_Color", kPropertyColor));
        if (declareCull)
            description.properties.push_back(Property("_Cull", kPropertyFloat));
        description.properties.push_back(Property("_ZTest", kPropertyFloat));
        ShaderPassDescription pass;
        pass.name = "Color";
        pass.state.culling.name.Init("_Cull");
        pass.state.zTest.name.Init("_ZTest");
        pass.state.zWrite.val = 1.0f;
        for (SerializedStencilOp* op : {&pass.state.stencilOp, &pass.state.stencilOpFront, &pass.state.stencilOpBack})
            op->comp.val = 8.0f;
        pass.variants.push_back(Variant(colorBody, nullptr));
        pass.variants.push_back(Variant(blueBody, "BLUE"));
        ShaderSubShaderDescription subShader;
        subShader.passes.push_back(std::move(pass));
        description.subShaders.push_back(std::move(subShader));
        return description;
    }


    class ShaderDrawGLESTests : public GLESDrawFixture
    {
    protected:
        void SetUp() override
        {
            GLESDrawFixture::SetUp();
            if (IsSkipped() || HasFatalFailure())
                return;

            // The builder's default resources where the built-in resource table looks for them.
            dynamic_array<uint8_t> defaults(kMemSerialization);
            ASSERT_TRUE(BuildDefaultResources(m_Scratch.Path().c_str(), defaults));
            m_Scratch.Write(kDefaultResourcesFileName, std::string(defaults.begin(), defaults.end()));
            m_Manager.SetPathRemap("library/trelm default resources", (m_Scratch / kDefaultResourcesFileName).c_str());
            GetBuiltinResourceManager().RegisterBuiltinResources();

            glGenRenderbuffers(2, m_Renderbuffers);
            glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffers[0]);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSize, kSize);
            glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffers[1]);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kSize, kSize);
            glGenFramebuffers(1, &m_DepthTarget);
            glBindFramebuffer(GL_FRAMEBUFFER, m_DepthTarget);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Renderbuffers[0]);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_Renderbuffers[1]);
            ASSERT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), glCheckFramebufferStatus(GL_FRAMEBUFFER));
            Matrix4x4f identity;
            identity.SetIdentity();
            m_Device->SetViewMatrix(identity);
            m_Device->SetProjectionMatrix(identity);
            m_Device->UpdateViewProjectionMatrix();
            m_Device->SetWorldMatrix(identity);
        }

        void TearDown() override
        {
            if (m_Device != nullptr)
            {
                for (Object* object : m_Objects)
                    Object::DestroyObject(object);
                Shader::UnloadDefaultShaders();
                GetBuiltinResourceManager().Close();
                glDeleteFramebuffers(1, &m_DepthTarget);
                glDeleteRenderbuffers(2, m_Renderbuffers);
            }
            GLESDrawFixture::TearDown();
        }

        void WriteFile(const SerializedFileWriter& writer, const char* name)
        {
            dynamic_array<uint8_t> bytes(kMemSerialization);
            ASSERT_TRUE(writer.Write(bytes));
            m_Scratch.Write(name, std::string(bytes.begin(), bytes.end()));
        }

        // The first object of a file of the scratch folder, loaded by the file's name (as the
        // references between the builder's files name it).
        template<class T>
        T* LoadFirstObject(const char* file)
        {
            m_Manager.SetPathRemap(file, (m_Scratch / file).c_str());
            T* object = dynamic_cast<T*>(Object::LoadFromPersistentManager(m_Manager.GetInstanceIDFromPathAndLocalID(file, 1)));
            EXPECT_NE(nullptr, object) << file;
            if (object != nullptr)
                m_Objects.push_back(object);
            return object;
        }

        // The shader written by the builder into its own file and loaded from it; a platform
        // other than 0 relabels the blob's one platform entry.
        Shader* LoadShader(const ShaderDescription& description, const char* file, uint32_t platform = 0)
        {
            ShaderAssetRecord asset;
            EXPECT_TRUE(BuildShaderAsset(description, asset));
            if (platform != 0 && !asset.blob.platforms.empty())
                asset.blob.platforms[0] = platform;
            SerializedFileWriter writer(m_Scratch.Path().c_str());
            EXPECT_EQ(1, AddShaderAsset(writer, asset));
            WriteFile(writer, file);
            return LoadFirstObject<Shader>(file);
        }

        // A material of the shader with its colour red, written by the engine's transfer into a
        // file of its own that refers to the shader's, and loaded from there.
        Material* LoadMaterial(Shader& shader, const char* shaderFile)
        {
            Material* made = Material::CreateMaterial(shader, 0);
            made->SetColor(GetPropertyId("_Color"), ColorRGBAf(1, 0, 0, 1));
            WriteRemapper remapper;
            remapper.Assign(shader.GetInstanceID(), remapper.AddFile(shaderFile));
            const std::string materialFile = std::string(shaderFile) + ".mat";
            const int32_t file = remapper.AddFile(materialFile.c_str());
            remapper.Assign(made->GetInstanceID(), file);
            SerializedFileWriter writer(m_Scratch.Path().c_str());
            {
                WriteReferenceScope scope(remapper, file, writer);
                EXPECT_EQ(1, writer.AddObject(*made));
            }
            Object::DestroyObject(made);
            WriteFile(writer, materialFile.c_str());
            Material* material = LoadFirstObject<Material>(materialFile.c_str());
            if (material != nullptr)
            {
                EXPECT_EQ(&shader, material->GetShader());
            }
            return material;
        }

        // The target bound through the device and cleared (the depth mask is the GL's: the
        // device forgets its state first).
        void Clear(float red = 0, float green = 0, float blue = 0)
        {
            m_Device->InvalidateState();
            if (FrameBufferGLES* frameBuffer = m_Device->GetFrameBuffer())
                frameBuffer->BeginPass(false);
            m_Device->BindFramebuffer(GL_FRAMEBUFFER, m_DepthTarget);
            glViewport(0, 0, kSize, kSize);
            glClearColor(red, green, blue, 1);
            glClearDepthf(1.0f);
            glDepthMask(GL_TRUE);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }

        // The pass applied and, as a renderer does, the rectangle [x0, x1] x [-1, 1] at depth z
        // drawn only when the pass can draw; clockwise when flipped. The apply's result.
        int32_t ApplyAndDraw(Material& material, float x0, float x1, float z, bool flipped)
        {
            const int32_t applied = material.SetPassWithShader(0, m_Context, 0);
            if (applied < 0)
                return applied;
            DrawTriangles(RectangleTriangles(x0, x1, z, flipped));
            return applied;
        }

        // Every pixel: the left half holds left, the right half right (RGBA bytes).
        void CheckHalves(const char* what, const uint8_t left[4], const uint8_t right[4])
        {
            const std::string png = std::string("ShaderDrawGLES-") + what + ".png";
            const std::vector<uint8_t> pixels = ReadBackRGBA(kSize, kSize, png.c_str());
            int wrong = 0;
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                {
                    const uint8_t* expected = x < kSize / 2 ? left : right;
                    const uint8_t* p = &pixels[size_t(y * kSize + x) * 4];
                    bool ok = true;
                    for (int c = 0; c < 4; ++c)
                        ok = ok && std::abs(int(p[c]) - int(expected[c])) <= 1;
                    if (!ok && wrong++ < 5)
                        ADD_FAILURE() << what << " pixel " << x << ", " << y << ": " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]) << " " << int(p[3]);
                }
        }

        std::vector<Object*> m_Objects;
        GLuint m_DepthTarget = 0, m_Renderbuffers[2] = {};
    };

    const uint8_t kRed[4] = {255, 0, 0, 255}, kGreen[4] = {0, 255, 0, 255}, kBlue[4] = {0, 0, 255, 255};
    const uint8_t kMagenta[4] = {255, 0, 255, 255}, kCleared[4] = {0, 0, 0, 255};

    TEST_F(ShaderDrawGLESTests, MaterialValuesColourCullAndDepthTestTheDraws)
    {
        Shader* shader = LoadShader(DescribeColorShader("Test/DrawnColor", kDrawColor, kDrawBlue), "color.assets");
        ASSERT_NE(nullptr, shader);
        ASSERT_TRUE(shader->IsSupported());
        Material* loaded = LoadMaterial(*shader, "color.assets");
        ASSERT_NE(nullptr, loaded);
        Material& material = *loaded;
        const int32_t color = GetPropertyId("_Color"), cull = GetPropertyId("_Cull"), zTest = GetPropertyId("_ZTest");

        // Each draw its own colour: the stored red, then green set between the draws.
        Clear();
        material.SetFloat(zTest, kZTestAlways);
        EXPECT_EQ(1, ApplyAndDraw(material, -1, 0, 0, false) & 1); // the position channel
        material.SetColor(color, ColorRGBAf(0, 1, 0, 1));
        ApplyAndDraw(material, 0, 1, 0, false);
        CheckHalves("colors", kRed, kGreen);

        // Culling 1 (front) drops the flipped quad (its faces are the front ones for this
        // target); culling 0 draws it.
        Clear();
        material.SetFloat(cull, 1.0f);
        ApplyAndDraw(material, -1, 0, 0, true);
        material.SetFloat(cull, 0.0f);
        ApplyAndDraw(material, 0, 1, 0, true);
        CheckHalves("culling", kCleared, kGreen);

        // A red quad near the viewer, then green ones behind it: "less or equal" keeps the red,
        // "greater" draws the green.
        Clear();
        material.SetColor(color, ColorRGBAf(1, 0, 0, 1));
        material.SetFloat(zTest, kZTestAlways);
        ApplyAndDraw(material, -1, 1, -0.5f, false);
        material.SetColor(color, ColorRGBAf(0, 1, 0, 1));
        material.SetFloat(zTest, kZTestLessEqual);
        ApplyAndDraw(material, -1, 0, 0.5f, false);
        material.SetFloat(zTest, kZTestGreater);
        ApplyAndDraw(material, 0, 1, 0.5f, false);
        CheckHalves("depth", kRed, kGreen);

        // The keyword picks the second variant.
        Clear();
        material.SetFloat(zTest, kZTestAlways);
        ApplyAndDraw(material, -1, 0, 0, false);
        material.EnableKeyword("BLUE");
        ApplyAndDraw(material, 0, 1, 0, false);
        CheckHalves("keyword", kGreen, kBlue);
    }

    // Both eyes in one pass into a double-wide target: with the stereo keyword the stereo twin
    // draws each eye with that eye's view-projection (eye 1's view moves the quad over by one
    // clip unit); the plain variant draws both eyes with the one view-projection.
    TEST_F(ShaderDrawGLESTests, TheStereoVariantDrawsEachEyeWithItsOwnMatrices)
    {
        ShaderDescription description = DescribeColorShader("Test/StereoColor", kDrawColor, kDrawBlue);
        AddSinglePassStereoVariants(description.subShaders[0].passes[0]);
        Shader* shader = LoadShader(description, "stereo-color.assets");
        ASSERT_NE(nullptr, shader);
        Material* material = LoadMaterial(*shader, "stereo-color.assets");
        ASSERT_NE(nullptr, material);
        material->SetFloat(GetPropertyId("_ZTest"), kZTestAlways);
        StereoSupport& stereo = m_Device->GetStereoSupport();
        stereo.SetEyeRect(0, RectInt{0, 0, kSize / 2, kSize}, 0);
        stereo.SetEyeRect(1, RectInt{kSize / 2, 0, kSize / 2, kSize}, 0);
        Matrix4x4f shifted;
        shifted.SetTranslate(Vector3f(1.0f, 0.0f, 0.0f));
        for (int eye = 0; eye < 2; ++eye)
        {
            m_Device->SetStereoMatrix(eye, kStereoMatrixProjection, Matrix4x4f::identity);
            m_Device->SetStereoMatrix(eye, kStereoMatrixView, eye == 0 ? Matrix4x4f::identity : shifted);
        }
        constexpr int kSinglePassStereoKeyword = 27;
        struct Case
        {
            const char* what;
            bool keyword;
            int redFrom[2], redTo[2];
        };
        const Case cases[] = {
            {"stereo", true, {0, 3 * kSize / 4}, {kSize / 4, kSize}},
            {"mono", false, {0, kSize / 2}, {kSize / 4, 3 * kSize / 4}},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            Clear();
            if (c.keyword)
                m_Context.m_Keywords.Enable(kSinglePassStereoKeyword);
            m_Device->SetStereoMode(1);
            m_Device->ResetFrameStats();
            ApplyAndDraw(*material, -1, 0, 0, false);
            EXPECT_EQ(2u, m_Device->GetFrameStats().drawCalls);
            m_Device->SetStereoMode(0);
            m_Context.m_Keywords.Disable(kSinglePassStereoKeyword);
            const std::vector<uint8_t> pixels = ReadBackRGBA(kSize, kSize, (std::string("ShaderDrawGLES-") + c.what + ".png").c_str());
            int wrong = 0;
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                {
                    const bool red = (x >= c.redFrom[0] && x < c.redTo[0]) || (x >= c.redFrom[1] && x < c.redTo[1]);
                    const uint8_t* expected = red ? kRed : kCleared;
                    const uint8_t* p = &pixels[size_t(y * kSize + x) * 4];
                    bool ok = true;
                    for (int k = 0; k < 4; ++k)
                        ok = ok && std::abs(int(p[k]) - int(expected[k])) <= 1;
                    if (!ok && wrong++ < 5)
                        ADD_FAILURE() << "pixel " << x << ", " << y << ": " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
                }
        }
    }

    // A clear drawn in a pass drawing both eyes covers both halves of the target and leaves each
    // eye's own matrices as they were (its mono matrices would otherwise become both eyes').
    TEST_F(ShaderDrawGLESTests, AClearDrawnInAStereoPassKeepsEachEyesMatrices)
    {
        Clear();
        StereoSupport& stereo = m_Device->GetStereoSupport();
        stereo.SetEyeRect(0, RectInt{0, 0, kSize / 2, kSize}, 0);
        stereo.SetEyeRect(1, RectInt{kSize / 2, 0, kSize / 2, kSize}, 0);
        Matrix4x4f views[2], projections[2];
        for (int eye = 0; eye < 2; ++eye)
        {
            views[eye].SetTranslate(Vector3f(eye == 0 ? 0.032f : -0.032f, 0.0f, 0.0f));
            projections[eye].SetPerspective(60.0f + float(eye), 1.0f, 0.1f, 100.0f);
            m_Device->SetStereoMatrix(eye, kStereoMatrixProjection, projections[eye]);
            m_Device->SetStereoMatrix(eye, kStereoMatrixView, views[eye]);
        }
        m_Device->SetStereoMode(1);
        DrawClearPass(7, ColorRGBAf(0, 1, 0, 1), 1.0f, 0, nullptr);
        for (int eye = 0; eye < 2; ++eye)
        {
            SCOPED_TRACE(eye);
            for (int i = 0; i < 16; ++i)
            {
                EXPECT_EQ(views[eye].m_Data[i], m_Device->GetStereoMatrix(eye, kStereoMatrixView).m_Data[i]);
                EXPECT_EQ(projections[eye].m_Data[i], m_Device->GetStereoMatrix(eye, kStereoMatrixProjection).m_Data[i]);
            }
        }
        m_Device->SetStereoMode(0);
        CheckHalves("stereo-clear", kGreen, kGreen);
    }

    // Culling named by a property that only the global values have follows them at each apply.
    TEST_F(ShaderDrawGLESTests, CullingFromAGlobalValueFollowsItAtEachApply)
    {
        Shader* shader = LoadShader(DescribeColorShader("Test/GlobalCull", kDrawColor, kDrawBlue, false), "global-cull.assets");
        ASSERT_NE(nullptr, shader);
        Material* material = LoadMaterial(*shader, "global-cull.assets");
        ASSERT_NE(nullptr, material);
        material->SetFloat(GetPropertyId("_ZTest"), kZTestAlways);
        const int32_t cull = GetPropertyId("_Cull");

        Clear();
        m_Context.m_Properties.SetFloat(cull, 0, 1.0f);
        ApplyAndDraw(*material, -1, 0, 0, true);
        m_Context.m_Properties.SetFloat(cull, 0, 0.0f);
        ApplyAndDraw(*material, 0, 1, 0, true);
        CheckHalves("global-cull", kCleared, kRed);
    }

    // The canvases' shader: without a colour stream the vertex colour is (0, 0, 0, 1), so each
    // drawn pixel is black over the blue clear; the clip keyword cuts to "_ClipRect" (canvas
    // space, here the target's), and the global "trelm_GUIZTestMode" is the depth test.
    TEST_F(ShaderDrawGLESTests, TheCanvasShaderClipsByItsKeywordAndTestsDepthByTheGUIMode)
    {
        Shader* shader = LoadShader(DescribeUIDefaultShader(), "ui-default.assets");
        ASSERT_NE(nullptr, shader);
        ASSERT_TRUE(shader->IsSupported());
        Shader* etc1 = LoadShader(DescribeUIDefaultETC1Shader(), "ui-default-etc1.assets");
        ASSERT_NE(nullptr, etc1);
        EXPECT_TRUE(etc1->IsSupported());
        Material* material = Material::CreateMaterial(*shader, 0);
        m_Objects.push_back(material);
        const int32_t mode = GetPropertyId("trelm_GUIZTestMode");
        material->SetVector(GetPropertyId("_ClipRect"), Vector4f(-1, -1, 0, 1));
        m_Context.m_Properties.SetFloat(mode, 0, kZTestAlways);

        Clear(0, 0, 1);
        ApplyAndDraw(*material, -1, 1, 0, false);
        CheckHalves("ui-unclipped", kCleared, kCleared);

        Clear(0, 0, 1);
        material->EnableKeyword("TRELM_UI_CLIP_RECT");
        ApplyAndDraw(*material, -1, 1, 0, false);
        CheckHalves("ui-clipped", kCleared, kBlue);

        Clear(0, 0, 1);
        m_Context.m_Properties.SetFloat(mode, 0, kZTestGreater);
        ApplyAndDraw(*material, -1, 1, 0, false);
        CheckHalves("ui-depth", kBlue, kBlue);
    }

    // Programs the device cannot make: GLSL that does not compile, and a blob whose only entry
    // is of another platform (Metal text in it), which is read in place of the missing GLES 3
    // entry after an error.
    TEST_F(ShaderDrawGLESTests, ProgramsTheDeviceCannotMakeGiveWayToTheErrorShaderAfterTheRecheck)
    {
        ASSERT_NE(nullptr, Shader::GetErrorShader());
        const struct
        {
            const char* file;
            const char* body;
            uint32_t platform;
            const char* loadLog;
            const char* applyLog;
        } cases[] = {
            {"broken.assets", "SV_Target0 = undeclared_value;", 0, nullptr, "undeclared_value"},
            {"metal.assets", "#include <metal_stdlib>", 14, "Desired shader compiler platform 9 is not available in shader blob", "Creation of internal variant of shader 'metal.assets' failed."},
        };
        for (const auto& c : cases)
        {
            Shader* shader = nullptr;
            {
                ConsoleCapture console;
                // Neither variant can be made.
                shader = LoadShader(DescribeColorShader(c.file, c.body, c.body), c.file, c.platform);
                if (c.loadLog != nullptr)
                {
                    EXPECT_NE(std::string::npos, console.Text().find(c.loadLog)) << c.file << ": " << console.Text();
                }
            }
            ASSERT_NE(nullptr, shader) << c.file;
            ASSERT_TRUE(shader->IsSupported()) << c.file; // nothing is compiled before the first use
            Material* material = LoadMaterial(*shader, c.file);
            ASSERT_NE(nullptr, material) << c.file;
            material->SetFloat(GetPropertyId("_ZTest"), kZTestAlways);

            Clear();
            {
                ConsoleCapture console;
                EXPECT_EQ(-1, ApplyAndDraw(*material, -1, 1, 0, false)) << c.file;
                EXPECT_NE(std::string::npos, console.Text().find(c.applyLog)) << c.file << ": " << console.Text();
            }
            CheckHalves((std::string(c.file) + "-first").c_str(), kCleared, kCleared);

            Shader::RecheckQueuedShaders();
            EXPECT_EQ(Shader::GetDefaultRuntimeForm(), shader->GetShaderImpl()) << c.file;
            Clear();
            EXPECT_LE(0, ApplyAndDraw(*material, -1, 1, 0, false)) << c.file;
            CheckHalves((std::string(c.file) + "-rechecked").c_str(), kMagenta, kMagenta);
        }
    }
}
