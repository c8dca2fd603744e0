// The root's UI height and units per pixel for the screen: its own height held to the range,
// shrunk in portrait, design sizes fitted by their constraint; the scale written only when it
// changes; a broadcast without its parameter refused.
#include "TestSupport/Input/TestPlatformCalls.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/core/OxbelTestSupport.h"
#include "Scripts/Kits/Oxbel/widgets/UIRoot.h"

#include <vector>

namespace UIRootTest
{
using Oxbel::UIRoot;

// Runs the root against a simulated screen, whose size the tests set through platform.
class UIRootTests : public OxbelTest::OxbelFixture
{
protected:
    TestPlatformCalls platform;
};

TEST_F(UIRootTests, TheUIHeightFollowsTheScreenOrTheDesign)
{
    // The expected heights rest on the constructor's defaults: a 1280 x 720 design and a range of
    // 320 to 1536.
    UIRoot* root = NewComponent<UIRoot>("Root");
    struct Case
    {
        const char* what;
        int width, height;
        int32_t scaling;
        bool fitWidth, fitHeight, shrink;
        int32_t uiHeight;
    };
    // Scaling 0 is ScreenHeight, 1 DesignSize and 2 DesignSizeOnMobile. Heights fitted to the
    // width are 1280 / aspect, so 2048 x 1536 expects 960.
    const Case cases[] = {
        {"within the range", 640, 1136, 0, false, true, false, 1136},
        {"below the minimum", 480, 270, 0, false, true, false, 320},
        {"above the maximum", 2048, 1600, 0, false, true, false, 1536},
        {"shrunk in portrait", 750, 1334, 0, false, true, true, 2373},
        {"matching the design width", 2048, 1536, 1, true, false, false, 960},
        {"matching the design height", 2048, 1536, 1, false, true, false, 720},
        {"contained, wider screen", 2400, 1000, 1, true, true, false, 720},
        {"contained, narrower screen", 2048, 1536, 1, true, true, false, 960},
        {"covered, wider screen", 2400, 1000, 1, false, false, false, 533},
        {"on mobile as the design size", 2048, 1536, 2, true, false, false, 960},
    };
    // One root serves all the cases, so each case sets both the screen and the flags it depends
    // on.
    for (const Case& c : cases)
    {
        platform.screenWidth = c.width;
        platform.screenHeight = c.height;
        root->scaling = c.scaling;
        root->fitDesignWidth = c.fitWidth;
        root->fitDesignHeight = c.fitHeight;
        root->shrinkInPortrait = c.shrink;
        EXPECT_EQ(c.uiHeight, root->GetUIHeight()) << c.what;
    }
    // Back to ScreenHeight, where the ratio depends only on the height passed in and the range.
    root->scaling = 0;
    root->shrinkInPortrait = false;
    platform.screenWidth = 480;
    platform.screenHeight = 270;
    EXPECT_FLOAT_EQ(320.0f / 270.0f, root->UnitsPerPixelAt(270));
    // 1 is raised to 2, and 320 / 2 gives 160.
    EXPECT_FLOAT_EQ(160.0f, root->UnitsPerPixelAt(1)) << "the height counts as 2";
    EXPECT_FLOAT_EQ(1.0f, root->UnitsPerPixelAt(800));
}

TEST_F(UIRootTests, TheScaleIsWrittenWhenItChangesAndABroadcastNeedsItsParameter)
{
    platform.screenWidth = 640;
    platform.screenHeight = 1136;
    UIRoot* root = NewComponent<UIRoot>("Root");
    // ApplyScale returns without writing until Awake has cached the transform.
    root->Awake();
    root->ApplyScale(false);
    const TrelmEngine::Vector3 scale = root->GetTransform()->GetLocalScale();
    EXPECT_FLOAT_EQ(2.0f / 1136.0f, scale.x);
    // Cleared after the first write, so that the flag can only show a second one; the screen is
    // unchanged, so none is expected.
    root->GetTransform()->SetHasChanged(false);
    root->ApplyScale(true);
    EXPECT_FALSE(root->GetTransform()->GetHasChanged()) << "compared before writing";

    UIRoot::BroadcastToRoots(OxbelTest::Text("OnRootMessage"), nullptr);
    // The null parameter leaves exactly one logged error.
    ASSERT_EQ(1u, Errors().size());
}
} // namespace UIRootTest
