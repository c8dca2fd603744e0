// Styles with background textures: the state a control shows (hover without a background falls
// back to normal, disabled GUI shows normal with halved alpha), the nine-sliced background under
// its overflow, and the image drawn tinted inside the padding.
#include "Runtime/IMGUI/GUIStyle.h"
#include "Modules/IMGUI/GUIContent.h"
#include "Modules/IMGUI/GUIRenderer.h"
#include "Modules/IMGUI/GUIStyleDrawing.h"
#include "Modules/IMGUI/IMGUITestFixture.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <vector>

using namespace IMGUITest;

namespace GUIStyleBackgroundTest
{
// Keeps a copy of each texture draw in call order, so a test can check by index what was drawn
// first. The viewport, projection and clip calls are accepted and ignored.
class DrawRecorder : public IGUIRenderer
{
public:
    void SetViewport(const RectInt&) override {}
    void SetProjection(const Matrix4x4f&) override {}
    void SetClipTextureMatrix(const Matrix4x4f&) override {}
    void DrawTexture(const GUITextureDraw& draw) override { draws.push_back(draw); }
    std::vector<GUITextureDraw> draws;
};

class GUIStyleBackgroundTests : public IMGUIFixture
{
protected:
    void SetUp() override
    {
        IMGUIFixture::SetUp();
        // The caps are global, so they are saved before the size limit is overwritten and put back
        // in TearDown.
        m_Caps = GetGraphicsCaps();
        GetGraphicsCaps().maxTextureSize = 4096;
        SetGfxDevice(&m_Device);
        SetGUIRenderer(&m_Renderer);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse. The textures are destroyed while the recording device they were
        // created under is still set.
        SetGUIRenderer(nullptr);
        for (Texture2D* texture : m_Textures)
            Object::DestroyObject(texture);
        SetGfxDevice(nullptr);
        GetGraphicsCaps() = m_Caps;
        IMGUIFixture::TearDown();
    }
    // Returns the instance ID because styles and contents refer to textures by ID. The texture
    // itself is remembered for TearDown to destroy.
    int32_t Texture(int width, int height)
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        m_Textures.push_back(texture);
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA8, 0, 1, 1, nullptr));
        return texture->GetInstanceID();
    }

    GraphicsCaps m_Caps;
    RecordingGfxDevice m_Device;
    DrawRecorder m_Renderer;
    std::vector<Texture2D*> m_Textures;
};
} // namespace GUIStyleBackgroundTest

using namespace GUIStyleBackgroundTest;

TEST_F(GUIStyleBackgroundTests, TheStateShownFollowsTheBackgroundsThatExist)
{
    // The hover, on-hover, on-active and on-focused states get no background here, so the cases
    // below that ask for them must fall back.
    GUIStyle style;
    style.m_Normal.m_Background = Texture(4, 4);
    style.m_Active.m_Background = Texture(4, 4);
    style.m_Focused.m_Background = Texture(4, 4);
    style.m_OnNormal.m_Background = Texture(4, 4);
    struct Case
    {
        bool hover, active, on, focus;
        const GUIStyleState* expected;
        const char* what;
    };
    // In the last case the on-active and on-hover states both lack a background, so no candidate
    // is left and the on flag selects m_OnNormal.
    const Case cases[] = {
        {true, false, false, false, &style.m_Normal, "a hover state without a background shows normal"},
        {true, true, false, false, &style.m_Active, "pressed"},
        {false, true, false, false, &style.m_Normal, "active counts only while hovered"},
        {false, false, false, true, &style.m_Focused, "keyboard focus"},
        {false, false, true, false, &style.m_OnNormal, "on"},
        {true, true, true, false, &style.m_OnNormal, "on-active has no background"},
    };
    // Addresses are compared because PickState returns a reference to a state inside the style.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, &GUIStyleDrawing::PickState(State(), style, c.hover, c.active, c.on, c.focus)) << c.what;
    // With the GUI enabled, the same hovered and pressed flags give m_Active, as in the second
    // case.
    State().m_Enabled = 0;
    EXPECT_EQ(&style.m_Normal, &GUIStyleDrawing::PickState(State(), style, true, true, false, false)) << "disabled: normal only";
}

TEST_F(GUIStyleBackgroundTests, BackgroundSlicedUnderItsOverflowAndTheImageInsideThePadding)
{
    GUIStyle style;
    style.m_Normal.m_Background = Texture(16, 16);
    style.m_Border = RectOffset{4, 5, 6, 7};
    style.m_Overflow = RectOffset{1, 1, 2, 2};
    style.m_Padding = RectOffset{10, 10, 10, 10};
    style.m_FixedHeight = 30.0f;
    // Image position 2 is image only, so no text takes part in the layout.
    style.m_ImagePosition = 2;
    GUIContent content;
    content.m_Image = Texture(8, 4);
    SetEvent(kRepaint);
    // Half green shows that the GUI colour reaches the quad's bytes channel by channel.
    State().m_Color = ColorRGBAf(1.0f, 0.5f, 1.0f, 1.0f);

    GUIStyleDrawing::Draw(State(), style, Rectf(100, 100, 60, 200), content, false, false, false, false);
    ASSERT_EQ(2u, m_Renderer.draws.size());
    const GUITextureDraw& background = m_Renderer.draws[0];
    // x is 100 - 1, y is 100 - 2, the width 60 + 1 + 1 and the height 30 + 2 + 2. The rect's own
    // height of 200 plays no part.
    ExpectRect(Rectf(99, 98, 62, 34), background.rect, "fixed height 30 with the rect's width, plus the overflow");
    EXPECT_EQ(style.m_Normal.m_Background, background.textureID);
    EXPECT_EQ(4, background.borderLeft);
    EXPECT_EQ(7, background.borderBottom);
    EXPECT_EQ(128, background.color[1]) << "0.5 as a byte: 0.5 x 255 + 0.5 truncated";
    EXPECT_EQ(kGUIBlendMaterial, background.material);
    const GUITextureDraw& image = m_Renderer.draws[1];
    // Padding of 10 leaves a 40 x 10 area at (110, 110). The image would fit 2.5 times over, but
    // the factor is capped at 1.
    ExpectRect(Rectf(110, 110, 8, 4), image.rect, "upper left inside the padding, never scaled up");
    EXPECT_EQ(0, image.borderLeft);

    // Cleared so that index 0 is again the background and index 1 the image.
    m_Renderer.draws.clear();
    State().m_Enabled = 0;
    GUIStyleDrawing::Draw(State(), style, Rectf(100, 100, 60, 200), content, false, false, false, false);
    ASSERT_EQ(2u, m_Renderer.draws.size());
    EXPECT_EQ(128, m_Renderer.draws[0].color[3]) << "disabled: half alpha";
    EXPECT_EQ(128, m_Renderer.draws[1].color[3]);
}

TEST_F(GUIStyleBackgroundTests, ImageSizesMeasureWithPaddingAndConstraints)
{
    GUIStyle style;
    style.m_Padding = RectOffset{1, 2, 3, 4};
    GUIContent content;
    content.m_Image = Texture(40, 20);
    const Vector2f size = GUIStyleDrawing::CalcSize(State(), style, content);
    // 40 + 1 + 2 across and 20 + 3 + 4 down.
    EXPECT_FLOAT_EQ(43.0f, size.x);
    EXPECT_FLOAT_EQ(27.0f, size.y);
    // Image left of (empty) text with a maximum height below the image: the aspect ratio holds.
    const Vector2f constrained = GUIStyleDrawing::CalcSizeWithConstraints(State(), style, content, Vector2f(0.0f, 10.0f));
    // The limit of 10 halves the 20 high image, so its width goes from 40 to 20. The limit applies
    // to the content, and the padding is added afterwards.
    EXPECT_FLOAT_EQ(20.0f + 3.0f, constrained.x);
    EXPECT_FLOAT_EQ(10.0f + 7.0f, constrained.y);
    const Vector2f minMax = GUIStyleDrawing::CalcMinMaxWidth(State(), style, content);
    // Without text both widths are the image's 40 plus 3 of padding.
    EXPECT_FLOAT_EQ(43.0f, minMax.x);
    EXPECT_FLOAT_EQ(43.0f, minMax.y);
    style.m_ImagePosition = 3;
    EXPECT_FLOAT_EQ(3.0f, GUIStyleDrawing::CalcSize(State(), style, content).x) << "text only ignores the image";
}

TEST_F(GUIStyleBackgroundTests, TheCursorAndCompositionShowOnlyWithKeyboardFocusOnAnEnabledGUI)
{
    // With no background, image or text in play, a recorded draw can come only from the cursor or
    // the composition.
    GUIStyle style;
    GUIContent content;
    const ColorRGBAf red(1, 0, 0, 1), blue(0, 0, 1, 1);
    SetEvent(kRepaint);
    GUIStyleDrawing::DrawWithTextSelection(State(), style, Rectf(0, 0, 50, 20), content, false, false, false, false, false, 0, 0, red, blue);
    EXPECT_TRUE(m_Renderer.draws.empty()) << "no focus, no cursor";

    // First and last are equal, which means a cursor rather than a selection, so one quad is
    // expected.
    GUIStyleDrawing::DrawWithTextSelection(State(), style, Rectf(0, 0, 50, 20), content, false, false, false, true, false, 0, 0, red, blue);
    ASSERT_EQ(1u, m_Renderer.draws.size());
    EXPECT_EQ(255, m_Renderer.draws[0].color[0]) << "the cursor in its colour";
    EXPECT_EQ(0, m_Renderer.draws[0].textureID) << "with the white texture";
    EXPECT_FLOAT_EQ(1.0f, m_Renderer.draws[0].rect.width);

    m_Renderer.draws.clear();
    GUIStyleDrawing::DrawWithTextSelection(State(), style, Rectf(0, 0, 50, 20), content, false, false, false, true, true, 0, 0, red, blue);
    ASSERT_EQ(2u, m_Renderer.draws.size()) << "the composition underline, then the cursor";
    // An empty range still gets an underline, one unit wide. Its thickness is 3% of the line
    // height but not below 1.
    EXPECT_FLOAT_EQ(1.0f, m_Renderer.draws[0].rect.height) << "at least one unit thick";

    m_Renderer.draws.clear();
    // Focus is still passed as true below, so it is the enabled flag that must hold the cursor
    // back, in DrawCursor as well.
    State().m_Enabled = 0;
    GUIStyleDrawing::DrawWithTextSelection(State(), style, Rectf(0, 0, 50, 20), content, false, false, false, true, true, 0, 0, red, blue);
    GUIStyleDrawing::DrawCursor(State(), style, Rectf(0, 0, 50, 20), content, 0, red);
    EXPECT_TRUE(m_Renderer.draws.empty()) << "a disabled GUI draws no cursor";
}
