// TrelmEngine.GL and Gizmos through their internal calls on the recording device: what a script
// draws between Begin and End reaches the device as one draw of the mode's topology, an unknown
// mode raises with its number and opens nothing, vertices outside a begin are ignored without a
// word, and gizmos reach the device not at all.
#include "Player/Export/ExportTestSupport.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Scripts/Engine/Core/GL.h"
#include "Scripts/Engine/Core/Gizmos.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ExportTest::RaisedBy;
using TrelmEngine::GL;

namespace
{
    class GLExportTests : public ExportTest::Fixture
    {
    protected:
        void SetUp() override
        {
            Fixture::SetUp();
            InstallDynamicVBO();
            ResetDynamicBufferModeForTests();
            // A vertex program bound, as a material's SetPass leaves it.
            static int s_Program;
            GpuProgram* const programs[6] = {nullptr, reinterpret_cast<GpuProgram*>(&s_Program)};
            m_Device.SetShadersThreadable(programs, nullptr, nullptr);
            SetGfxDevice(&m_Device);
        }
        void TearDown() override
        {
            SetGfxDevice(nullptr);
            ReleaseAllDynamicBuffers(m_Device);
            ResetDynamicBufferModeForTests();
            Fixture::TearDown();
        }

        RecordingGfxDevice m_Device;
    };
}

TEST_F(GLExportTests, AScriptsStripAndQuadReachTheDeviceInTheirTopologies)
{
    struct Case
    {
        int32_t mode;
        int vertices;
        int topology;
        uint32_t drawn;
    };
    // Quads go to the device as indexed triangles: six indices a quad.
    const Case cases[] = {
        {GL::kLineStrip, 3, kPrimitiveLineStrip, 3},
        {GL::kQuads, 4, kPrimitiveTriangles, 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        m_Device.ClearCalls();
        TestLogCapture log;
        EXPECT_EQ("", RaisedBy([&] {
                      GL::Begin(c.mode);
                      for (int i = 0; i < c.vertices; ++i)
                      {
                          GL::SetColor(TrelmEngine::Color{1.0f, 0.5f, 0.0f, 1.0f});
                          GL::Vertex3(float(i), float(i & 1), 0.0f);
                      }
                      GL::End();
                  }));
        EXPECT_EQ(std::vector<std::string>(), log.Messages());
        ASSERT_EQ(1u, m_Device.GetDraws().size());
        const auto& range = m_Device.GetDraws()[0].ranges[0];
        EXPECT_EQ(c.topology, range.topology);
        EXPECT_EQ(c.drawn, range.indexCount != 0 ? range.indexCount : range.vertexCount);
    }
}

TEST_F(GLExportTests, AnUnknownModeRaisesAndTheLinesAfterItDrawNothing)
{
    TestLogCapture log;
    EXPECT_EQ("System.ArgumentException: Invalid mode for GL.Begin: 3", RaisedBy([] { GL::Begin(3); }));
    // A script that goes on after the raise, and one that never began: nothing is drawn or said.
    EXPECT_EQ("", RaisedBy([] {
                  GL::Vertex3(0.0f, 0.0f, 0.0f);
                  GL::SetColor(TrelmEngine::Color{1.0f, 1.0f, 1.0f, 1.0f});
                  GL::Vertex3(1.0f, 1.0f, 0.0f);
                  GL::End();
              }));
    EXPECT_TRUE(m_Device.GetDraws().empty());
    EXPECT_EQ(0, m_Device.Count("BeginBufferWrite"));
    EXPECT_EQ(std::vector<std::string>(), log.Messages());
}

TEST_F(GLExportTests, GizmosDrawNothingAndSayNothing)
{
    using TrelmEngine::Gizmos;
    using TrelmEngine::Vector3;
    TestLogCapture log;
    m_Device.ClearCalls();
    EXPECT_EQ("", RaisedBy([] {
                  Gizmos::SetColor(TrelmEngine::Color{1.0f, 0.0f, 0.0f, 1.0f});
                  Gizmos::SetMatrix(TrelmEngine::Matrix4x4::GetIdentity());
                  Gizmos::DrawLine(Vector3{0, 0, 0}, Vector3{1, 1, 1});
                  Gizmos::DrawWireSphere(Vector3{0, 0, 0}, 2.0f);
                  Gizmos::DrawSphere(Vector3{0, 0, 0}, -1.0f);
                  Gizmos::DrawWireCube(Vector3{0, 0, 0}, Vector3{1, 2, 3});
                  Gizmos::DrawCube(Vector3{0, 0, 0}, Vector3{0, 0, 0});
              }));
    EXPECT_EQ(std::vector<std::string>(), m_Device.Calls());
    EXPECT_EQ(std::vector<std::string>(), log.Messages());
}
