// The per-letter tween over a label's filled quads: start states at factor 0 and rest at 1, the
// letters' slices (sequential without overlap), shadow and outline copies moving with their
// character, the orders, reverse play's settings over the kept tables, and stored settings that
// are no schedule at all.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Kits/Oxbel/assets/UIFontAsset.h"
#include "Scripts/Kits/Oxbel/text/TextTestSupport.h"
#include "Scripts/Kits/Oxbel/text/UILabel.h"
#include "Scripts/Kits/Oxbel/tweens/TweenLetters.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestSupport.h"

#include <cmath>
#include <limits>
#include <vector>

namespace LetterTweenTest
{
using namespace Oxbel;
using Tarnix::Collector;
using Vertices = Tarnix::List<TE::Vector3>;
using Colours = Tarnix::List<TE::Color>;

class LetterTweenTests : public OxbelTest::WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        font = OxbelTest::NewGridFont("grid");
        OxbelTest::ResetLayout();
    }
    void TearDown() override
    {
        OxbelTest::ResetLayout();
        TE::Object::DestroyImmediate(font);
        UIPanel::StaticClass()->EnsureInitialized();
        WidgetFixture::TearDown();
    }
    // A tween of one second on a label of the effect, its forward settings: 10 up, twice the
    // size, transparent, in order without overlap.
    TweenLetters* NewTween(int32_t effect = int32_t(LabelEffect::None))
    {
        auto* label = NewComponent<UILabel>("letters");
        label->SetBitmapFont(font);
        label->effectStyle = effect;
        auto* tween = label->GetGameObject()->AddComponent<TweenLetters>();
        LetterAnimation* forward = LetterAnimation::New();
        forward->order = int32_t(LetterOrder::InOrder);
        forward->overlap = 0.0f;
        forward->position = TE::Vector3{0, 10, 0};
        forward->scale = TE::Vector3{2, 2, 2};
        forward->alpha = 0.0f;
        Collector::StoreReference(&tween->forwardAnimation, forward);
        Collector::StoreReference(&tween->reverseAnimation, LetterAnimation::New());
        tween->duration = 1.0f;
        tween->Awake();
        return tween;
    }
    // Quads of 2 x 2 around (10 i, 0) for each of the letters, every copy.
    void Fill(int32_t quads)
    {
        verts = Vertices::New();
        cols = Colours::New();
        for (int32_t i = 0; i < quads; ++i)
        {
            const float x = 10.0f * float(i);
            for (TE::Vector3 v : {TE::Vector3{x - 1, -1, 0}, TE::Vector3{x - 1, 1, 0}, TE::Vector3{x + 1, 1, 0}, TE::Vector3{x + 1, -1, 0}})
            {
                verts->Add(v);
                cols->Add(TE::Color{1, 1, 1, 1});
            }
        }
    }
    void Pass(TweenLetters* tween, float factor)
    {
        tween->factor = factor;
        tween->OnPostFill(tween->label, 0, verts, nullptr, cols);
    }
    // Quad q's top-right corner and its alpha.
    TE::Vector3 Corner(int32_t quad) { return (*verts)[quad * 4 + 2]; }
    float Alpha(int32_t quad) { return (*cols)[quad * 4].a; }

    UIFontAsset* font = nullptr;
    Vertices* verts = nullptr;
    Colours* cols = nullptr;
};

TEST_F(LetterTweenTests, LettersStartDisplacedAndSettleInTheirOwnSlices)
{
    TweenLetters* tween = NewTween();
    struct Case
    {
        float factor;
        float cornerY0, alpha0, cornerY1, alpha1;
    } cases[] = {
        {0.0f, 12, 0, 12, 0},  // both at the start: 10 up, 2 x 2 scaled to 4 x 4, transparent
        {0.25f, 6.5f, 0.5f, 12, 0}, // the first halfway, the second not begun
        {0.5f, 1, 1, 12, 0},   // the first at rest exactly as the second begins
        {1.0f, 1, 1, 1, 1},    // both at rest
    };
    for (const Case& c : cases)
    {
        Fill(2);
        Pass(tween, c.factor);
        EXPECT_NEAR(Corner(0).y, c.cornerY0, 1e-4f) << c.factor;
        EXPECT_NEAR(Alpha(0), c.alpha0, 1e-4f) << c.factor;
        EXPECT_NEAR(Corner(1).y, c.cornerY1, 1e-4f) << c.factor;
        EXPECT_NEAR(Alpha(1), c.alpha1, 1e-4f) << c.factor;
    }
    // Each quad scales about its own centre.
    Fill(2);
    Pass(tween, 0.0f);
    EXPECT_NEAR(Corner(1).x, 12.0f, 1e-4f);
}

TEST_F(LetterTweenTests, OutlineCopiesMoveWithTheirCharacter)
{
    TweenLetters* tween = NewTween(int32_t(LabelEffect::Outline));
    // Five copies of two characters: copy c of character i is quad c x 2 + i.
    Fill(10);
    Pass(tween, 0.5f);
    for (int32_t copy = 0; copy < 5; ++copy)
    {
        EXPECT_NEAR(Corner(copy * 2).y, 1.0f, 1e-4f) << copy;
        EXPECT_NEAR(Corner(copy * 2 + 1).y, 12.0f, 1e-4f) << copy;
    }
}

TEST_F(LetterTweenTests, OrdersReverseAndShuffleAndReversePlayKeepsTheTables)
{
    TweenLetters* tween = NewTween();
    tween->forwardAnimation->order = int32_t(LetterOrder::Reversed);
    Fill(2);
    Pass(tween, 0.5f);
    EXPECT_NEAR(Corner(1).y, 1.0f, 1e-4f);
    EXPECT_NEAR(Corner(0).y, 12.0f, 1e-4f);
    // Reverse play takes the other settings for the states, not for the order or the times.
    tween->reverseAnimation->order = int32_t(LetterOrder::InOrder);
    tween->reverseAnimation->position = TE::Vector3{0, -10, 0};
    tween->reverseAnimation->overlap = 0.0f;
    tween->Play(false);
    EXPECT_EQ(tween->currentAnimation, tween->reverseAnimation);
    Fill(2);
    Pass(tween, 0.5f);
    EXPECT_NEAR(Corner(1).y, 1.0f, 1e-4f);
    EXPECT_NEAR(Corner(0).y, -9.0f, 1e-4f);
    // Shuffled: a permutation, not the same one every rebuild.
    tween->Play(true);
    tween->forwardAnimation->order = int32_t(LetterOrder::Shuffled);
    std::vector<std::vector<int32_t>> orders;
    for (int32_t rebuild = 0; rebuild < 4; ++rebuild)
    {
        tween->lastVertexCount = -1;
        Fill(20);
        Pass(tween, 0.0f);
        ASSERT_NE(tween->letterOrder, nullptr);
        std::vector<int32_t> order(tween->letterOrder->Data(), tween->letterOrder->Data() + 20);
        std::vector<int32_t> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        for (int32_t i = 0; i < 20; ++i)
            EXPECT_EQ(sorted[size_t(i)], i);
        orders.push_back(order);
    }
    EXPECT_TRUE(orders[0] != orders[1] || orders[1] != orders[2] || orders[2] != orders[3]);
}

TEST_F(LetterTweenTests, EmptyLabelsAndSettingsThatAreNoScheduleDoNoHarm)
{
    TweenLetters* tween = NewTween();
    verts = Vertices::New();
    Pass(tween, 0.5f);
    Fill(0);
    verts->Add(TE::Vector3{0, 0, 0});
    Pass(tween, 0.5f);
    EXPECT_EQ(tween->letterOrder, nullptr);
    EXPECT_TRUE(tween->GetEnabled());
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float overlap;
        bool randomDurations;
        TE::Vector2 randomness;
    } cases[] = {{2.0f, false, {0.25f, 0.75f}}, {kNaN, false, {0.25f, 0.75f}}, {0.5f, true, {kNaN, kNaN}}, {1.0f, false, {0, 0}}};
    for (const Case& c : cases)
    {
        tween->forwardAnimation->overlap = c.overlap;
        tween->forwardAnimation->randomDurations = c.randomDurations;
        tween->forwardAnimation->randomness = c.randomness;
        for (float factor : {0.0f, 0.5f, 1.0f})
        {
            tween->lastVertexCount = -1;
            Fill(3);
            Pass(tween, factor);
            for (int32_t i = 0; i < verts->Count(); ++i)
                EXPECT_TRUE(std::isfinite((*verts)[i].x) && std::isfinite((*verts)[i].y)) << c.overlap << " at " << factor;
        }
    }
    // No settings at all: the tween stops.
    Collector::StoreReference(&tween->currentAnimation, static_cast<LetterAnimation*>(nullptr));
    Fill(2);
    Pass(tween, 0.5f);
    EXPECT_FALSE(tween->GetEnabled());
}
} // namespace LetterTweenTest
