// Line and trail renderers through a camera's cull: each pass prepares the visible lines'
// geometry into one buffer (counts, stride-rounded offsets, one slot), the jobs write what the
// line builder writes for the points they were handed, a line or trail past the vertex cap draws
// nothing with its message, and the nodes draw their ranges from that buffer after the job. A
// trail runs from its head through its points, the expiring oldest sliding, points recorded while
// not emitting pinched to nothing, and a self-destructing trail goes from preparation.
#include "Runtime/Rendering/RenderNodes/DynamicGeometryNode.h"
#include "Runtime/Rendering/RenderNodes/LineRendererGeometry.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Cameras/CameraTestFixture.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Rendering/Culling/CullingTestSupport.h"
#include "Runtime/Rendering/RenderNodes/RenderSceneSnapshot.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/ManualClock.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/Graphics/LineBuilder/LineBuilder.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Renderer/LineParameters.h"
#include "Runtime/Graphics/Renderer/LineRenderer.h"
#include "Runtime/Graphics/Renderer/RendererUpdateManager.h"
#include "Runtime/Graphics/Renderer/TrailRenderer.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
    // Keeps the arguments of each buffer draw so tests can compare vertex ranges, buffer and
    // stride with the renderers' draw records. Only the first vertex stream is kept.
    class LineCapturingDevice : public RecordingGfxDevice
    {
    public:
        void DrawBuffers(GfxBuffer* indices, int indexSize, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                         VertexDeclaration* declaration) override
        {
            RecordingGfxDevice::DrawBuffers(indices, indexSize, streams, streamCount, ranges, rangeCount, declaration);
            // The ranges are copied, because the array belongs to the caller and may be gone by
            // the time a test looks.
            draws.push_back(Draw{std::vector<DrawBuffersRange>(ranges, ranges + rangeCount), streams[0].buffer, streams[0].stride});
        }
        struct Draw
        {
            std::vector<DrawBuffersRange> ranges;
            GfxBuffer* buffer;
            uint32_t stride;
        };
        std::vector<Draw> draws;
    };

    // Runs line and trail renderers through a real camera cull on a recording device. Tests make
    // objects, call Prepare to cull and schedule, then call Vertices to finish a job and read what
    // it wrote. Time comes from a manual clock, so trail expiry depends only on what a test sets.
    class LineRendererGeometryTests : public CameraTestFixture
    {
    protected:
        LineRendererGeometryTests() : m_Jobs(2)
        {
            SetGfxDevice(&m_Device);
            InstallDynamicVBO();
            SetTimeSource(&m_Clock);
        }
        ~LineRendererGeometryTests() override
        {
            // Objects are looked up by ID, so one that a test has already destroyed, such as the
            // self-destructing trail, is skipped instead of being destroyed twice.
            for (int id : m_ObjectIDs)
                if (Object* object = Object::IDToPointer(id))
                    GameObjectUtility::DestroyObjectFully(object);
            // Tests that never read vertices back can leave jobs pending. Those write into
            // temporary buffers of this device, so they are completed before the buffers are
            // recycled and the device is removed.
            m_Device.CompleteGeometryJobs(int(GetGeometryJobTasks().GetSlotCount()));
            RecycleTemporaryDynamicBuffers();
            SetGfxDevice(nullptr);
            SetTimeSource(nullptr);
        }

        // The game object owns the returned renderer; its ID is noted so that the destructor can
        // remove both.
        LineRenderer& MakeLine(const std::vector<Vector3f>& points, const Vector3f& position = Vector3f::zero)
        {
            GameObject& gameObject = GameObjectUtility::CreateGameObject("Line", true, "Transform", "LineRenderer", nullptr);
            gameObject.GetTransformPtr()->SetPosition(position);
            m_ObjectIDs.push_back(gameObject.GetInstanceID());
            LineRenderer& line = *static_cast<LineRenderer*>(gameObject.FindComponentByExactType(LineRenderer::GetTypeStatic()));
            line.SetPositions(points.data(), int32_t(points.size()));
            return line;
        }

        // A camera at z = -10 looking along +z: culled, then the pass's geometry prepared.
        Camera& Prepare(CullResults& results)
        {
            // Made once per test, so repeated passes look through the same camera.
            if (m_Camera == nullptr)
                m_Camera = &MakeCamera("Camera", Vector3f(0, 0, -10));
            m_Camera->Cull(results);
            // Culling may still be running on jobs; the callbacks need the finished list of
            // visible renderers.
            results.SyncJobs();
            CullingCameraInfo info;
            CullingCameraInfo::FromCamera(info, *m_Camera, m_Camera->GetWorldToCameraMatrix());
            results.InvokeRendererTypeCallbacks(info);
            return *m_Camera;
        }

        // The renderer's vertices once its job has written them.
        template<class Vertex, class RendererClass>
        std::vector<Vertex> Vertices(const RendererClass& line)
        {
            const GeometryJobDrawRecord& record = line.GetDrawRecord();
            int slot = record.geometryJob;
            // The job has to end before the buffer is read, or the bytes may not be written yet.
            // Vertex must match the renderer's stride, since it decides how far each element
            // steps.
            m_Device.EndGeometryJob(slot);
            const Vertex* first = reinterpret_cast<const Vertex*>(m_Device.GetBufferData(record.vertices.buffer) + record.vertexOffset);
            return std::vector<Vertex>(first, first + line.GetVertexCount());
        }

        LineCapturingDevice m_Device;
        CullingTestJobQueue m_Jobs;
        std::vector<int> m_ObjectIDs;
        Camera* m_Camera = nullptr;
        ManualClock m_Clock;
    };

    // Points half a unit apart in x from -1, with y switching between 0 and 0.5, so every inner
    // point is a real bend. Zigzag(3) gives (-1, 0), (-0.5, 0.5) and (0, 0).
    std::vector<Vector3f> Zigzag(int count)
    {
        std::vector<Vector3f> points;
        for (int i = 0; i < count; ++i)
            points.emplace_back(float(i) * 0.5f - 1.0f, float(i % 2) * 0.5f, 0.0f);
        return points;
    }
}

// Mixes a line that cannot be drawn, a plain one and a lit one, so that a single pass has to skip
// one renderer and pack two different strides into the same buffer.
TEST_F(LineRendererGeometryTests, APassPutsEveryDrawableLineInOneBufferAtStrideRoundedOffsets)
{
    TestLogCapture log;
    LineRenderer& single = MakeLine({Vector3f(0, 0, 0)});
    LineRenderer& capped = MakeLine(Zigzag(5));
    capped.GetWritableParameters().numCornerVertices = 3;
    capped.GetWritableParameters().numCapVertices = 2;
    LineRenderer& lit = MakeLine({Vector3f(0, 1, 0), Vector3f(1, 1, 0)});
    lit.GetWritableParameters().generateLightingData = true;

    CullResults results;
    Prepare(results);
    EXPECT_EQ(0u, single.GetVertexCount()) << "one point draws nothing";
    // 44 splits into 3 inner points of 2 x (3 + 1) vertices and 2 capped ends of 10.
    ASSERT_EQ(44u, capped.GetVertexCount());
    ASSERT_EQ(4u, lit.GetVertexCount());
    const GeometryJobDrawRecord& a = capped.GetDrawRecord();
    const GeometryJobDrawRecord& b = lit.GetDrawRecord();
    EXPECT_EQ(a.geometryJob, b.geometryJob) << "one slot per pass";
    EXPECT_EQ(a.vertices.buffer, b.vertices.buffer) << "one buffer per pass";
    EXPECT_EQ(0u, a.lightingData);
    EXPECT_EQ(1u, b.lightingData);
    // The culled order decides which comes first; the second starts at the total rounded up.
    const LineRenderer& firstLine = a.vertexOffset == 0 ? capped : lit;
    const LineRenderer& secondLine = a.vertexOffset == 0 ? lit : capped;
    // The strides are written out as numbers, so a change of vertex layout shows up here.
    const uint32_t firstBytes = uint32_t(firstLine.GetVertexCount()) * (firstLine.GetDrawRecord().lightingData ? 52u : 24u);
    const uint32_t secondStride = secondLine.GetDrawRecord().lightingData ? 52u : 24u;
    EXPECT_EQ(0u, firstLine.GetDrawRecord().vertexOffset);
    // If the plain line comes first, its 44 x 24 = 1056 bytes round up to 1092 for a stride of 52.
    // If the lit one does, 4 x 52 = 208 rounds up to 216 for a stride of 24.
    EXPECT_EQ((firstBytes + secondStride - 1) / secondStride * secondStride, secondLine.GetDrawRecord().vertexOffset);

    // Their nodes: flags 0xC with the lighting bit, each drawn from the pass's buffer.
    RenderNodeQueue& queue = results.GetOrCreateRenderSceneSnapshot()->queues[0];
    // The one-point line has no vertices and therefore no node.
    ASSERT_EQ(2u, queue.GetNodeCount());
    for (uint32_t i = 0; i < queue.GetNodeCount(); ++i)
    {
        const RenderNode& node = queue.GetNode(i);
        // Matched by renderer pointer, because the queue's order is not assumed.
        const LineRenderer& line = node.renderer == static_cast<const BaseRenderer*>(&lit) ? lit : capped;
        EXPECT_EQ(0xCu | line.GetDrawRecord().lightingData, node.drawFlags);
        EXPECT_EQ(1u, node.subMeshCount);
        // Cleared for each node, so the single draw expected below can only come from this one.
        m_Device.draws.clear();
        node.draw(queue, i, 0x19, 0);
        ASSERT_EQ(1u, m_Device.draws.size());
        const LineCapturingDevice::Draw& draw = m_Device.draws[0];
        EXPECT_EQ(line.GetDrawRecord().vertices.buffer, draw.buffer);
        ASSERT_EQ(1u, draw.ranges.size());
        EXPECT_EQ(kPrimitiveTriangleStrip, draw.ranges[0].topology);
        // The record holds bytes and the draw wants vertices; the division is exact because
        // offsets are multiples of the stride.
        EXPECT_EQ(line.GetDrawRecord().vertexOffset / draw.stride, draw.ranges[0].firstVertex);
        EXPECT_EQ(line.GetVertexCount(), draw.ranges[0].vertexCount);
    }
    queue.Clear(false);
    EXPECT_TRUE(log.Errors().empty());
    // Skipping the one-point line is silent, unlike going past the vertex cap.
    EXPECT_EQ(0u, log.Count());
}

// Changes both the points and the settings between scheduling and reading, then compares the
// output with a direct call to the builder on the old values.
TEST_F(LineRendererGeometryTests, TheJobWritesTheBuildersVerticesForThePointsItWasHanded)
{
    LineRenderer& line = MakeLine(Zigzag(6));
    line.GetWritableParameters().numCornerVertices = 2;
    line.GetWritableParameters().widthMultiplier = 0.25f;
    CullResults results;
    Camera& camera = Prepare(results);
    // The points change while the job may still run: the job keeps its snapshot.
    const std::vector<Vector3f> before = Zigzag(6);
    const std::vector<Vector3f> after = {Vector3f(5, 5, 5), Vector3f(6, 6, 6)};
    line.SetPositions(after.data(), 2);
    // Had the job seen these changes, it would have built a two-point ribbon twelve times as wide.
    line.GetWritableParameters().widthMultiplier = 3.0f;
    const std::vector<LineVertex> written = Vertices<LineVertex>(line);

    // Only the two values set on the line are repeated here; the comparison relies on all other
    // settings being the defaults on both sides.
    LineParameters reference(kMemDefault);
    reference.numCornerVertices = 2;
    reference.widthMultiplier = 0.25f;
    const Matrix4x4f& view = camera.GetWorldToCameraMatrix();
    Matrix4x4f viewToWorld;
    Matrix4x4f::Invert_Full(view, viewToWorld);
    std::vector<LineVertex> expected(size_t(LineBuilder::GetVertexCount(6, false, 2, 0)));
    uint8_t* cursor = reinterpret_cast<uint8_t*>(expected.data());
    // The last argument is the shadow bias, 0 as in any camera pass.
    LineBuilder::Build(cursor, reference, view, viewToWorld, before.data(), nullptr, 6, false, 0.0f);
    ASSERT_EQ(expected.size(), written.size());
    // Bytes can be compared exactly because both sides run the same builder on the same input; no
    // tolerance is needed.
    EXPECT_EQ(0, std::memcmp(expected.data(), written.data(), expected.size() * sizeof(LineVertex)));
}

// The points lie 1, 2 and 1 units apart, so a u measured by length would differ from one counted
// by point. Mode 2 is expected at 1/3 and 2/3, where length would give 0.25 and 0.75.
TEST_F(LineRendererGeometryTests, TextureModesRunUAlongThePoints)
{
    const struct { int32_t mode; float u[4]; } cases[] = {
        {3, {0.0f, 1.0f, 2.0f, 3.0f}},
        {2, {0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f}},
    };
    LineRenderer& line = MakeLine({Vector3f(-1, 0, 0), Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(3, 0, 0)});
    for (const auto& c : cases)
    {
        line.GetWritableParameters().textureMode = c.mode;
        CullResults results;
        Prepare(results);
        const std::vector<LineVertex> vertices = Vertices<LineVertex>(line);
        // Without corner or cap vertices each point gives two, one per edge, and both edges carry
        // the same u.
        ASSERT_EQ(8u, vertices.size());
        for (int point = 0; point < 4; ++point)
        {
            EXPECT_FLOAT_EQ(c.u[point], vertices[size_t(2 * point)].u) << "mode " << c.mode << " point " << point;
            EXPECT_FLOAT_EQ(c.u[point], vertices[size_t(2 * point + 1)].u) << "mode " << c.mode << " point " << point;
        }
    }
}

// Covers the two branches the other line tests leave out: a frame taken from the transform instead
// of the camera, and local points that the transform must carry into it.
TEST_F(LineRendererGeometryTests, ALocalLineFacingItsTransformLiesInTheTransformsPlane)
{
    // Points along local x under a transform turned 90 degrees about y (local x is world -z),
    // facing the transform's z: the ribbon spans world y by half the width, at world x = 3.
    LineRenderer& line = MakeLine({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(2, 0, 0)}, Vector3f(3, 0, 0));
    // Half of 90 degrees is 45, whose sine and cosine are both sqrt(0.5), hence the equal y and w
    // parts.
    line.GetGameObject().GetTransformPtr()->SetRotation(Quaternionf(0.0f, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f)));
    line.SetUseWorldSpace(false);
    line.GetWritableParameters().alignment = 1;
    line.GetWritableParameters().widthMultiplier = 0.5f;
    CullResults results;
    Prepare(results);
    const std::vector<LineVertex> vertices = Vertices<LineVertex>(line);
    ASSERT_EQ(6u, vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i)
    {
        EXPECT_NEAR(3.0f, vertices[i].position.x, 1e-4f) << i;
        // The two edges lie on opposite sides of the line, so only the distance is compared: half
        // of the 0.5 width.
        EXPECT_NEAR(0.25f, std::fabs(vertices[i].position.y), 1e-4f) << i;
        // The integer division turns a vertex into its point: vertices 4 and 5 belong to point 2,
        // at local x = 2 and so world z = -2.
        EXPECT_NEAR(-float(i / 2), vertices[i].position.z, 1e-4f) << i;
    }
}

// Checks the limit by itself at its exact edges, then through whole passes where one line is too
// large and its neighbour is not.
TEST_F(LineRendererGeometryTests, ALinePastTheVertexCapDrawsNothingWithOneMessagePerPass)
{
    // 100 MiB of 24-byte vertices is 4,369,066 of them.
    const struct { uint64_t vertices; uint32_t stride; bool fits; } limits[] = {
        {4369066, 24, true}, {4369067, 24, false}, {2016492, 52, true}, {2016493, 52, false}, {0, 52, true},
    };
    // For both strides the largest count that fits comes to 104,857,584 bytes, 16 short of the
    // limit, so one more vertex of either size goes over.
    for (const auto& limit : limits)
        EXPECT_EQ(limit.fits, LineGeometryFits(limit.vertices, limit.stride)) << limit.vertices << " x " << limit.stride;

    // 24,100 points with 90 corner vertices a joint: 4,385,840 vertices.
    std::vector<Vector3f> many(24100);
    // The x value changes at every step, so no two neighbouring points coincide.
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = Vector3f(float(i % 7) * 0.1f, float(i % 3) * 0.1f, 0.0f);
    LineRenderer& huge = MakeLine(many);
    huge.GetWritableParameters().numCornerVertices = 90;
    LineRenderer& small = MakeLine(Zigzag(3));
    // That is 24,098 inner points of 2 x 91 vertices plus 2 for each end. Checked before the
    // passes, so that a failure below cannot come from a line that was under the cap after all.
    ASSERT_EQ(4385840, huge.GetBuilderVertexCount());
    // Two passes with a fresh log each show that the message comes back every pass and is not
    // limited to the first.
    for (int pass = 0; pass < 2; ++pass)
    {
        TestLogCapture log;
        CullResults results;
        Prepare(results);
        EXPECT_EQ(0u, huge.GetVertexCount());
        EXPECT_EQ(6u, small.GetVertexCount()) << "the other lines of the list are still prepared";
        ASSERT_EQ(1u, log.Count()) << pass;
        EXPECT_EQ("Attempting to render too many vertices in a LineRenderer. Reduce position count, or corner vertex count.", log.Messages()[0]);
        EXPECT_EQ(LogMode::kAssert, log.Modes()[0]);
        EXPECT_EQ(huge.GetInstanceID(), log.InstanceIDs()[0]);
        RenderNodeQueue& queue = results.GetOrCreateRenderSceneSnapshot()->queues[0];
        // Only the small line gets a node.
        EXPECT_EQ(1u, queue.GetNodeCount());
        queue.Clear(false);
    }
}

// The lines have 2, 3 and 4 points, so 4, 6 and 8 vertices; different counts make a swapped range
// visible.
TEST_F(LineRendererGeometryTests, ABatchOfNodesIsOneDrawOfTheirRanges)
{
    std::vector<LineRenderer*> lines;
    for (int i = 0; i < 3; ++i)
        lines.push_back(&MakeLine(Zigzag(2 + i)));
    CullResults results;
    Prepare(results);
    RenderNodeQueue& queue = results.GetOrCreateRenderSceneSnapshot()->queues[0];
    ASSERT_EQ(3u, queue.GetNodeCount());
    std::vector<RenderNodeDrawEntry> entries;
    for (uint32_t i = 0; i < 3; ++i)
    {
        entries.push_back(RenderNodeDrawEntry{i, 0});
        // The shared key is what allows these nodes to be handed to one batch draw.
        EXPECT_EQ(queue.GetNode(0).drawKey, queue.GetNode(i).drawKey) << "one pass's plain lines batch";
    }
    m_Device.draws.clear();
    const RenderNodeBatch batch{entries.data(), 3, nullptr, false};
    queue.GetNode(0).batchDraw(queue, batch, 0x19);
    ASSERT_EQ(1u, m_Device.draws.size());
    ASSERT_EQ(3u, m_Device.draws[0].ranges.size());
    for (uint32_t i = 0; i < 3; ++i)
    {
        // Ranges are expected in the order of the entries, which here is the queue's own order,
        // not the order in which the lines were made.
        const LineRenderer& line = static_cast<const LineRenderer&>(static_cast<const Renderer&>(*queue.GetNode(i).renderer));
        EXPECT_EQ(line.GetDrawRecord().vertexOffset / 24, m_Device.draws[0].ranges[i].firstVertex);
        EXPECT_EQ(line.GetVertexCount(), m_Device.draws[0].ranges[i].vertexCount);
    }
    queue.Clear(false);
}

namespace
{
    // Returns a trail with no points, placed where its head should be. The ID goes into the
    // caller's list so the fixture can destroy the object.
    TrailRenderer& MakeTrailAt(std::vector<int>& ids, const Vector3f& position)
    {
        GameObject& gameObject = GameObjectUtility::CreateGameObject("Trail", true, "Transform", "TrailRenderer", nullptr);
        gameObject.GetTransformPtr()->SetPosition(position);
        ids.push_back(gameObject.GetInstanceID());
        TrailRenderer& trail = *static_cast<TrailRenderer*>(gameObject.FindComponentByExactType(TrailRenderer::GetTypeStatic()));
        // The placement was a move: recorded, then forgotten, so the tests add their own points.
        RendererUpdateManager::Get().UpdateAll(nullptr);
        // Has to follow the update: reset any earlier, the trail would still record the placement
        // as a point.
        trail.Reset();
        return trail;
    }

    // Valid only for a ribbon without corner or cap vertices, where entry n owns vertices 2n and
    // 2n + 1. For a trail, pair 0 is the head.
    Vector3f PairCentre(const std::vector<LineVertex>& vertices, size_t pair)
    {
        return (vertices[2 * pair].position + vertices[2 * pair + 1].position) * 0.5f;
    }

    // The distance between the two edges at one entry; 0 means the ribbon is pinched there.
    float PairWidth(const std::vector<LineVertex>& vertices, size_t pair)
    {
        return Magnitude(vertices[2 * pair].position - vertices[2 * pair + 1].position);
    }

    void ExpectNear(const Vector3f& expected, const Vector3f& actual, const char* what)
    {
        EXPECT_NEAR(expected.x, actual.x, 1e-4f) << what;
        EXPECT_NEAR(expected.y, actual.y, 1e-4f) << what;
        EXPECT_NEAR(expected.z, actual.z, 1e-4f) << what;
    }
}

// Follows one trail through two moments: first when only its oldest point is past the lifetime,
// then when both are.
TEST_F(LineRendererGeometryTests, ATrailRunsFromItsHeadThroughItsPointsWithTheOldestSliding)
{
    TrailRenderer& trail = MakeTrailAt(m_ObjectIDs, Vector3f(2, 0, 0));
    trail.SetTime(1.0f);
    trail.AddPoint(Vector3f(0, 0, 0), 0.0f);
    trail.AddPoint(Vector3f(1, 0, 0), 0.5f);
    // The oldest point is 1.2 old, past the lifetime of 1, yet it stays while the next one is only
    // 0.7 old; it slides (1.2 - 1) / 0.5 = 0.4 of the way toward that point.
    m_Clock.Set(1.2, 1.2, 1);
    {
        CullResults results;
        Prepare(results);
        ASSERT_EQ(6u, trail.GetVertexCount()) << "the head and two points";
        const std::vector<LineVertex> vertices = Vertices<LineVertex>(trail);
        ExpectNear(Vector3f(2, 0, 0), PairCentre(vertices, 0), "the head");
        ExpectNear(Vector3f(1, 0, 0), PairCentre(vertices, 1), "the newest point");
        ExpectNear(Vector3f(0.4f, 0, 0), PairCentre(vertices, 2), "the oldest, 40 % toward the next");
        RenderNodeQueue& queue = results.GetOrCreateRenderSceneSnapshot()->queues[0];
        ASSERT_EQ(1u, queue.GetNodeCount());
        // Trail nodes carry 0xA where line nodes carry 0xC.
        EXPECT_EQ(0xAu, queue.GetNode(0).drawFlags);
        queue.Clear(false);
    }
    // The points are now 1.6 and 1.1 old, both beyond the lifetime.
    m_Clock.Set(1.6, 1.6, 2);
    CullResults later;
    Prepare(later);
    EXPECT_EQ(0, trail.GetPointCount()) << "both points expire in one check";
    // The head alone makes no ribbon, so a trail without stored points draws nothing.
    EXPECT_EQ(0u, trail.GetVertexCount());
    EXPECT_EQ(0u, later.GetOrCreateRenderSceneSnapshot()->queues[0].GetNodeCount());
}

// Switches emission around the recordings to show that each point keeps the state it was recorded
// under, while the head follows the state at preparation.
TEST_F(LineRendererGeometryTests, PointsRecordedWhileNotEmittingAndTheHeadHaveNoWidth)
{
    TrailRenderer& trail = MakeTrailAt(m_ObjectIDs, Vector3f(3, 0, 0));
    trail.SetEmitting(false);
    trail.AddPoint(Vector3f(0, 0, 0), 0.0f);
    trail.AddPoint(Vector3f(1, 0, 0), 0.0f);
    trail.SetEmitting(true);
    trail.AddPoint(Vector3f(2, 0, 0), 0.0f);
    trail.SetEmitting(false);
    CullResults results;
    Prepare(results);
    const std::vector<LineVertex> vertices = Vertices<LineVertex>(trail);
    // The head and three points at two vertices each: unseen points still take their place in the
    // ribbon.
    ASSERT_EQ(8u, vertices.size());
    // Only the point at x = 2 was recorded while emitting. The head is 0 because emission was
    // switched off again before the pass.
    const float widths[4] = {0.0f, 1.0f, 0.0f, 0.0f}; // head, newest ... oldest
    for (size_t pair = 0; pair < 4; ++pair)
        EXPECT_NEAR(widths[pair], PairWidth(vertices, pair), 1e-4f) << pair;
    results.GetOrCreateRenderSceneSnapshot()->queues[0].Clear(false);
}

// The trail counterpart of the line test: the same number of points and corner vertices, with the
// head as one more entry.
TEST_F(LineRendererGeometryTests, ATrailPastTheVertexCapDrawsNothingWithTheMessage)
{
    TrailRenderer& trail = MakeTrailAt(m_ObjectIDs, Vector3f::zero);
    // A lifetime this long keeps expiry from removing points and bringing the trail back under the
    // cap.
    trail.SetTime(1e9f);
    trail.GetWritableParameters().numCornerVertices = 90;
    for (int i = 0; i < 24100; ++i)
        trail.AddPoint(Vector3f(float(i % 7) * 0.1f, float(i % 3) * 0.1f, 0.0f), 0.0f);
    for (int pass = 0; pass < 2; ++pass)
    {
        TestLogCapture log;
        CullResults results;
        Prepare(results);
        EXPECT_EQ(0u, trail.GetVertexCount());
        ASSERT_EQ(1u, log.Count()) << pass;
        EXPECT_EQ("Attempting to render too many vertices in a TrailRenderer. Reduce position count, or corner vertex count.", log.Messages()[0]);
        EXPECT_EQ(LogMode::kAssert, log.Modes()[0]);
        // With the vertex count left at zero, the culled trail gets no node either.
        EXPECT_EQ(0u, results.GetOrCreateRenderSceneSnapshot()->queues[0].GetNodeCount());
    }
}

// Separates the two ways a trail can run empty. Removing points during an ordinary update must not
// destroy the object; finding it empty during preparation must.
TEST_F(LineRendererGeometryTests, ASelfDestructingTrailGoesWhenPreparationFindsItEmpty)
{
    DelayedCallManager* delayed = CreateObjectFromCode<DelayedCallManager>();
    // Installed before any pass, since the destruction is only scheduled and carried out later by
    // this manager's update.
    SetManagerBySlot(ManagerContext::kDelayedCallManager, delayed);
    TrailRenderer& trail = MakeTrailAt(m_ObjectIDs, Vector3f::zero);
    // Kept as an ID because the object is expected to disappear, after which the trail reference
    // must not be used.
    const int id = trail.GetGameObject().GetInstanceID();
    trail.SetAutodestruct(true);
    trail.SetTime(1.0f);
    trail.AddPoint(Vector3f(1, 0, 0), 0.0f);
    // The point is half a lifetime old, so this pass finds the trail still alive and schedules
    // nothing.
    m_Clock.Set(0.5, 0.5, 1);
    {
        CullResults results;
        Prepare(results);
        results.GetOrCreateRenderSceneSnapshot()->queues[0].Clear(false);
    }
    // The transform update empties it; only the next preparation schedules the destruction.
    m_Clock.Set(2.0, 2.0, 2);
    // False empties the trail without scheduling anything; preparation makes the same call with
    // true.
    trail.RemoveExpiredPoints(2.0f, false);
    delayed->Update(kDestroyObjectMode);
    // The update above had nothing to run, so the object is still there.
    EXPECT_NE(nullptr, Object::IDToPointer(id));
    {
        CullResults results;
        Prepare(results);
    }
    // Preparation only scheduled the destruction; this update performs it.
    delayed->Update(kDestroyObjectMode);
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
    delayed->ClearAll();
    // The slot is cleared before the manager is destroyed, so that it never points at a dead
    // object.
    SetManagerBySlot(ManagerContext::kDelayedCallManager, nullptr);
    Object::DestroyObject(delayed);
}

// Builds the same line twice from one view, without and then with the bias, so that any difference
// between the two comes from the bias alone.
TEST_F(LineRendererGeometryTests, AShadowPassMovesEachPointByItsWidthTimesTheShadowBias)
{
    LineRenderer& line = MakeLine(Zigzag(3));
    line.GetWritableParameters().widthMultiplier = 0.25f;
    line.GetWritableParameters().shadowBias = 0.5f;
    CullResults results;
    Camera& camera = Prepare(results);
    // Read before the second preparation, which overwrites the line's draw record with a new slot
    // and buffer.
    const std::vector<LineVertex> plain = Vertices<LineVertex>(line);
    // The same view as a shadow-casting pass gives it.
    CullingCameraInfo shadowView;
    CullingCameraInfo::FromCamera(shadowView, camera, camera.GetWorldToCameraMatrix());
    // The only field that differs from the camera's own pass, and the one that makes preparation
    // use the line's shadow bias.
    shadowView.fromView = 1;
    BaseRenderer* renderer = &line;
    // Called directly with a list of one, so no shadow-casting light has to be set up.
    PrepareLineRendererGeometry(&renderer, 1, shadowView);
    const std::vector<LineVertex> biased = Vertices<LineVertex>(line);
    ASSERT_EQ(plain.size(), biased.size());
    for (size_t i = 0; i < plain.size(); ++i)
    {
        // Width 0.25 times bias 0.5 is 0.125. It appears in z because the camera looks along z,
        // and only its size is compared, not its direction.
        EXPECT_NEAR(0.125f, std::fabs(biased[i].position.z - plain[i].position.z), 1e-4f) << i;
        EXPECT_NEAR(plain[i].position.x, biased[i].position.x, 1e-4f) << i;
    }
}

TEST_F(LineRendererGeometryTests, ABatchPastTheStackRangesStillDrawsEveryNode)
{
    // 62 ranges fit on the stack; 70 take the heap path.
    constexpr uint32_t kCount = 70;
    // Every line has two points, so four vertices or 96 bytes, and with a single stride there is
    // no padding between them.
    for (uint32_t i = 0; i < kCount; ++i)
        MakeLine({Vector3f(float(i) * 0.01f, 0, 0), Vector3f(float(i) * 0.01f, 1, 0)});
    CullResults results;
    Prepare(results);
    RenderNodeQueue& queue = results.GetOrCreateRenderSceneSnapshot()->queues[0];
    ASSERT_EQ(kCount, queue.GetNodeCount());
    std::vector<RenderNodeDrawEntry> entries;
    for (uint32_t i = 0; i < kCount; ++i)
        entries.push_back(RenderNodeDrawEntry{i, 0});
    m_Device.draws.clear();
    const RenderNodeBatch batch{entries.data(), kCount, nullptr, false};
    queue.GetNode(0).batchDraw(queue, batch, 0x19);
    // Passing the stack limit must not split the batch: still one draw, now with 70 ranges.
    ASSERT_EQ(1u, m_Device.draws.size());
    ASSERT_EQ(kCount, m_Device.draws[0].ranges.size());
    for (uint32_t i = 0; i < kCount; ++i)
    {
        const LineRenderer& line = static_cast<const LineRenderer&>(static_cast<const Renderer&>(*queue.GetNode(i).renderer));
        // Each node is checked, not just the count, so ranges lost or shifted when the list
        // outgrows the stack would show.
        EXPECT_EQ(line.GetDrawRecord().vertexOffset / 24, m_Device.draws[0].ranges[i].firstVertex) << i;
        EXPECT_EQ(4u, m_Device.draws[0].ranges[i].vertexCount) << i;
    }
    queue.Clear(false);
}
