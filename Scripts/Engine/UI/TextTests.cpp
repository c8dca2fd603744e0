// The text over real canvases and the built-in "Arial.ttf" as the data builder writes the
// default resources: setters and their dirtying, the default font, generation settings, the
// glyph quads and their pixel-grid offset on a pixel-perfect canvas, the font texture rebuild
// reaching tracked texts only, the preferred sizes against the generator's extents, best fit and
// a bitmap font's pixels per unit.
#include "Modules/UI/Canvas.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/TextRendering/Font.h"
#include "Scripts/Engine/TextRendering/TextGenerator.h"
#include "Scripts/Engine/UI/CanvasRebuildRegistry.h"
#include "Scripts/Engine/UI/ContentSizeFitter.h"
#include "Scripts/Engine/UI/DefaultResourcesTestSupport.h"
#include "Scripts/Engine/UI/FontTextureTracker.h"
#include "Scripts/Engine/UI/GraphicTestFixture.h"
#include "Scripts/Engine/UI/GraphicTestScripts.h"
#include "Scripts/Engine/UI/LayoutRebuild.h"
#include "Scripts/Engine/UI/LayoutTestScripts.h"
#include "Scripts/Engine/UI/Text.h"
#include "Scripts/Engine/UI/TextFontSettings.h"
#include "Scripts/Engine/UI/VertexHelper.h"
#include "Scripts/Engine/UIModule/Canvas.h"
#include "Scripts/Engine/UIModule/RectTransformUtility.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
using namespace CanvasUI;
namespace TE = TrelmEngine;
using TE::Vector2;
using Strings = std::vector<std::string>;

class TextTests : public CanvasUITest::GraphicFixture
{
protected:
    void SetUp() override
    {
        GraphicFixture::SetUp();
        UseTextures();
        m_Material = UIMaterial();
        ASSERT_TRUE(m_Resources.Open());
        m_Vertices = VertexHelper::New();
    }

    void TearDown() override
    {
        m_Vertices->Release();
        GraphicFixture::TearDown();
        m_Resources.Close();
    }

    // An overlay canvas (pixel perfect when asked) with a text of the size in the built-in font.
    Text* NewText(const char* content, float width = 200.0f, float height = 50.0f, bool pixelPerfect = false)
    {
        TE::Canvas* canvas = NewCanvas();
        UI::CanvasStoredValues values;
        values.renderMode = 0;
        values.pixelPerfect = pixelPerfect;
        static_cast<UI::Canvas*>(canvas->GetNativePointer())->SetStoredValues(values);
        TE::GameObject* object = RectObject("Text", canvas->GetGameObject(), "CanvasRenderer");
        static_cast<TE::RectTransform*>(object->GetTransform())->SetSizeDelta({width, height});
        Text* text = object->AddComponent<Text>();
        // A material of the canvas shader: the default one is not among the default resources.
        text->SetMaterial(m_Material);
        text->UseDefaultFont();
        text->SetText(Tarnix::String::New(content));
        return text;
    }

    std::vector<TE::UIVertex> Mesh(Text* text)
    {
        text->OnPopulateMesh(m_Vertices);
        std::vector<TE::UIVertex> result(m_Vertices->GetVertexCount());
        for (int32_t i = 0; i < m_Vertices->GetVertexCount(); ++i)
            m_Vertices->ReadVertex(result[i], i);
        return result;
    }

    CanvasUITest::DefaultResourcesScope m_Resources;
    VertexHelper* m_Vertices = nullptr;
    TE::Material* m_Material = nullptr;
};

TEST_F(TextTests, TheDefaultFontIsTheBuiltInDynamicArial)
{
    Text* text = NewText("Taps: 0");
    TE::Font* font = text->GetFont();
    ASSERT_TRUE(IsAlive(font));
    EXPECT_TRUE(font->GetDynamic());
    ASSERT_TRUE(IsAlive(font->GetMaterial()));
    EXPECT_NE(nullptr, font->GetMaterial()->GetMainTexture()) << "the glyph texture";
    EXPECT_EQ(font->GetMaterial()->GetMainTexture(), text->GetMainTexture());
    EXPECT_EQ(1, FontTextureTracker::TextsOf(font)->Count()) << "tracked under its font";

    const TE::TextGenerationSettings settings = text->GenerationSettings({200.0f, 50.0f});
    EXPECT_EQ(14, settings.fontSize);
    EXPECT_EQ(10, settings.bestFitMinSize);
    EXPECT_EQ(40, settings.bestFitMaxSize);
    EXPECT_EQ((Vector2{0.5f, 0.5f}), settings.pivot);
    EXPECT_EQ((Vector2{200.0f, 50.0f}), settings.layoutSize);
    EXPECT_TRUE(settings.richText);
    EXPECT_EQ(1.0f, settings.scaleFactor) << "the canvas's scale factor";

    // Four vertices a visible glyph, two triangles each.
    const std::vector<TE::UIVertex> mesh = Mesh(text);
    EXPECT_EQ(6u * 4u, mesh.size()) << "'Taps: 0' less its space";
    EXPECT_EQ(6 * 6, m_Vertices->GetIndexCount());
    EXPECT_TRUE(Errors().empty());
    EXPECT_TRUE(Warnings().empty()) << Warnings()[0];
}

TEST_F(TextTests, SettersDirtyOnlyWhatTheyChange)
{
    Text* text = NewText("abc");
    text->GetGameObject()->AddComponent<CanvasUITest::SelfDriver>();
    auto settle = [] {
        CanvasRebuildRegistry::RunRebuilds();
        ASSERT_EQ(0, CanvasRebuildRegistry::LayoutQueue()->Count());
    };
    auto layoutQueued = [] { return CanvasRebuildRegistry::LayoutQueue()->Count() > 0; };
    settle();
    text->SetText(Tarnix::String::New("abc"));
    EXPECT_FALSE(text->m_VertsDirty || layoutQueued()) << "the same text";
    text->SetText(Tarnix::String::New("abd"));
    EXPECT_TRUE(text->m_VertsDirty && layoutQueued()) << "a new text";
    settle();
    text->SetText(nullptr);
    EXPECT_EQ(0, text->GetText()->GetLength());
    EXPECT_TRUE(text->m_VertsDirty);
    EXPECT_FALSE(layoutQueued()) << "clearing marks the vertices only";
    settle();
    text->SetText(nullptr);
    EXPECT_FALSE(text->m_VertsDirty);

    text->SetAlignByGeometry(true);
    EXPECT_TRUE(text->m_VertsDirty);
    EXPECT_FALSE(layoutQueued());
    settle();
    text->SetLineSpacing(1.0f);
    EXPECT_FALSE(text->m_VertsDirty);
    text->SetLineSpacing(1.5f);
    EXPECT_TRUE(text->m_VertsDirty && layoutQueued());
    EXPECT_EQ(1.5f, text->GetFontSettings()->GetLineSpacing());
}

// A NaN or infinite line spacing is refused with a warning naming it; the text keeps its spacing
// and nothing is marked for a rebuild.
TEST_F(TextTests, ANonFiniteLineSpacingIsRefused)
{
    Text* text = NewText("a\nb\nc");
    text->SetLineSpacing(1.5f);
    CanvasRebuildRegistry::RunRebuilds();
    for (float bad : {std::nanf(""), INFINITY, -INFINITY})
    {
        const size_t warnings = Warnings().size();
        text->SetLineSpacing(bad);
        ASSERT_EQ(warnings + 1, Warnings().size()) << bad;
        EXPECT_NE(std::string::npos, Warnings().back().find("Text.lineSpacing")) << Warnings().back();
        EXPECT_EQ(1.5f, text->GetLineSpacing());
        EXPECT_FALSE(text->m_VertsDirty);
        text->GetFontSettings()->SetLineSpacing(bad);
        ASSERT_EQ(warnings + 2, Warnings().size()) << bad;
        EXPECT_NE(std::string::npos, Warnings().back().find("TextFontSettings.lineSpacing")) << Warnings().back();
        EXPECT_EQ(1.5f, text->GetFontSettings()->GetLineSpacing());
    }
}

TEST_F(TextTests, AnchorPivots)
{
    const Vector2 expected[] = {{0, 1}, {0.5f, 1}, {1, 1}, {0, 0.5f}, {0.5f, 0.5f}, {1, 0.5f}, {0, 0}, {0.5f, 0}, {1, 0}, {0, 0}};
    for (int32_t anchor = 0; anchor < 10; ++anchor)
        EXPECT_EQ(expected[anchor], Text::AnchorPivot(TE::TextAnchor(anchor))) << anchor;
}

// On a pixel-perfect canvas every vertex moves by the one offset that puts the first generated
// vertex on the canvas's pixel grid; elsewhere none moves.
TEST_F(TextTests, APixelPerfectCanvasShiftsTheWholeTextOntoThePixelGrid)
{
    std::vector<std::vector<TE::UIVertex>> meshes;
    Text* texts[2];
    for (bool pixelPerfect : {false, true})
    {
        Text* text = NewText("Taps: 0", 200.0f, 50.0f, pixelPerfect);
        static_cast<TE::RectTransform*>(text->GetTransform())->SetAnchoredPosition({0.3f, 0.45f});
        texts[pixelPerfect] = text;
        meshes.push_back(Mesh(text));
    }
    ASSERT_EQ(meshes[0].size(), meshes[1].size());
    ASSERT_FALSE(meshes[0].empty());
    const Vector2 offset{meshes[1][0].position.x - meshes[0][0].position.x, meshes[1][0].position.y - meshes[0][0].position.y};
    EXPECT_TRUE(offset.x != 0.0f || offset.y != 0.0f) << "the text starts off the grid";
    EXPECT_LE(std::abs(offset.x), 0.5f);
    EXPECT_LE(std::abs(offset.y), 0.5f);
    for (size_t i = 0; i < meshes[0].size(); ++i)
    {
        EXPECT_NEAR(offset.x, meshes[1][i].position.x - meshes[0][i].position.x, 1e-4f) << i;
        EXPECT_NEAR(offset.y, meshes[1][i].position.y - meshes[0][i].position.y, 1e-4f) << i;
    }
    // The shifted first vertex is on the grid: snapping it again moves it no more.
    const Vector2 first{meshes[1][0].position.x, meshes[1][0].position.y};
    const Vector2 snapped = texts[1]->SnapPointToPixels(first);
    EXPECT_NEAR(first.x, snapped.x, 1e-4f);
    EXPECT_NEAR(first.y, snapped.y, 1e-4f);
}

// A rebuilt font texture repopulates every tracked text once, in the next rebuild; a disabled
// text is not tracked, and a text populating its own mesh ignores it.
TEST_F(TextTests, AFontTextureRebuildRepopulatesTrackedTextsOnce)
{
    Text* shown = NewText("shown");
    Text* hidden = NewText("hidden");
    Text* empty = NewText("");
    for (Text* text : {shown, hidden, empty})
        text->GetGameObject()->AddComponent<CanvasUITest::VertexCounter>();
    CanvasRebuildRegistry::RunRebuilds();
    hidden->SetEnabled(false);
    ScriptKitTest::Recorded().clear();
    TE::Font* font = shown->GetFont();
    EXPECT_EQ(2, FontTextureTracker::TextsOf(font)->Count());

    TE::Font::InvokeTextureRebuilt_Internal(font);
    CanvasRebuildRegistry::RunRebuilds();
    EXPECT_EQ((Strings{"helper 20", "helper 0"}), ScriptKitTest::Recorded()) << "the text with no glyphs still reacts";
    ScriptKitTest::Recorded().clear();
    CanvasRebuildRegistry::RunRebuilds();
    EXPECT_TRUE(ScriptKitTest::Recorded().empty()) << "once";

    shown->m_IgnoreFontTextureRebuild = true;
    TE::Font::InvokeTextureRebuilt_Internal(font);
    CanvasRebuildRegistry::RunRebuilds();
    EXPECT_EQ((Strings{"helper 0"}), ScriptKitTest::Recorded()) << "the populating text ignores it";
    EXPECT_TRUE(Errors().empty()) << Errors()[0];
}

TEST_F(TextTests, PreferredSizesAreTheLayoutGeneratorsMeasures)
{
    Text* text = NewText("a rather long line of text that wraps", 60.0f, 20.0f);
    TE::TextGenerator* generator = TE::TextGenerator::New();
    const float width = text->GetPreferredWidth(), height = text->GetPreferredHeight();
    EXPECT_FLOAT_EQ(generator->MeasureWidth(text->GetText(), text->GenerationSettings({0.0f, 0.0f})), width);
    EXPECT_FLOAT_EQ(generator->MeasureHeight(text->GetText(), text->GenerationSettings({60.0f, 0.0f})), height);
    const float oneLine = generator->MeasureHeight(Tarnix::String::New("a"), text->GenerationSettings({60.0f, 0.0f}));
    EXPECT_GT(height, 2.0f * oneLine) << "wrapped at the rect's width";

    // Drawn on one line, its ink spans about the preferred width.
    text->SetHorizontalOverflow(TE::HorizontalWrapMode::Overflow);
    float left = 1e9f, right = -1e9f;
    for (const TE::UIVertex& v : Mesh(text))
    {
        left = std::min(left, v.position.x);
        right = std::max(right, v.position.x);
    }
    EXPECT_NEAR(width, right - left, 4.0f) << "the glyphs' bearings apart";
    generator->Dispose();
}

TEST_F(TextTests, APreferredSizeFitterSizesTheTextToTheGeneratorsExtents)
{
    Text* text = NewText("Fitted label", 10.0f, 10.0f);
    auto* rect = static_cast<TE::RectTransform*>(text->GetTransform());
    auto* fitter = text->GetGameObject()->AddComponent<ContentSizeFitter>();
    fitter->SetHorizontalFit(FitMode::PreferredSize);
    fitter->SetVerticalFit(FitMode::PreferredSize);
    LayoutRootRebuilder::RebuildNow(rect);
    TE::TextGenerator* generator = TE::TextGenerator::New();
    const float width = generator->MeasureWidth(text->GetText(), text->GenerationSettings({0.0f, 0.0f}));
    // The height is measured at the width the horizontal pass gave: one line.
    const float height = generator->MeasureHeight(text->GetText(), text->GenerationSettings({width, 0.0f}));
    EXPECT_FLOAT_EQ(width, rect->GetRect().width);
    EXPECT_FLOAT_EQ(height, rect->GetRect().height);
    EXPECT_FLOAT_EQ(generator->MeasureHeight(Tarnix::String::New("F"), text->GenerationSettings({width, 0.0f})), height);
    generator->Dispose();
}

float GlyphHeight(const std::vector<TE::UIVertex>& quad)
{
    if (quad.empty())
        return 0.0f;
    float low = quad[0].position.y, high = low;
    for (const TE::UIVertex& v : quad)
    {
        low = std::min(low, v.position.y);
        high = std::max(high, v.position.y);
    }
    return high - low;
}

// Best fit of one line: the text draws at the size the generator settles on, its glyphs those of
// that size asked for without best fit: larger than its own size where the box allows, smaller
// where not, and the smallest when nothing fits.
TEST_F(TextTests, BestFitDrawsAtTheSizeThatFitsTheBox)
{
    auto drawnSize = [this](float boxHeight) {
        Text* text = NewText("a", 100.0f, boxHeight);
        text->SetHorizontalOverflow(TE::HorizontalWrapMode::Overflow);
        text->SetBestFit(true);
        const float fitted = GlyphHeight(Mesh(text));
        text->SetBestFit(false);
        for (int32_t size = 10; size <= 40; ++size)
        {
            text->SetFontSize(size);
            if (GlyphHeight(Mesh(text)) == fitted)
                return size;
        }
        return 0;
    };
    EXPECT_GT(drawnSize(25.0f), 14);
    EXPECT_LT(drawnSize(12.0f), 14);
    EXPECT_EQ(10, drawnSize(5.0f)) << "nothing fits: the smallest";
    EXPECT_GT(drawnSize(40.0f), drawnSize(25.0f));
}
} // namespace
