// The text list: wrapped paragraphs in a bounded history shared by object name, the lines shown
// at a scroll position (the wheel, a drag, a bar), and stored histories of any size. The
// typewriter on the test clock: its rate, pauses, whole tags, fades, finish list and disabling.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Reflection.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Input/TimeManager.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/assets/UIFontAsset.h"
#include "Scripts/Kits/Oxbel/text/OxbelText.h"
#include "Scripts/Kits/Oxbel/text/TextTestSupport.h"
#include "Scripts/Kits/Oxbel/text/TypewriterEffect.h"
#include "Scripts/Kits/Oxbel/text/UILabel.h"
#include "Scripts/Kits/Oxbel/text/UITextList.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/EffectsTestScripts.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestSupport.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace TextEffectsTest
{
using namespace Oxbel;
using OxbelTest::EffectHearer;
using OxbelTest::Text;
using OxbelTest::Utf8;
using Tarnix::Collector;

class TextEffectsTests : public OxbelTest::WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        font = OxbelTest::NewGridFont("grid", 20);
        OxbelTest::ResetLayout();
    }
    void TearDown() override
    {
        EffectHearer::heard.clear();
        OxbelTest::ResetLayout();
        TE::Object::DestroyImmediate(font);
        UIPanel::StaticClass()->EnsureInitialized();
        WidgetFixture::TearDown();
    }
    // A text list on an object of the name, its label (font size 20) a child of it.
    UITextList* NewTextList(const char* name, int32_t style, bool withFont = true)
    {
        auto* list = NewComponent<UITextList>(name);
        TE::GameObject* child = NewWrapped("label");
        child->GetTransform()->SetParent(list->GetGameObject()->GetTransform(), false);
        auto* label = child->AddComponent<UILabel>();
        label->width = 400;
        label->height = 200;
        label->fontSize = 20;
        if (withFont)
            label->SetBitmapFont(font);
        list->style = style;
        list->Start();
        return list;
    }
    static std::string Lines(int32_t first, int32_t last)
    {
        std::string text;
        for (int32_t i = first; i <= last; ++i)
            text += (i > first ? "\n" : "") + std::string("line ") + std::to_string(i);
        return text;
    }
    static void AddLines(UITextList* list, int32_t count)
    {
        for (int32_t i = 1; i <= count; ++i)
            list->Add(Text(("line " + std::to_string(i)).c_str()));
    }

    // A typewriter on a label of the text, its finish list heard, started.
    TypewriterEffect* NewTypewriter(const char* shown, int32_t charsPerSecond, float fadeInTime = 0, float delayOnPeriod = 0)
    {
        auto* label = NewComponent<UILabel>("typed");
        label->width = 1000;
        label->height = 40;
        label->fontSize = 20;
        label->SetBitmapFont(font);
        label->SetText(Text(shown));
        auto* effect = label->GetGameObject()->AddComponent<TypewriterEffect>();
        effect->charsPerSecond = charsPerSecond;
        effect->fadeInTime = fadeInTime;
        effect->delayOnPeriod = delayOnPeriod;
        EffectHearer* hearer = EffectHearer::New();
        auto* callback = static_cast<EventDelegate::Callback*>(
            Tarnix::CreateDelegate(EventDelegate::Callback::StaticClass(), hearer, EffectHearer::StaticClass()->FindOwnMethod("Finished", 0)));
        EventDelegate::Add(effect->onFinished, callback);
        lastHearer = hearer;
        effect->ResetToBeginning();
        EffectHearer::heard.clear();
        return effect;
    }
    void Step(TypewriterEffect* effect, double seconds)
    {
        *platform.clock += seconds;
        time->Update();
        effect->Update();
    }
    // The time of each reveal step, frames of 10 ms, until the effect ends or the time is up.
    std::vector<double> RevealTimes(TypewriterEffect* effect, double seconds)
    {
        std::vector<double> times;
        int32_t offset = effect->currentOffset;
        for (double t = 0.01; t <= seconds + 1e-9 && effect->GetIsActive(); t += 0.01)
        {
            Step(effect, 0.01);
            for (; offset < effect->currentOffset; ++offset)
                times.push_back(t);
        }
        return times;
    }
    static std::string Shown(TypewriterEffect* effect) { return Utf8(effect->label->GetText()); }

    EffectHearer* lastHearer = nullptr;

    // The label's lines without the colour tags the wrap carries from line to line.
    static std::string ShownLines(UITextList* list) { return Utf8(OxbelText::StripSymbols(list->textLabel->GetText())); }

    UIFontAsset* font = nullptr;
};

TEST_F(TextEffectsTests, AChatShowsItsLastLinesAndScrollsByLines)
{
    UITextList* list = NewTextList("chat window", int32_t(TextListStyle::Chat));
    EXPECT_EQ(list->textLabel->GetPivot(), int32_t(UIWidget::Pivot::BottomLeft));
    EXPECT_EQ(list->textLabel->overflowMethod, int32_t(LabelOverflow::ClampContent));
    AddLines(list, 30);
    EXPECT_EQ(list->GetLineHeight(), 20.0f);
    EXPECT_EQ(list->GetScrollHeight(), 20);
    EXPECT_EQ(list->GetScrollValue(), 1.0f);
    EXPECT_EQ(ShownLines(list), Lines(21, 30));
    list->OnScroll(0.1f);
    EXPECT_FLOAT_EQ(list->GetScrollValue(), 0.9f);
    EXPECT_EQ(ShownLines(list), Lines(19, 28));
    // A drag of two lines up the other way; the value stays inside 0..1.
    list->OnDrag(TE::Vector2{0, 40});
    EXPECT_EQ(ShownLines(list), Lines(21, 30));
    list->OnScroll(-100);
    EXPECT_EQ(list->GetScrollValue(), 1.0f);
    // A long paragraph wraps at the label's width into lines of its own.
    list->Add(Text("aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll"));
    EXPECT_EQ(list->totalLines, 32);
    // A text list starts at its first lines.
    UITextList* log = NewTextList("log window", int32_t(TextListStyle::Text));
    AddLines(log, 12);
    EXPECT_EQ(ShownLines(log), Lines(1, 10));
    log->Clear();
    EXPECT_EQ(ShownLines(log), "");
}

TEST_F(TextEffectsTests, TheHistoryIsBoundedAndSharedByName)
{
    UITextList* list = NewTextList("history", int32_t(TextListStyle::Text));
    AddLines(list, 100);
    auto* first = ItemOf<UITextList::Paragraph>(list->GetParagraphs(), 0);
    list->Add(Text("line 101"));
    EXPECT_EQ(list->GetParagraphCount(), 100);
    // The oldest record is reused for the newest.
    EXPECT_EQ(ItemOf<UITextList::Paragraph>(list->GetParagraphs(), 99), first);
    EXPECT_EQ(Utf8(first->text), "line 101");
    // Another list on an object of the same name sees the same paragraphs at its next rebuild.
    UITextList* twin = NewTextList("history", int32_t(TextListStyle::Text));
    EXPECT_EQ(twin->GetParagraphs(), list->GetParagraphs());
    twin->Update();
    EXPECT_EQ(ShownLines(twin), Lines(2, 11));
    // Stored limits below one keep one paragraph; a huge one costs only what is added.
    struct Case
    {
        int32_t history;
        int32_t kept;
    } cases[] = {{-5, 1}, {0, 1}, {1, 1}, {1000000, 5}};
    int32_t made = 0;
    for (const Case& c : cases)
    {
        UITextList* bounded = NewTextList(("bounded " + std::to_string(made++)).c_str(), int32_t(TextListStyle::Chat));
        bounded->paragraphHistory = c.history;
        AddLines(bounded, 5);
        EXPECT_EQ(bounded->GetParagraphCount(), c.kept) << c.history;
        EXPECT_EQ(ShownLines(bounded), Lines(6 - c.kept, 5)) << c.history;
    }
}

TEST_F(TextEffectsTests, ALabelWithoutAFontStoresButShowsNothing)
{
    UITextList* list = NewTextList("no font", int32_t(TextListStyle::Chat), false);
    list->textLabel->SetText(Text("before"));
    AddLines(list, 3);
    EXPECT_EQ(list->GetParagraphCount(), 3);
    EXPECT_FALSE(list->GetIsValid());
    EXPECT_EQ(list->GetScrollHeight(), 0);
    EXPECT_EQ(ShownLines(list), "before");
    // Without any label: 20 a line, and nothing raised.
    auto* bare = NewComponent<UITextList>("bare");
    bare->Start();
    bare->Add(Text("x"));
    bare->OnScroll(1);
    EXPECT_EQ(bare->GetLineHeight(), 20.0f);
}
TEST_F(TextEffectsTests, TheTypewriterRevealsAtItsRateAndFinishesOnce)
{
    TypewriterEffect* effect = NewTypewriter("ABCDEFGHIJ", 20);
    EXPECT_EQ(Shown(effect), "A");
    const std::vector<double> times = RevealTimes(effect, 1.0);
    ASSERT_EQ(times.size(), 9u);
    EXPECT_NEAR(times.back(), 0.45, 0.011);
    EXPECT_FALSE(effect->GetIsActive());
    EXPECT_EQ(Shown(effect), "ABCDEFGHIJ");
    EXPECT_EQ(EffectHearer::heard, std::vector<std::string>{"finished"});
    // Finishing again (or disabling) once done runs nothing.
    effect->Finish();
    EXPECT_EQ(EffectHearer::heard.size(), 1u);
}

TEST_F(TextEffectsTests, TheTypewriterPausesAfterASentenceButNotInsideANumber)
{
    TypewriterEffect* effect = NewTypewriter("A. B3.5C", 20, 0, 0.5f);
    const std::vector<double> times = RevealTimes(effect, 2.0);
    // Offsets 2 to 8 after the first: ".", " " 0.55 s later, then 0.05 s apart through "3.5".
    ASSERT_EQ(times.size(), 7u);
    EXPECT_NEAR(times[1] - times[0], 0.55, 0.011);
    for (size_t i = 2; i < times.size(); ++i)
        EXPECT_NEAR(times[i] - times[i - 1], 0.05, 0.011) << i;
}

TEST_F(TextEffectsTests, TheTypewriterRevealsATagWithTheCharacterAfterIt)
{
    TypewriterEffect* effect = NewTypewriter("[ff0000]Hi", 20);
    EXPECT_EQ(Shown(effect), "[ff0000]H");
    // A rate below 1 counts as 1 and is stored so.
    TypewriterEffect* slow = NewTypewriter("ab", 0);
    EXPECT_EQ(slow->charsPerSecond, 1);
    TypewriterEffect* negative = NewTypewriter("ab", -3);
    EXPECT_EQ(negative->charsPerSecond, 1);
    Step(negative, 0.5);
    EXPECT_EQ(Shown(negative), "a");
    Step(negative, 0.6);
    EXPECT_EQ(Shown(negative), "ab");
}

TEST_F(TextEffectsTests, FadingCharactersStepThroughAlphaCodesAndDelayTheFinish)
{
    TypewriterEffect* effect = NewTypewriter("A", 20, 0.5f);
    std::vector<std::string> codes;
    for (int32_t frame = 0; frame < 60 && effect->GetIsActive(); ++frame)
    {
        Step(effect, 0.01);
        const std::string shown = Shown(effect);
        if (shown.size() == 5 && shown[0] == '[')
            codes.push_back(shown.substr(1, 2));
    }
    EXPECT_FALSE(effect->GetIsActive());
    EXPECT_EQ(Shown(effect), "A");
    ASSERT_GE(codes.size(), 45u);
    EXPECT_LT(codes.front(), "20");
    EXPECT_GE(codes.back(), "F5");
    EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
    EXPECT_EQ(EffectHearer::heard.size(), 1u);
    // Kept dimensions: the rest follows the hide marker.
    TypewriterEffect* kept = NewTypewriter("AB", 20);
    kept->keepFullDimensions = true;
    kept->ResetToBeginning();
    EXPECT_EQ(Shown(kept), "A[00]B");
}

TEST_F(TextEffectsTests, DisablingMidwayShowsEverythingAndFinishes)
{
    TypewriterEffect* effect = NewTypewriter("HELLO WORLD", 10);
    Step(effect, 0.25);
    EXPECT_EQ(Shown(effect), "HEL");
    effect->OnDisable();
    EXPECT_EQ(Shown(effect), "HELLO WORLD");
    EXPECT_EQ(EffectHearer::heard, std::vector<std::string>{"finished"});
    // A finish list that destroys the effect's object ends the frame there.
    TypewriterEffect* doomed = NewTypewriter("ab", 20);
    Collector::StoreReference(&lastHearer->destroyAfter, Text("finished"));
    Collector::StoreReference(&lastHearer->victim, doomed->GetGameObject());
    Step(doomed, 0.2);
    EXPECT_FALSE(IsLive(doomed));
    // Stored times that are no number wait nothing: the effect still ends.
    struct Case
    {
        float fade, period;
    } cases[] = {{std::numeric_limits<float>::quiet_NaN(), 0}, {-2, std::numeric_limits<float>::quiet_NaN()}, {0, -1}};
    for (const Case& c : cases)
    {
        EffectHearer::heard.clear();
        TypewriterEffect* odd = NewTypewriter("a. b", 20, c.fade, c.period);
        RevealTimes(odd, 1.0);
        EXPECT_FALSE(odd->GetIsActive());
        EXPECT_EQ(Shown(odd), "a. b");
        EXPECT_EQ(EffectHearer::heard.size(), 1u);
    }
}
} // namespace TextEffectsTest
