// The legacy text component over a static font of known metrics: its mesh (the layout through
// the character size and pixel scale with y turned up, a submesh per material, six indices a quad,
// the bounds), the anchor and alignment placing it, the mesh filter handed the mesh, the text cut
// at 16,383 bytes on a whole UTF-8 sequence, the 64K limit of the quad indices, and every text
// mesh laid out again when a font texture is rebuilt.
#include "Modules/TextRendering/Public/TextMesh.h"

#include "Modules/TextRendering/Public/FontImpl.h"
#include "Modules/TextRendering/Public/FontTextureHooks.h"
#include "Modules/TextRendering/Public/KnownMetricsFontTestSupport.h"
#include "Modules/TextRendering/Public/TextMeshGenerator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GameCode/ManualClock.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/VertexFormat.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace TextRendering;

namespace
{
class TextMeshTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetTimeSource(&m_Clock);
        // Advance 6 each; "a" and "b" 6 wide, on the texture's top-left quarter.
        m_Font = MakeKnownMetricsFont({{'a', 6, 0, 6}, {'b', 6, 0, 6}, {'<', 6, 0, 6}, {'>', 6, 0, 6}, {'=', 6, 0, 6}, {'1', 6, 0, 6}},
            Rectf(0, 0, 0.25f, 0.25f));
        m_Font->GetImpl().m_PixelScale = 0.5f;
    }
    void TearDown() override
    {
        SetFontTextureHooks({});
        if (m_Object != nullptr)
            GameObjectUtility::DestroyObjectFully(m_Object);
        TextMeshGenerator::FlushCache();
        Object::DestroyObject(m_Font);
        SetTimeSource(nullptr);
    }

    // A game object with a mesh filter and a text mesh of text in the test font.
    TextMesh& Make(const char* text)
    {
        m_Object = &GameObjectUtility::CreateGameObject("Text", true, "Transform", "MeshFilter", "TextMesh", nullptr);
        TextMesh& textMesh = *static_cast<TextMesh*>(m_Object->FindComponentByTypeIndex(TextMesh::GetTypeStatic()));
        textMesh.SetFont(m_Font->GetInstanceID());
        textMesh.SetText(core::string(text));
        return textMesh;
    }

    static std::vector<int32_t> Indices(const Mesh& mesh, size_t subMesh)
    {
        dynamic_array<int32_t> indices(kMemTempAlloc);
        mesh.GetIndices(indices, subMesh, true);
        return std::vector<int32_t>(indices.begin(), indices.end());
    }

    ManualClock m_Clock;
    Font* m_Font = nullptr;
    GameObject* m_Object = nullptr;
};
}

TEST_F(TextMeshTests, TheMeshIsTheLayoutScaledWithYUpAndOneSubmeshPerMaterial)
{
    TextMesh& textMesh = Make("ab<quad material=1 size=10>");
    textMesh.SetCharacterSize(2);
    Mesh& mesh = *textMesh.GetMesh();
    ASSERT_EQ(12u, mesh.GetVertexCount()) << "two glyphs and a quad";
    ASSERT_EQ(2u, mesh.GetSubMeshCount());
    EXPECT_EQ(std::vector<int32_t>({1, 2, 0, 2, 3, 0, 5, 6, 4, 6, 7, 4}), Indices(mesh, 0));
    EXPECT_EQ(std::vector<int32_t>({9, 10, 8, 10, 11, 8}), Indices(mesh, 1)) << "the quad's material";
    EXPECT_EQ(8u, mesh.GetSubMesh(1).firstVertex);
    EXPECT_EQ(4u, mesh.GetSubMesh(1).vertexCount);

    // s = 2 x 0.5: layout units as they are, y turned; the top-left anchor puts the glyphs' top
    // left at the origin, and the bounds hold every vertex in the plane z = 0.
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    positions.resize_uninitialized(mesh.GetVertexCount());
    mesh.ExtractVertices(positions.data());
    float minX = 1e9f, minY = 1e9f, maxY = -1e9f;
    for (size_t i = 0; i < 8; ++i)
    {
        minX = std::min(minX, positions[i].x);
        minY = std::min(minY, positions[i].y);
        maxY = std::max(maxY, positions[i].y);
    }
    EXPECT_FLOAT_EQ(0, minX);
    EXPECT_FLOAT_EQ(0, maxY);
    EXPECT_FLOAT_EQ(-10, minY) << "ascent to descent, downwards";
    // The glyphs' (the layout's bounds leave out a quad's part above the ascent).
    const AABB& bounds = mesh.GetBounds();
    EXPECT_EQ(0, bounds.GetCenter().z);
    EXPECT_EQ(0, bounds.GetExtent().z);
    for (size_t i = 0; i < 8; ++i)
    {
        const Vector3f& p = positions[i];
        EXPECT_LE(std::fabs(p.x - bounds.GetCenter().x), bounds.GetExtent().x + 1e-4f);
        EXPECT_LE(std::fabs(p.y - bounds.GetCenter().y), bounds.GetExtent().y + 1e-4f);
    }

    MeshFilter& filter = *static_cast<MeshFilter*>(m_Object->FindComponentByTypeIndex(MeshFilter::GetTypeStatic()));
    EXPECT_EQ(mesh.GetInstanceID(), filter.GetSharedMesh().GetInstanceID());
    EXPECT_EQ(61u, mesh.GetHideFlags());
}

TEST_F(TextMeshTests, TheMiddleCentreAnchorWithCentredLinesCentresTheMeshOnTheOrigin)
{
    TextMesh& textMesh = Make("ab");
    textMesh.SetAnchor(4);
    textMesh.SetAlignment(1);
    const AABB& bounds = textMesh.GetMesh()->GetBounds();
    EXPECT_NEAR(0, bounds.GetCenter().x, 1e-4f);
    EXPECT_NEAR(0, bounds.GetCenter().y, 1e-4f);
    EXPECT_FLOAT_EQ(3, bounds.GetExtent().x) << "12 wide at scale 0.5";
}

TEST_F(TextMeshTests, ALongTextIsCutAtAWholeUtf8Sequence)
{
    // 16,382 letters, then a two-byte character straddling the 16,383-byte limit.
    std::string text(16382, 'a');
    text += "\xC3\xA9";
    text += "bb";
    TestLogCapture log;
    TextMesh& textMesh = Make("");
    textMesh.SetText(core::string(text.c_str()));
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("String too long for TextMesh (length 16386). Cutting off characters.", log.Messages()[0]);
    EXPECT_EQ(16382u * 4, textMesh.GetMesh()->GetVertexCount()) << "the letters before the cut character only";
}

TEST_F(TextMeshTests, QuadIndicesStopAt64KVertices)
{
    const std::u16string two = u"ab";
    TextMeshGenerator* generator = TextMeshGenerator::Get(reinterpret_cast<const uint16_t*>(two.data()), 2, m_Font, TextMeshSettings());
    ASSERT_NE(nullptr, generator);
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    EXPECT_TRUE(generator->AppendQuadIndices(*mesh, 65528)) << "its last vertex is 65,535";
    EXPECT_EQ(12u, mesh->GetSharedMeshData().indexBuffer.size() / 2);
    {
        TestLogCapture log;
        EXPECT_FALSE(generator->AppendQuadIndices(*mesh, 65532));
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("Text mesh generation is limited to 64K vertices!", log.Messages()[0]);
    }
    EXPECT_EQ(12u, mesh->GetSharedMeshData().indexBuffer.size() / 2) << "nothing appended";
    EXPECT_TRUE(generator->AppendQuadIndices(*mesh, 0));
    const uint16_t* indices = reinterpret_cast<const uint16_t*>(mesh->GetSharedMeshData().indexBuffer.data());
    EXPECT_EQ(65529, indices[0]);
    EXPECT_EQ(1, indices[12]) << "appended after the first";
    Object::DestroyObject(mesh);
}

TEST_F(TextMeshTests, ARebuiltFontTextureLaysEveryTextMeshOutAgain)
{
    SetFontTextureHooks({&TextMesh::ReapplyAll});
    TextMesh& textMesh = Make("ab");
    Mesh& mesh = *textMesh.GetMesh();
    ASSERT_EQ(8u, mesh.GetVertexCount());
    // The glyphs move in the texture: the mesh follows once the texture is rebuilt.
    for (CharacterInfo& glyph : m_Font->GetImpl().m_CharacterRects)
        glyph.uv = Rectf(0.5f, 0.5f, 0.25f, 0.25f);
    m_Font->GetImpl().CacheRects();
    float uvs[16] = {};
    mesh.ExtractChannelAsFloats(kShaderChannelTexCoord0, uvs, 2);
    EXPECT_LT(uvs[0], 0.5f);
    OnFontTextureRebuilt();
    EXPECT_EQ(1u, TextMeshGenerator::GetCacheSize()) << "flushed, then the text mesh's entry made again";
    ASSERT_EQ(textMesh.GetMesh(), &mesh);
    mesh.ExtractChannelAsFloats(kShaderChannelTexCoord0, uvs, 2);
    EXPECT_GE(uvs[0], 0.5f);
}

// A NaN or infinite character or tab size is refused with a warning naming it: the mesh keeps
// the vertices it had.
TEST_F(TextMeshTests, NonFiniteSizesAreRefusedAndTheMeshStays)
{
    TextMesh& textMesh = Make("a\tb");
    textMesh.SetCharacterSize(2);
    Mesh& mesh = *textMesh.GetMesh();
    dynamic_array<Vector3f> before(kMemTempAlloc);
    before.resize_uninitialized(mesh.GetVertexCount());
    mesh.ExtractVertices(before.data());
    TestLogCapture log;
    textMesh.SetCharacterSize(std::nanf(""));
    textMesh.SetTabSize(INFINITY);
    ASSERT_EQ(2u, log.Count());
    EXPECT_EQ("TextMesh.characterSize was given a value that is not finite (NaN or infinity); it keeps its value.", log.Messages()[0]);
    EXPECT_EQ("TextMesh.tabSize was given a value that is not finite (NaN or infinity); it keeps its value.", log.Messages()[1]);
    dynamic_array<Vector3f> after(kMemTempAlloc);
    after.resize_uninitialized(mesh.GetVertexCount());
    mesh.ExtractVertices(after.data());
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(before[i], after[i]) << i;
}
