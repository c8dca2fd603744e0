// Property references and bindings over real registered members (a kit widget's accessor, a test
// behaviour's fields and property): the conversions (halves to even, whole-text parses), the
// refusal logged, both directions, the start-only copy, getters that destroy, texts, equality and
// the one hash.
#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/NumberParse.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Kits/Oxbel/events/BindingTestScripts.h"
#include "Scripts/Kits/Oxbel/events/PropertyBinding.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestScripts.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestSupport.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <limits>
#include <string>

namespace PropertyBindingTest
{
using namespace Oxbel;
using OxbelTest::BindingProbe;
using OxbelTest::Text;
using OxbelTest::Utf8;
using Tarnix::Collector;

class PropertyBindingTests : public OxbelTest::WidgetFixture
{
protected:
    void TearDown() override
    {
        UIPanel::StaticClass()->EnsureInitialized();
        WidgetFixture::TearDown();
    }
    BindingProbe* Probe(const char* name) { return NewComponent<BindingProbe>(name); }
    PropertyBinding* Bind(TE::Component* from, const char* fromName, TE::Component* to, const char* toName,
                          BindingDirection direction = BindingDirection::SourceUpdatesTarget)
    {
        auto* binding = NewComponent<PropertyBinding>("binding");
        Collector::StoreReference(&binding->source, PropertyReference::New(from, Text(fromName)));
        Collector::StoreReference(&binding->target, PropertyReference::New(to, Text(toName)));
        binding->direction = int32_t(direction);
        return binding;
    }
};

TEST_F(PropertyBindingTests, ValuesAreConvertedBetweenNumbersAndText)
{
    BindingProbe* a = Probe("a");
    BindingProbe* b = Probe("b");
    // To text.
    a->number = 12;
    Bind(a, "number", b, "words")->UpdateTarget();
    EXPECT_EQ(Utf8(b->words), "12");
    // From text: the whole text or nothing.
    struct TextCase
    {
        const char* text;
        int32_t expected;
    } texts[] = {{"12", 12}, {" -7 ", -7}, {"12a", 99}, {"", 99}, {"1.5", 99}, {"99999999999", 99}};
    for (const TextCase& c : texts)
    {
        b->number = 99;
        Collector::StoreReference(&a->words, Text(c.text));
        Bind(a, "words", b, "number")->UpdateTarget();
        EXPECT_EQ(b->number, c.expected) << '"' << c.text << '"';
    }
    // Floats to integers, halves to the even neighbour; doubles narrowed, integers widened.
    for (auto [from, to] : {std::pair{2.5f, 2}, std::pair{3.5f, 4}, std::pair{-0.5f, 0}})
    {
        a->single = from;
        Bind(a, "single", b, "number")->UpdateTarget();
        EXPECT_EQ(b->number, to) << from;
    }
    a->wide = 0.1;
    Bind(a, "wide", b, "single")->UpdateTarget();
    EXPECT_EQ(b->single, 0.1f);
    a->number = 16777217;
    Bind(a, "number", b, "wide")->UpdateTarget();
    EXPECT_EQ(b->wide, 16777217.0);
    // A double no integer can hold writes nothing.
    b->number = 5;
    a->wide = 1e300;
    Bind(a, "wide", b, "number")->UpdateTarget();
    EXPECT_EQ(b->number, 5);
    // A boolean has no integer form: refused, with the error line.
    const size_t before = log->Count();
    a->flag = true;
    Bind(a, "flag", b, "number")->UpdateTarget();
    EXPECT_EQ(b->number, 5);
    ASSERT_EQ(log->Count(), before + 1);
    EXPECT_NE(log->Messages().back().find("System.Boolean"), std::string::npos);
    EXPECT_NE(log->Messages().back().find("System.Int32"), std::string::npos);
    // An accessor property of the test class and of a kit widget.
    a->number = 40;
    Bind(a, "number", b, "count")->UpdateTarget();
    EXPECT_EQ(b->GetCount(), 40);
    auto* widget = NewComponent<OxbelTest::QuadTestWidget>("widget");
    Bind(b, "count", widget, "width")->UpdateTarget();
    EXPECT_EQ(widget->width, 40);
    // A member that does not exist reads none and takes nothing.
    PropertyReference* missing = PropertyReference::New(a, Text("nothing"));
    EXPECT_EQ(missing->Get(), nullptr);
    EXPECT_FALSE(missing->Set(Tarnix::Box(int32_t(1))));
}

TEST_F(PropertyBindingTests, DirectionsAndConditions)
{
    BindingProbe* a = Probe("a");
    BindingProbe* b = Probe("b");
    // Both ways between unlike types: nothing moves.
    a->number = 3;
    Collector::StoreReference(&b->words, Text("x"));
    Bind(a, "number", b, "words", BindingDirection::BiDirectional)->UpdateTarget();
    EXPECT_EQ(Utf8(b->words), "x");
    // Both ways between like types: the changed side wins, the source when both changed.
    PropertyBinding* both = Bind(a, "number", b, "count", BindingDirection::BiDirectional);
    both->UpdateTarget();
    EXPECT_EQ(b->count, 3);
    b->count = 8;
    both->UpdateTarget();
    EXPECT_EQ(a->number, 8);
    a->number = 1;
    b->count = 2;
    both->UpdateTarget();
    EXPECT_EQ(b->count, 1);
    EXPECT_EQ(a->number, 1);
    // The target updating the source.
    b->count = 6;
    Bind(a, "number", b, "count", BindingDirection::TargetUpdatesSource)->UpdateTarget();
    EXPECT_EQ(a->number, 6);
    // At start only: one copy, then the binding is off.
    PropertyBinding* once = Bind(a, "number", b, "count");
    once->update = int32_t(BindingUpdate::OnStart);
    a->number = 11;
    once->Start();
    EXPECT_EQ(b->count, 11);
    EXPECT_FALSE(once->GetEnabled());
    a->number = 12;
    once->Update();
    EXPECT_EQ(b->count, 11);
}

TEST_F(PropertyBindingTests, AGetterThatDestroysTheWrittenSideOrTheBindingWritesNothing)
{
    // The source's getter destroys the target, with a text and with none to write.
    for (const char* words : {"y", static_cast<const char*>(nullptr)})
    {
        BindingProbe* a = Probe("a");
        BindingProbe* b = Probe("b");
        Collector::StoreReference(&a->words, words != nullptr ? Text(words) : nullptr);
        // A first copy looks both members up: the second finds them cached.
        PropertyBinding* binding = Bind(a, "doomed", b, "words");
        binding->UpdateTarget();
        Collector::StoreReference(&b->words, Text("x"));
        Collector::StoreReference(&a->victim, b->GetGameObject());
        const size_t before = log->Count();
        binding->UpdateTarget();
        EXPECT_FALSE(IsLive(b));
        EXPECT_EQ(Utf8(b->words), "x") << (words != nullptr ? words : "none");
        EXPECT_EQ(log->Count(), before) << (words != nullptr ? words : "none");
    }
    // The target's getter destroys the source, one way and both ways.
    for (BindingDirection direction : {BindingDirection::TargetUpdatesSource, BindingDirection::BiDirectional})
    {
        BindingProbe* a = Probe("a");
        BindingProbe* b = Probe("b");
        Collector::StoreReference(&a->words, Text("s"));
        Collector::StoreReference(&b->words, Text("s"));
        PropertyBinding* binding = Bind(a, "words", b, "doomed", direction);
        binding->UpdateTarget();
        Collector::StoreReference(&b->words, Text("t"));
        Collector::StoreReference(&b->victim, a->GetGameObject());
        const size_t before = log->Count();
        binding->UpdateTarget();
        EXPECT_FALSE(IsLive(a));
        EXPECT_EQ(Utf8(a->words), "s") << int32_t(direction);
        EXPECT_EQ(log->Count(), before) << int32_t(direction);
    }
    // The source's getter destroys the binding itself.
    BindingProbe* a = Probe("a");
    BindingProbe* b = Probe("b");
    Collector::StoreReference(&a->words, Text("y"));
    Collector::StoreReference(&b->words, Text("x"));
    PropertyBinding* binding = Bind(a, "doomed", b, "words");
    Collector::StoreReference(&a->victim, binding->GetGameObject());
    binding->UpdateTarget();
    EXPECT_FALSE(IsLive(binding));
    EXPECT_EQ(Utf8(b->words), "x");
}

TEST_F(PropertyBindingTests, TextsEqualityAndTheSharedHash)
{
    BindingProbe* a = Probe("a");
    PropertyReference* named = PropertyReference::New(a, Text("number"));
    EXPECT_EQ(Utf8(named->ToString()), "BindingProbe.number");
    EXPECT_EQ(Utf8(PropertyReference::New(a, nullptr)->ToString()), "BindingProbe.[property]");
    EXPECT_EQ(PropertyReference::New(nullptr, Text("number"))->ToString(), nullptr);
    PropertyReference* same = PropertyReference::New(a, Text("number"));
    PropertyReference* other = PropertyReference::New(a, Text("single"));
    EXPECT_TRUE(named->Equals(same));
    EXPECT_FALSE(named->Equals(other));
    EXPECT_FALSE(named->Equals(nullptr));
    EXPECT_TRUE(PropertyReference::New(a, Text(""))->Equals(nullptr));
    EXPECT_TRUE(PropertyReference::New(nullptr, Text("number"))->Equals(nullptr));
    EXPECT_EQ(named->GetHashCode(), other->GetHashCode());
    EXPECT_EQ(named->GetHashCode(), PropertyReference::New(nullptr, nullptr)->GetHashCode());
    // Assign keeps the old member's cache until it is reset.
    a->number = 1;
    a->single = 2.0f;
    named->Get();
    named->Assign(a, Text("single"));
    EXPECT_EQ(*static_cast<int32_t*>(Tarnix::Unbox(named->Get())), 1);
    named->ResetCache();
    EXPECT_EQ(*static_cast<float*>(Tarnix::Unbox(named->Get())), 2.0f);
}

TEST(NumberParseTests, WholeTextsOnly)
{
    struct Case
    {
        const char16_t* text;
        bool integer, single;
    } cases[] = {{u"12", true, true},   {u"+12", true, true}, {u" 12\t", true, true}, {u"12a", false, false}, {u"1.5", false, true},
                 {u"1e3", false, true}, {u"", false, false},  {u"-", false, false},     {u"++1", false, false}, {u"2147483648", false, true}};
    for (const Case& c : cases)
    {
        const std::u16string units(c.text);
        Tarnix::String* text = Tarnix::String::NewUtf16(units.data(), int32_t(units.size()));
        int32_t i = 0;
        float f = 0;
        EXPECT_EQ(Tarnix::ParseInt32(text, i), c.integer) << Tarnix::Utf8Of(text);
        EXPECT_EQ(Tarnix::ParseSingle(text, f), c.single) << Tarnix::Utf8Of(text);
    }
}
} // namespace PropertyBindingTest
