// The script API's immediate texture drawing on the recording device: the record's live
// texture and material reach the GUI texture drawing and one quad is drawn; objects that are
// gone read as null, draw nothing and come back as null.
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/GUITexture.h"
#include "Player/Export/ExportTestSupport.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/GpuPrograms/ProgramDeviceTestSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Scripts/Engine/Core/Graphics.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Engine/Core/Internal_DrawTextureArguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    namespace TE = TrelmEngine;

    // Sets up a 64 by 32 GUI screen, a shader with one pass, a material made from it and an 8 by 8
    // texture. The tests can then draw a full record and vary just the part they check.
    class GraphicsExportTests : public ExportTest::Fixture
    {
    protected:
        void SetUp() override
        {
            Fixture::SetUp();
            InstallDynamicVBO();
            SetGfxDevice(&m_Device);
            ShaderPassContext::CreateGlobal();
            Matrix4x4f matrix, inverse;
            // Left is 0 and right 64, while bottom is 32 and top 0, so y grows downwards. The test
            // rect at (4, 2) therefore lies near the upper left corner.
            matrix.SetOrtho(0.0f, 64.0f, 32.0f, 0.0f, -1.0f, 100.0f);
            Matrix4x4f::Invert_Full(matrix, inverse);
            SetGUIMatrices(matrix, inverse);
            SetGUIScreenSize(64.0f, 32.0f);

            m_Shader = CreateObjectFromCode<Shader>();
            SerializedShader& parsed = *m_Shader->GetParsedForm();
            parsed.m_Name = "Test/GUI Texture";
            // One subshader with one pass makes 0 the only valid pass index, which is why the log
            // text below reports npasses=1.
            SerializedPass& pass = parsed.m_SubShaders.emplace_back().m_Passes.emplace_back();
            // 0x6 sets bits 1 and 2, matching the two program slots filled below.
            pass.m_ProgramMask = 0x6;
            pass.m_Programs[1].m_SubPrograms.emplace_back();
            pass.m_Programs[2].m_SubPrograms.emplace_back();
            // The parsed form must be complete before this, and the material is created from the
            // built shader afterwards.
            m_Shader->EnsureBuilt();
            m_Material = Material::CreateMaterial(*m_Shader, 0);
            m_Texture = CreateObjectFromCode<Texture2D>();
            ASSERT_TRUE(m_Texture->InitTexture(8, 8, kTexFormatRGBA8, 0, 1, 1, nullptr));
        }

        void TearDown() override
        {
            // The material goes before the shader it was made from. The list's type is spelled out
            // because the three pointers have different types and could not be deduced as one. A
            // test that destroys the texture itself leaves null here.
            for (Object* object : std::initializer_list<Object*>{m_Texture, m_Material, m_Shader})
                if (object != nullptr)
                    Object::DestroyObject(object);
            // The GUI matrices and screen size are global, so they are reset for whatever test
            // runs next.
            SetGUIScreenSize(0.0f, 0.0f);
            SetGUIMatrices(Matrix4x4f::identity, Matrix4x4f::identity);
            ShaderPassContext::DestroyGlobal();
            SetGfxDevice(nullptr);
            Fixture::TearDown();
        }

        // Value initialisation leaves the borders, border widths and corner radii at zero, giving
        // a plain rectangle. The source rect from (0, 0) with size 1 by 1 covers the whole
        // texture.
        TE::Internal_DrawTextureArguments Record(int32_t pass = 0)
        {
            TE::Internal_DrawTextureArguments record{};
            record.screenRect = TE::Rect{4.0f, 2.0f, 20.0f, 10.0f};
            record.sourceRect = TE::Rect{0.0f, 0.0f, 1.0f, 1.0f};
            record.color = TE::Color{1.0f, 1.0f, 1.0f, 1.0f};
            record.pass = pass;
            record.texture = static_cast<TE::Texture*>(WrapperOf(m_Texture));
            record.mat = static_cast<TE::Material*>(WrapperOf(m_Material));
            return record;
        }

        static void Draw(TE::Internal_DrawTextureArguments& record) { TE::Graphics::Internal_DrawTexture(record); }

        ProgramTestDevice m_Device;
        Shader* m_Shader = nullptr;
        Material* m_Material = nullptr;
        Texture2D* m_Texture = nullptr;
    };
}

TEST_F(GraphicsExportTests, ALiveTextureIsDrawnAndTheRecordComesBack)
{
    TE::Internal_DrawTextureArguments record = Record();
    // Kept aside because the draw rewrites the record's fields; the later comparison shows that
    // the same wrapper came back.
    TE::Texture* texture = record.texture;
    TestLogCapture log;
    Draw(record);
    EXPECT_EQ(std::vector<std::string>(), log.Messages());
    ASSERT_EQ(1u, m_Device.GetDraws().size()) << "one quad";
    EXPECT_EQ(texture, record.texture);
    EXPECT_EQ(static_cast<TE::Material*>(WrapperOf(m_Material)), record.mat);
    // A plain value must survive the round trip through the native record too.
    EXPECT_EQ(20.0f, record.screenRect.width);
}

TEST_F(GraphicsExportTests, ObjectsThatAreGoneReadAsNullAndDrawNothing)
{
    struct Case
    {
        const char* name;
        int32_t pass;
        bool destroyTexture;
        const char* logged;
    };
    // The order matters: the second case destroys the fixture's texture for good, and the first
    // needs it alive to get as far as the pass check.
    const Case cases[] = {
        {"a pass the material lacks", 3, false, "Invalid pass number (3) for Graphics.DrawTexture. Material=Test/GUI Texture, npasses=1"},
        {"a destroyed texture", 0, true, "DrawGUITexture: texture is null"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TE::Internal_DrawTextureArguments record = Record(c.pass);
        if (c.destroyTexture)
        {
            // Destroyed after the record was filled, so the record still holds a wrapper whose
            // native object is gone.
            Object::DestroyObject(m_Texture);
            m_Texture = nullptr;
        }
        // Drops calls recorded earlier, so the draw count below belongs to this case alone.
        m_Device.ClearCalls();
        TestLogCapture log;
        Draw(record);
        EXPECT_EQ(std::vector<std::string>({c.logged}), log.Messages());
        EXPECT_EQ(0u, m_Device.GetDraws().size());
        // The texture must be null in the destroyed case and still set in the other, where only
        // the pass number is wrong.
        EXPECT_EQ(c.destroyTexture, record.texture == nullptr) << "written back from the native record";
        EXPECT_NE(nullptr, record.mat);
    }
}

TEST_F(GraphicsExportTests, AnInstancedDrawTakesAtMost1023Instances)
{
    // Looked up by its full signature and called directly, which checks the binding apart from the
    // script class.
    EXPECT_EQ(1023, ExportTest::Resolve<int32_t()>("TrelmEngine.Graphics::Internal_GetMaxDrawMeshInstanceCount()")());
    // Script code reads it from the static field its class's static constructor fills.
    TE::Graphics::StaticClass()->EnsureInitialized();
    // Read only after the class is initialised, since before that the static field need not hold
    // the value yet.
    EXPECT_EQ(1023, TE::Graphics::maxDrawMeshInstanceCount);
}
