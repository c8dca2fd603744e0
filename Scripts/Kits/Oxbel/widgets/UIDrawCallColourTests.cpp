// Vertex colours in the player's colour space: in linear space the draw calls upload every
// channel through the sRGB decoding curve (IEC 61966-2-1, computed here from its published
// formula), in gamma space as the widgets wrote them.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Kits/Oxbel/widgets/UIDrawCall.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestScripts.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestSupport.h"

#include <cmath>
#include <cstdlib>

namespace UIDrawCallColourTest
{
using namespace Oxbel;
using OxbelTest::QuadTestWidget;

// The sRGB curve from encoded to linear, as the standard gives it.
float DecodeSRGB(float c)
{
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

uint8_t Byte(float c)
{
    return uint8_t(std::lround(c * 255.0f));
}

class UIDrawCallColourTests : public OxbelTest::WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        settings = CreateObjectFromCode<PlayerSettings>();
        SetManagerBySlot(ManagerContext::kPlayerSettings, settings);
    }
    void TearDown() override
    {
        WidgetFixture::TearDown();
        SetManagerBySlot(ManagerContext::kPlayerSettings, nullptr);
        ::Object::DestroyObject(settings);
        // The class caches the space it read.
        UIDrawCall::colorSpace = -1;
    }
    // The colours the draw call of one quad of this colour uploads, as bytes.
    TE::Color32 Uploaded(TE::Color colour)
    {
        UIDrawCall::colorSpace = -1;
        UIPanel* panel = NewPanel("Panel");
        QuadTestWidget* quad = NewQuad("Q", panel->GetGameObject(), 0, NewMaterial("M"));
        quad->SetColor(colour);
        Frame();
        EXPECT_EQ(1, panel->drawCalls->size);
        Tarnix::ArrayOf<TE::Color32>* colours = ItemOf<UIDrawCall>(panel->drawCalls, 0)->mesh->GetColors32();
        EXPECT_EQ(4, colours->GetLength());
        return colours->Data()[0];
    }

    PlayerSettings* settings = nullptr;
};

TEST_F(UIDrawCallColourTests, LinearSpaceDecodesEveryChannelGammaSpaceKeepsThem)
{
    const TE::Color colour{0.5f, 0.25f, 0.02f, 0.8f};
    settings->m_ActiveColorSpace = 1;
    const TE::Color32 linear = Uploaded(colour);
    const float channels[4] = {colour.r, colour.g, colour.b, colour.a};
    const uint8_t got[4] = {linear.r, linear.g, linear.b, linear.a};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_LE(std::abs(int32_t(got[i]) - int32_t(Byte(DecodeSRGB(channels[i])))), 1) << "channel " << i;
    EXPECT_NEAR(55, int32_t(linear.r), 1) << "0.5 decodes to 0.214";

    settings->m_ActiveColorSpace = 0;
    const TE::Color32 gamma = Uploaded(colour);
    const uint8_t kept[4] = {gamma.r, gamma.g, gamma.b, gamma.a};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_LE(std::abs(int32_t(kept[i]) - int32_t(Byte(channels[i]))), 1) << "channel " << i;
    EXPECT_TRUE(Errors().empty());
}
} // namespace UIDrawCallColourTest
