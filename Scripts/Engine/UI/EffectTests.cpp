// The raw image and the mesh effects over real canvases and textures: the raw image's UVs from
// its UV rectangle and its native size, the shadow's and the outline's copies with their colours
// and order, the effect distance's bounds and dirtying, and the positions written into uv1.
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/UI/CanvasRebuildRegistry.h"
#include "Scripts/Engine/UI/GraphicTestFixture.h"
#include "Scripts/Engine/UI/GraphicTestScripts.h"
#include "Scripts/Engine/UI/PositionAsUV1.h"
#include "Scripts/Engine/UI/RawImage.h"
#include "Scripts/Engine/UI/Shadow.h"
#include "Scripts/Engine/UI/VertexHelper.h"
#include "Scripts/Engine/UIModule/Canvas.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace CanvasUI;
namespace TE = TrelmEngine;
using TE::Vector2;

class EffectTests : public CanvasUITest::GraphicFixture
{
protected:
    void SetUp() override
    {
        GraphicFixture::SetUp();
        UseTextures();
        m_Vertices = VertexHelper::New();
    }

    void TearDown() override
    {
        m_Vertices->Release();
        GraphicFixture::TearDown();
    }

    RawImage* NewRawImage(float width, float height)
    {
        TE::GameObject* object = RectObject("Raw", NewCanvas()->GetGameObject(), "CanvasRenderer");
        static_cast<TE::RectTransform*>(object->GetTransform())->SetSizeDelta({width, height});
        return object->AddComponent<RawImage>();
    }

    // A quad of four vertices (alpha 128), as the graphic's own mesh is.
    void Quad()
    {
        m_Vertices->Clear();
        const TE::Color32 color{10, 20, 30, 128};
        m_Vertices->AddVertex({0, 0, 0}, color, {0, 0});
        m_Vertices->AddVertex({0, 1, 0}, color, {0, 1});
        m_Vertices->AddVertex({1, 1, 0}, color, {1, 1});
        m_Vertices->AddVertex({1, 0, 0}, color, {1, 0});
        m_Vertices->AddTriangle(0, 1, 2);
        m_Vertices->AddTriangle(2, 3, 0);
    }

    std::vector<TE::UIVertex> Read()
    {
        std::vector<TE::UIVertex> result(m_Vertices->GetVertexCount());
        for (int32_t i = 0; i < m_Vertices->GetVertexCount(); ++i)
            m_Vertices->ReadVertex(result[i], i);
        return result;
    }

    template<class Effect>
    Effect* NewEffect()
    {
        CanvasUITest::TestGraphic* graphic = NewGraphic(NewCanvas()->GetGameObject());
        return graphic->GetGameObject()->AddComponent<Effect>();
    }

    VertexHelper* m_Vertices = nullptr;
};

TEST_F(EffectTests, ARawImageShowsItsUVRectOfTheTexture)
{
    RawImage* raw = NewRawImage(100.0f, 50.0f);
    EXPECT_EQ(Graphic::s_WhiteTexture, raw->GetMainTexture()) << "white without a texture";

    TE::Texture2D* texture = static_cast<TE::Texture2D*>(TrackAsset(TE::Texture2D::New(256, 256)));
    raw->SetTexture(texture);
    EXPECT_EQ(texture, raw->GetMainTexture());
    raw->SetUVRect({0.5f, 0.0f, 0.5f, 1.0f});
    raw->OnPopulateMesh(m_Vertices);
    const std::vector<TE::UIVertex> quad = Read();
    ASSERT_EQ(4u, quad.size());
    EXPECT_EQ(6, m_Vertices->GetIndexCount());
    // Lower left, upper left, upper right, lower right: the right half of the texture.
    EXPECT_EQ((Vector2{-50, -25}), (Vector2{quad[0].position.x, quad[0].position.y}));
    EXPECT_EQ((Vector2{0.5f, 0.0f}), quad[0].uv0);
    EXPECT_EQ((Vector2{0.5f, 1.0f}), quad[1].uv0);
    EXPECT_EQ((Vector2{1.0f, 1.0f}), quad[2].uv0);
    EXPECT_EQ((Vector2{1.0f, 0.0f}), quad[3].uv0);

    raw->SnapToNativeSize();
    EXPECT_EQ((Vector2{128, 256}), static_cast<TE::RectTransform*>(raw->GetTransform())->GetSizeDelta());

    // A destroyed texture: the material's texture, else white.
    TE::Object::DestroyImmediate(texture);
    TE::Material* material = UIMaterial();
    TE::Texture2D* own = static_cast<TE::Texture2D*>(TrackAsset(TE::Texture2D::New(4, 4)));
    material->SetMainTexture(own);
    raw->SetMaterial(material);
    EXPECT_EQ(own, raw->GetMainTexture());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(EffectTests, RawImageSettersDirtyOnlyOnADifference)
{
    RawImage* raw = NewRawImage(10.0f, 10.0f);
    CanvasRebuildRegistry::RunRebuilds();
    raw->SetUVRect({0, 0, 1, 1});
    raw->SetTexture(nullptr);
    EXPECT_FALSE(raw->m_VertsDirty || raw->m_MaterialDirty);
    raw->SetUVRect({0, 0, 1, 0.5f});
    EXPECT_TRUE(raw->m_VertsDirty);
    EXPECT_FALSE(raw->m_MaterialDirty);
    raw->SetTexture(static_cast<TE::Texture2D*>(TrackAsset(TE::Texture2D::New(4, 4))));
    EXPECT_TRUE(raw->m_MaterialDirty);
}

// A shadow copies every triangle-list vertex moved and recoloured, the copies first; its alpha is
// the effect's scaled by each source vertex's when useGraphicAlpha.
TEST_F(EffectTests, AShadowDoublesTheVerticesWithTheCopiesFirst)
{
    Shadow* shadow = NewEffect<Shadow>();
    shadow->SetEffectDistance({2.0f, -3.0f});
    struct Case
    {
        uint8_t effectAlpha;
        bool useGraphicAlpha;
        uint8_t shadowAlpha;
    } cases[] = {{255, true, 128}, {127, true, 63}, {127, false, 127}};
    for (const Case& c : cases)
    {
        shadow->SetEffectColor(TE::ToColor(TE::Color32{200, 0, 0, c.effectAlpha}));
        shadow->SetUseGraphicAlpha(c.useGraphicAlpha);
        Quad();
        shadow->ModifyMesh(m_Vertices);
        const std::vector<TE::UIVertex> v = Read();
        ASSERT_EQ(12u, v.size());
        EXPECT_EQ(12, m_Vertices->GetIndexCount());
        // Triangle list (0, 1, 2), (2, 3, 0): vertex 5 is the quad's first vertex.
        EXPECT_EQ(2.0f, v[5].position.x);
        EXPECT_EQ(-3.0f, v[5].position.y);
        EXPECT_EQ(200, v[5].color.r);
        EXPECT_EQ(c.shadowAlpha, v[5].color.a) << int(c.effectAlpha) << " " << c.useGraphicAlpha;
        EXPECT_EQ(0.0f, v[11].position.x) << "the source last, unchanged";
        EXPECT_EQ(128, v[11].color.a);
        EXPECT_EQ(10, v[11].color.r);
    }
}

TEST_F(EffectTests, AnOutlineQuintuplesTheVerticesOneCopyADiagonal)
{
    Outline* outline = NewEffect<Outline>();
    outline->SetEffectDistance({2.0f, 3.0f});
    Quad();
    outline->ModifyMesh(m_Vertices);
    const std::vector<TE::UIVertex> v = Read();
    ASSERT_EQ(30u, v.size());
    // Vertex 1 of each group of six is the quad's (0, 1).
    const Vector2 expected[5] = {{2, 4}, {2, -2}, {-2, 4}, {-2, -2}, {0, 1}};
    for (int32_t group = 0; group < 5; ++group)
    {
        const TE::UIVertex& vertex = v[group * 6 + 1];
        EXPECT_EQ(expected[group], (Vector2{vertex.position.x, vertex.position.y})) << "group " << group;
        EXPECT_EQ(group < 4 ? 0 : 10, vertex.color.r) << "group " << group;
    }
}

TEST_F(EffectTests, EffectSettingsBoundAndDirtyTheGraphic)
{
    Shadow* shadow = NewEffect<Shadow>();
    CanvasUI::Graphic* graphic = shadow->GetGraphic();
    EXPECT_EQ((Vector2{1, -1}), shadow->GetEffectDistance());
    EXPECT_EQ(0.5f, shadow->GetEffectColor().a);
    shadow->SetEffectDistance({700.0f, -900.0f});
    EXPECT_EQ((Vector2{600, -600}), shadow->GetEffectDistance());
    CanvasRebuildRegistry::RunRebuilds();
    shadow->SetEffectDistance({600.0f, -600.0f});
    EXPECT_FALSE(graphic->m_VertsDirty) << "an equal distance marks nothing";
    shadow->SetEffectColor(shadow->GetEffectColor());
    EXPECT_TRUE(graphic->m_VertsDirty) << "a colour always marks";

    // A disabled effect leaves the mesh alone; one without a graphic changes only its settings.
    shadow->SetEnabled(false);
    Quad();
    shadow->ModifyMesh(m_Vertices);
    EXPECT_EQ(4, m_Vertices->GetVertexCount());
    Shadow* alone = NewComponent<Shadow>("no graphic");
    alone->SetEffectDistance({5.0f, 5.0f});
    EXPECT_EQ((Vector2{5, 5}), alone->GetEffectDistance());
}

TEST_F(EffectTests, PositionAsUV1WritesThePositionsIntoTheSecondUVs)
{
    PositionAsUV1* effect = NewEffect<PositionAsUV1>();
    effect->SetEnabled(false);
    Quad();
    effect->ModifyMesh(m_Vertices);
    const std::vector<TE::UIVertex> v = Read();
    ASSERT_EQ(4u, v.size()) << "disabled or not, same vertices";
    EXPECT_EQ(6, m_Vertices->GetIndexCount());
    for (const TE::UIVertex& vertex : v)
        EXPECT_EQ((Vector2{vertex.position.x, vertex.position.y}), vertex.uv1);
    EXPECT_EQ((Vector2{1, 1}), v[2].uv1);
}

// Through the graphic's rebuild: the effects run in component order on what the one before left.
TEST_F(EffectTests, EffectsRunInComponentOrderInTheGraphicsRebuild)
{
    CanvasUITest::TestGraphic* graphic = NewGraphic(NewCanvas()->GetGameObject());
    graphic->GetGameObject()->AddComponent<Shadow>();
    graphic->GetGameObject()->AddComponent<Outline>();
    graphic->GetGameObject()->AddComponent<CanvasUITest::VertexCounter>();
    ScriptKitTest::Recorded().clear();
    CanvasRebuildRegistry::RunRebuilds();
    // 6 triangle-list vertices doubled, then quintupled.
    EXPECT_EQ((std::vector<std::string>{"helper 60"}), ScriptKitTest::Recorded());
}
} // namespace
