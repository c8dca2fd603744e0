// The script API's immediate-mode begin: the five GL modes reach the device as their topologies
// (quads drawn as indexed triangles by the dynamic VBO), any other mode raises the script
// ArgumentException naming it and records nothing.
#include "Runtime/Rendering/RenderNodes/GLImmediate.h"

#include "Platform/Tarnix/Exception.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"

#include <gtest/gtest.h>

#include <string>

namespace GLImmediateTestsDetail
{
    // Installs the dynamic VBO and a recording device for each test, so that vertices sent between
    // begin and end show up as recorded draws.
    class GLImmediateTests : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InstallDynamicVBO();
            ResetDynamicBufferModeForTests();
            static int s_Program;
            // Only the second slot is filled. The pointer is the address of a plain int, so it
            // serves as a non-null value and must not be read as a program.
            GpuProgram* const programs[6] = { nullptr, reinterpret_cast<GpuProgram*>(&s_Program) };
            m_Device.SetShadersThreadable(programs, nullptr, nullptr);
            SetGfxDevice(&m_Device);
        }
        void TearDown() override
        {
            SetGfxDevice(nullptr);
            ReleaseAllDynamicBuffers(m_Device);
            ResetDynamicBufferModeForTests();
        }

        RecordingGfxDevice m_Device;
    };

    TEST_F(GLImmediateTests, TheFiveModesDrawInTheirTopologies)
    {
        struct Case
        {
            int mode;
            int topology;
            bool indexed;
        };
        // Quads are the one mode whose recorded topology differs from the requested one: a quad's
        // two triangles share corners, so it is drawn through an index buffer.
        const Case cases[] = {
            { 1, kPrimitiveLines, false },
            { 2, kPrimitiveLineStrip, false },
            { 4, kPrimitiveTriangles, false },
            { 5, kPrimitiveTriangleStrip, false },
            { 7, kPrimitiveTriangles, true },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.mode);
            m_Device.ClearCalls();
            EXPECT_EQ(nullptr, ScriptingTest::RaisedException([&] { GLBegin(c.mode); }));
            // Four vertices are enough for at least one whole primitive in every mode: two lines,
            // three strip segments, one triangle with a vertex left over, two strip triangles or
            // one quad.
            for (int i = 0; i < 4; ++i)
                m_Device.ImmediateVertex(float(i), 0, 0);
            GLEnd();
            ASSERT_EQ(1u, m_Device.GetDraws().size());
            EXPECT_EQ(c.topology, m_Device.GetDraws()[0].ranges[0].topology);
            EXPECT_EQ(c.indexed, m_Device.GetDraws()[0].indices != nullptr);
        }
    }

    TEST_F(GLImmediateTests, OtherModesRaiseAndRecordNothing)
    {
        // 3 and 6 are the gaps between accepted modes; 0, 8 and -1 lie outside them.
        for (int mode : { 3, 6, 0, 8, -1 })
        {
            SCOPED_TRACE(mode);
            m_Device.ClearCalls();
            Tarnix::Exception* raised = ScriptingTest::RaisedException([&] { GLBegin(mode); });
            // Stops the test here if nothing was raised, since the lines below read the exception.
            ASSERT_NE(nullptr, raised);
            EXPECT_STREQ("ArgumentException", Scripting::GetClassName(Scripting::GetObjectClass(raised)));
            EXPECT_EQ("Invalid mode for GL.Begin: " + std::to_string(mode), ScriptingTest::Utf8(raised->GetMessage()));
            // No primitive opened: these vertices and the end draw nothing.
            m_Device.ImmediateVertex(0, 0, 0);
            GLEnd();
            EXPECT_TRUE(m_Device.GetDraws().empty());
            // Stricter than having no draw: no buffer may even have been opened for the stray
            // vertex.
            EXPECT_EQ(0, m_Device.Count("BeginBufferWrite"));
        }
    }
}
