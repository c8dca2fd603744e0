// The vertex helper: its lists taken on first use and given back on release, the add forms and
// their defaults, quads and their indices, the triangle streams through the native canvas
// renderer's conversions (byte for byte), and the mesh it fills, with the vertex limit.
#include "Platform/Tarnix/Array.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/UI/SharedListPool.h"
#include "Scripts/Engine/UI/VertexHelper.h"
#include "TestSupport/ScriptKits/ScriptKitFixture.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using namespace CanvasUI;
namespace TE = TrelmEngine;
using ScriptKitTest::Raised;
using VertexList = VertexHelper::VertexList;

// Adds a mesh factory to the script-kit fixture; the cases build their vertices, quads and index
// copies with the free functions below.
class VertexHelperTests : public ScriptKitTest::ScriptKitFixture
{
protected:
    // The mesh goes through TrackAsset so that the fixture knows of it; the cast gives the caller
    // the Mesh type back.
    TE::Mesh* NewMesh() { return static_cast<TE::Mesh*>(TrackAsset(TE::Mesh::New())); }
};

// A vertex whose every field tells it apart.
UIVertex Vertex(int32_t k)
{
    const float f = static_cast<float>(k);
    // Value initialization leaves no member indeterminate, which matters because whole records are
    // later compared with memcmp.
    UIVertex v{};
    v.position = {f, f + 0.5f, 0.0f};
    v.normal = {0.0f, f, 1.0f};
    v.tangent = {1.0f, 0.0f, f, -1.0f};
    // The casts keep the low eight bits, so a k above 253 would wrap a channel. The cases stay
    // well below that: Vertex(105) has the colour (105, 106, 107, 255).
    v.color = {uint8_t(k), uint8_t(k + 1), uint8_t(k + 2), 255};
    v.uv0 = {f, 0.25f};
    v.uv1 = {0.5f, f};
    v.uv2 = {f, 2.0f};
    v.uv3 = {3.0f, f};
    return v;
}

// Copies the indices out so that a whole list can be compared in one expectation. A builder
// without lists gives an empty vector: its index count is 0, so the null m_Indices is not
// followed.
std::vector<int32_t> IndicesOf(VertexHelper* helper)
{
    std::vector<int32_t> indices;
    for (int32_t i = 0; i < helper->GetIndexCount(); ++i)
        indices.push_back((*helper->m_Indices)[i]);
    return indices;
}

// Holds Vertex(first) up to Vertex(first + count - 1). A count below 4 makes the short array that
// AddQuad must refuse: Quad(20, 3) holds the vertices 20, 21 and 22.
Tarnix::ArrayOf<UIVertex>* Quad(int32_t first, int32_t count = 4)
{
    auto* quad = Tarnix::ArrayOf<UIVertex>::New(count);
    for (int32_t i = 0; i < count; ++i)
        quad->Data()[i] = Vertex(first + i);
    return quad;
}

TEST_F(VertexHelperTests, ANewBuilderTakesNoListUntilItIsFilledAndReleaseGivesAllBack)
{
    VertexHelper* helper = VertexHelper::New();
    // Clear and Release must both accept a builder that holds no lists, and neither may take any.
    helper->Clear();
    helper->Release();
    EXPECT_FALSE(helper->GetListsTaken());
    EXPECT_EQ(0, helper->GetVertexCount());
    EXPECT_EQ(0, helper->GetIndexCount());

    // One triangle is enough to take the lists, the vertex streams included, although no vertex is
    // added.
    helper->AddTriangle(0, 1, 2);
    EXPECT_TRUE(helper->GetListsTaken());
    // The pools are shared, so their counts are read just before the release and only the
    // differences are checked.
    const int32_t vectors3 = SharedListPool<TE::Vector3>::Pool()->GetInactiveCount();
    const int32_t vectors2 = SharedListPool<TE::Vector2>::Pool()->GetInactiveCount();
    const int32_t indices = SharedListPool<int32_t>::Pool()->GetInactiveCount();
    helper->Release();
    EXPECT_FALSE(helper->GetListsTaken());
    EXPECT_EQ(nullptr, helper->m_Indices);
    // Positions and normals make the two Vector3 lists; the four texture-coordinate sets make the
    // Vector2 lists in the next check.
    EXPECT_EQ(vectors3 + 2, SharedListPool<TE::Vector3>::Pool()->GetInactiveCount());
    EXPECT_EQ(vectors2 + 4, SharedListPool<TE::Vector2>::Pool()->GetInactiveCount());
    EXPECT_EQ(indices + 1, SharedListPool<int32_t>::Pool()->GetInactiveCount());
    // Filled again, it takes fresh (empty) lists.
    helper->AddVertex(Vertex(1));
    EXPECT_EQ(1, helper->GetVertexCount());
    // The triangle added before the release must not come back with a reused list, so no index is
    // held here.
    EXPECT_EQ(0, helper->GetIndexCount());
}

TEST_F(VertexHelperTests, AddFormsFillEveryStreamWithTheirDefaults)
{
    VertexHelper* helper = VertexHelper::New();
    // Only position, colour and uv0 are given. The reads below expect z = -1 for the normal, x = 1
    // and w = -1 for the tangent, and zero for uv1.
    helper->AddVertex({1, 2, 3}, {10, 20, 30, 40}, {0.5f, 0.25f});
    helper->AddVertex(Vertex(7));
    UIVertex read{};
    helper->ReadVertex(read, 0);
    EXPECT_EQ(0.0f, read.normal.x);
    EXPECT_EQ(-1.0f, read.normal.z);
    EXPECT_EQ(1.0f, read.tangent.x);
    EXPECT_EQ(-1.0f, read.tangent.w);
    EXPECT_EQ(0.0f, read.uv1.x);
    // A record's uv2 and uv3 are not taken over.
    helper->ReadVertex(read, 1);
    UIVertex expected = Vertex(7);
    expected.uv2 = {0, 0};
    expected.uv3 = {0, 0};
    EXPECT_EQ(0, std::memcmp(&expected, &read, sizeof(UIVertex)));
    // Writing covers uv2 and uv3 too, unlike adding a record: Vertex(9) reads back whole, with uv2
    // (9, 2) and uv3 (3, 9).
    helper->WriteVertex(Vertex(9), 0);
    helper->ReadVertex(read, 0);
    const UIVertex written = Vertex(9);
    EXPECT_EQ(0, std::memcmp(&written, &read, sizeof(UIVertex)));
    // Two vertices are held, so 2 is the first index outside the streams.
    EXPECT_NE("", Raised([&] { helper->ReadVertex(read, 2); }));
}

TEST_F(VertexHelperTests, QuadsAppendTwoTrianglesAfterTheVerticesHeld)
{
    VertexHelper* helper = VertexHelper::New();
    helper->AddQuad(Quad(0));
    helper->AddQuad(Quad(4));
    helper->AddTriangle(8, 9, 10);
    EXPECT_EQ(8, helper->GetVertexCount());
    // The second quad starts at s = 4 and gives (4, 5, 6) and (6, 7, 4). The last triangle names
    // the vertices 8 to 10 while only 0 to 7 are held: AddTriangle stores indices without checking
    // them.
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4, 8, 9, 10}), IndicesOf(helper));
    // Three records: they are added, then the quad fails without triangles.
    EXPECT_EQ(0u, Raised([&] { helper->AddQuad(Quad(20, 3)); }).find("System.IndexOutOfRangeException"));
    // The 8 vertices held plus the 3 short records make 11, while the indices stay at 6 + 6 + 3 =
    // 15. A failed quad is not rolled back.
    EXPECT_EQ(11, helper->GetVertexCount());
    EXPECT_EQ(15, helper->GetIndexCount());
    // Raised returns the failure as text; finding the type name at position 0 means that the text
    // starts with it.
    EXPECT_EQ(0u, Raised([&] { helper->AddQuad(nullptr); }).find("System.NullReferenceException"));
}

TEST_F(VertexHelperTests, TriangleStreamsGoThroughTheNativeConversionsByteForByte)
{
    VertexHelper* helper = VertexHelper::New();
    // Ten vertices, more than the six records set next, so the count must fall to 6 if the stream
    // replaces them.
    for (int32_t i = 0; i < 10; ++i)
        helper->AddVertex(Vertex(i));
    VertexList* records = VertexList::New();
    for (int32_t i = 0; i < 6; ++i)
        records->Add(Vertex(100 + i));
    helper->SetTriangleStream(records);
    EXPECT_EQ(6, helper->GetVertexCount());
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3, 4, 5}), IndicesOf(helper));
    VertexList* back = VertexList::New();
    helper->GetTriangleStream(back);
    ASSERT_EQ(6, back->Count());
    // The bytes match across the whole record, so uv2 and uv3 survive this round trip although
    // AddVertex drops them.
    EXPECT_EQ(0, std::memcmp(&(*records)[0], &(*back)[0], 6 * sizeof(UIVertex)));

    // Shared vertices come out expanded, one record per index.
    helper->Clear();
    helper->AddQuad(Quad(0));
    helper->GetTriangleStream(back);
    // The list already held six records from the call before; still having six shows that its
    // content is replaced, not appended to.
    ASSERT_EQ(6, back->Count());
    // The quad's indices are 0, 1, 2, 2, 3, 0, so records 2 and 3 both come from vertex 2, and
    // records 0 and 5 from vertex 0.
    EXPECT_EQ(0, std::memcmp(&(*back)[2], &(*back)[3], sizeof(UIVertex)));
    EXPECT_EQ(0, std::memcmp(&(*back)[0], &(*back)[5], sizeof(UIVertex)));

    // A vertex stream replaces the vertices and appends its indices.
    auto* extra = Tarnix::List<int32_t>::New();
    // Index 7 lies outside the six vertices set with it, and is stored as it is.
    extra->Add(7);
    helper->SetVertexStream(records, extra);
    EXPECT_EQ(6, helper->GetVertexCount());
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 2, 3, 0, 7}), IndicesOf(helper));
    helper->SetTriangleStream(nullptr);
    helper->GetTriangleStream(nullptr);
    EXPECT_EQ(6, helper->GetVertexCount());
}

TEST_F(VertexHelperTests, FillMeshWritesTheStreamsAndRefuses65000Vertices)
{
    TE::Mesh* mesh = NewMesh();
    VertexHelper* helper = VertexHelper::New();
    helper->AddQuad(Quad(0));
    helper->FillMesh(mesh);
    EXPECT_EQ(4, mesh->GetVertexCount());
    EXPECT_EQ(6, mesh->GetIndices(0)->GetLength());
    // A builder made from the mesh holds what was filled in.
    VertexHelper* copy = VertexHelper::New(mesh);
    EXPECT_EQ(4, copy->GetVertexCount());
    EXPECT_EQ(IndicesOf(helper), IndicesOf(copy));
    UIVertex read{};
    copy->ReadVertex(read, 3);
    // The quad's records went in without their uv2 and uv3.
    UIVertex expected = Vertex(3);
    expected.uv2 = {0, 0};
    expected.uv3 = {0, 0};
    EXPECT_EQ(0, std::memcmp(&expected, &read, sizeof(UIVertex)));

    helper->Clear();
    // Fills the builder to 64,999 vertices, the largest count that FillMesh accepts.
    for (int32_t i = 0; i < VertexHelper::kMaxVertices - 1; ++i)
        helper->AddVertex({float(i), 0, 0}, {0, 0, 0, 255}, {0, 0});
    EXPECT_EQ("", Raised([&] { helper->FillMesh(mesh); }));
    EXPECT_EQ(VertexHelper::kMaxVertices - 1, mesh->GetVertexCount());
    // One more vertex reaches 65,000, which is already refused: the limit itself is excluded.
    helper->AddVertex({0, 0, 0}, {0, 0, 0, 255}, {0, 0});
    EXPECT_EQ(0u, Raised([&] { helper->FillMesh(mesh); }).find("System.ArgumentException"));
    // The mesh is cleared before the failure, so its earlier 64,999 vertices are gone, while the
    // builder keeps its own.
    EXPECT_EQ(0, mesh->GetVertexCount());
    EXPECT_EQ(VertexHelper::kMaxVertices, helper->GetVertexCount());
    EXPECT_EQ(0u, Raised([&] { helper->FillMesh(nullptr); }).find("System.NullReferenceException"));
    EXPECT_EQ(0u, Raised([] { VertexHelper::New(nullptr); }).find("System.NullReferenceException"));
}
} // namespace
