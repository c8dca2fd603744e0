// Key bindings through the event camera's key hooks: press and click, a release without its
// press, selection by key, modifiers (None refusing a held shift, Any ignoring it), the texts
// both ways, and a binding destroyed by its own press.
#include "Platform/Tarnix/String.h"
#include "Scripts/Kits/Oxbel/events/EventTestScripts.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/interaction/UIKeyBinding.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestSupport.h"

#include <string>
#include <vector>

namespace KeyBindingTest
{
using namespace Oxbel;
using OxbelTest::Text;
using OxbelTest::Utf8;
using Strings = std::vector<std::string>;

constexpr int32_t kA = 97;

class KeyBindingTests : public OxbelTest::WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        ResetUICameraState();
        OxbelTest::Input() = {};
        OxbelTest::InstallInputHooks();
        OxbelTest::Heard().clear();
        OxbelTest::Reactions().clear();
    }
    void TearDown() override
    {
        OxbelTest::Reactions().clear();
        ResetUICameraState();
        WidgetFixture::TearDown();
    }
    UIKeyBinding* Binding(UIKeyBinding::Modifier modifier, UIKeyBinding::Action action = UIKeyBinding::Action::PressAndClick)
    {
        auto* binding = NewComponent<UIKeyBinding>("bound");
        binding->GetGameObject()->AddComponent<OxbelTest::EventRecorder>();
        binding->keyCode = kA;
        binding->modifier = int32_t(modifier);
        binding->action = int32_t(action);
        return binding;
    }
    static void Frame(UIKeyBinding* binding, std::vector<int32_t> down, std::vector<int32_t> up, std::vector<int32_t> held = {})
    {
        OxbelTest::Input().down = std::move(down);
        OxbelTest::Input().up = std::move(up);
        OxbelTest::Input().held = std::move(held);
        binding->Update();
    }
};

TEST_F(KeyBindingTests, AKeyPressesAndClicksOnlyAfterItsOwnPress)
{
    UIKeyBinding* binding = Binding(UIKeyBinding::Modifier::Any);
    Frame(binding, {}, {kA});
    EXPECT_TRUE(OxbelTest::Heard().empty()) << "a release without the press seen";
    Frame(binding, {kA}, {}, {304});
    Frame(binding, {}, {kA});
    EXPECT_EQ((Strings{"bound OnPress true", "bound OnPress false", "bound OnClick"}), OxbelTest::Heard());
    EXPECT_EQ(kA, UICamera::GetCurrentKey());
    EXPECT_TRUE(UIKeyBinding::IsBound(kA));
    binding->SetEnabled(false);
    EXPECT_FALSE(UIKeyBinding::IsBound(kA));
}

TEST_F(KeyBindingTests, ModifiersGateTheKey)
{
    struct Case
    {
        UIKeyBinding::Modifier modifier;
        std::vector<int32_t> held;
        bool acts;
    };
    using M = UIKeyBinding::Modifier;
    for (const Case& c : {Case{M::None, {304}, false}, Case{M::None, {}, true}, Case{M::Any, {303, 306}, true}, Case{M::Shift, {303}, true},
                          Case{M::Shift, {306}, false}, Case{M::Control, {305}, true}, Case{M::Alt, {308}, true}, Case{M::Alt, {}, false}})
    {
        OxbelTest::Heard().clear();
        UIKeyBinding* binding = Binding(c.modifier);
        Frame(binding, {kA}, {}, c.held);
        EXPECT_EQ(c.acts, !OxbelTest::Heard().empty()) << "modifier " << int(c.modifier);
        TE::Object::DestroyImmediate(binding->GetGameObject());
    }
    OxbelTest::Input().held = {307, 304};
    EXPECT_EQ(M::Alt, UIKeyBinding::GetActiveModifier());
    OxbelTest::Input().held = {};
    EXPECT_EQ(M::None, UIKeyBinding::GetActiveModifier());
}

TEST_F(KeyBindingTests, ASelectBindingHoversItsObjectOnRelease)
{
    UIKeyBinding* binding = Binding(UIKeyBinding::Modifier::Any, UIKeyBinding::Action::Select);
    Frame(binding, {kA}, {});
    EXPECT_NE(binding->GetGameObject(), UICamera::GetHoveredObject());
    Frame(binding, {}, {kA});
    EXPECT_EQ(binding->GetGameObject(), UICamera::GetHoveredObject());
    EXPECT_EQ(Strings{"bound OnHover true"}, OxbelTest::Heard());
}

TEST_F(KeyBindingTests, ABindingDestroyedByItsPressStops)
{
    UIKeyBinding* binding = Binding(UIKeyBinding::Modifier::Any, UIKeyBinding::Action::Both);
    TE::GameObject* go = binding->GetGameObject();
    OxbelTest::Reactions()["bound OnPress"] = [go] { TE::Object::DestroyImmediate(go); };
    Frame(binding, {kA}, {kA});
    EXPECT_EQ(Strings{"bound OnPress true"}, OxbelTest::Heard());
    EXPECT_TRUE(Exceptions().empty());
}

TEST_F(KeyBindingTests, TextsParseAndPrintModifierAndCaption)
{
    const int32_t keyA = OxbelTools::KeyCodeFromCaption(Text("A"));
    struct Case
    {
        const char* text;
        bool parses;
        int32_t key;
        UIKeyBinding::Modifier modifier;
    };
    using M = UIKeyBinding::Modifier;
    for (const Case& c : {Case{"Shift+A", true, keyA, M::Shift}, Case{"Foo+A", false, keyA, M::None}, Case{"A+", true, OxbelTools::KeyCodeFromCaption(Text("A+")), M::None},
                          Case{"+", true, OxbelTools::KeyCodeFromCaption(Text("+")), M::None}, Case{"", true, 0, M::None}, Case{"A", true, keyA, M::None}})
    {
        int32_t key = -1;
        M modifier = M::Any;
        EXPECT_EQ(c.parses, UIKeyBinding::GetKeyCode(Text(c.text), key, modifier)) << c.text;
        EXPECT_EQ(c.key, key) << c.text;
        EXPECT_EQ(c.modifier, modifier) << c.text;
    }
    UIKeyBinding* binding = Binding(M::Any);
    binding->keyCode = keyA;
    EXPECT_EQ("A", Utf8(binding->GetCaptionText()));
    EXPECT_EQ("Any+A", Utf8(binding->ToString()));
    binding->modifier = int32_t(M::Control);
    EXPECT_EQ("Control+A", Utf8(binding->GetCaptionText()));
    EXPECT_EQ("A", Utf8(UIKeyBinding::GetString(keyA, M::None)));
}
} // namespace KeyBindingTest
