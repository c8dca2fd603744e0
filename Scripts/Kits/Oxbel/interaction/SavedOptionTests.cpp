// Saved options over preferences kept in memory: a toggle's state and a progress bar's value
// restored on enabling and stored on each change, the key shared by objects of one name, a group
// of child toggles by the checked one's name, and an object with both a popup list and a toggle,
// which after disabling stores nothing (it unsubscribes where it subscribed).
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Interfaces/PlatformHooks.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "Scripts/Kits/Oxbel/core/EventDelegate.h"
#include "Scripts/Kits/Oxbel/interaction/UIPopupList.h"
#include "Scripts/Kits/Oxbel/interaction/UIProgressBar.h"
#include "Scripts/Kits/Oxbel/interaction/UISavedOption.h"
#include "Scripts/Kits/Oxbel/interaction/UIToggle.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestSupport.h"

#include <map>
#include <string>

namespace SavedOptionTest
{
using namespace Oxbel;
using Tarnix::Collector;

// One map for each kind of preference, standing in for the platform's store. They sit at namespace
// scope so that the hook lambdas, which capture nothing, can reach them.
std::map<std::string, std::string> s_Texts;
std::map<std::string, int32_t> s_Ints;
std::map<std::string, float> s_Floats;
// Counts each store call, even one that repeats the value already held, so a test can tell no
// write from an equal one.
int s_Writes = 0;

// The text comes as a pointer and a size, so it is copied by its size and needs no terminator.
std::string Key(PlatformText text)
{
    return std::string(text.data, text.size);
}

// Swaps the preference calls for ones kept in memory, so a test can put in an entry before an
// option reads it and look at what the option stored.
class SavedOptionTests : public OxbelTest::WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        s_Texts.clear();
        s_Ints.clear();
        s_Floats.clear();
        s_Writes = 0;
        // The hooks are copied whole and only the preference calls replaced, so the other hooks go
        // on working as the base fixture left them.
        m_Saved = GetPlatformHooks();
        PlatformHooks hooks = m_Saved;
        PlatformPreferenceCalls& calls = hooks.preferences;
        calls.setString = [](PlatformText key, PlatformText value) {
            s_Texts[Key(key)] = Key(value);
            ++s_Writes;
            return true;
        };
        // A missing key returns false without calling the receiver, so an absent text stays
        // distinct from an empty one. The text handed over points into the map's own string.
        calls.getString = [](PlatformText key, PlatformTextReceiver receive, void* context) {
            auto found = s_Texts.find(Key(key));
            if (found == s_Texts.end())
                return false;
            receive(context, PlatformText{found->second.data(), found->second.size()});
            return true;
        };
        calls.setInt = [](PlatformText key, int32_t value) {
            s_Ints[Key(key)] = value;
            ++s_Writes;
            return true;
        };
        // A missing number is not reported as such: the caller gets its own fallback back.
        calls.getInt = [](PlatformText key, int32_t fallback) {
            auto found = s_Ints.find(Key(key));
            return found != s_Ints.end() ? found->second : fallback;
        };
        calls.setFloat = [](PlatformText key, float value) {
            s_Floats[Key(key)] = value;
            ++s_Writes;
            return true;
        };
        calls.getFloat = [](PlatformText key, float fallback) {
            auto found = s_Floats.find(Key(key));
            return found != s_Floats.end() ? found->second : fallback;
        };
        // A key counts as present when any of the three maps holds it, whatever the kind.
        calls.hasKey = [](PlatformText key) { return s_Texts.count(Key(key)) + s_Ints.count(Key(key)) + s_Floats.count(Key(key)) != 0; };
        SetPlatformHooks(hooks);
    }
    void TearDown() override
    {
        // The base fixture goes first, while the memory hooks are still installed, so a store made
        // during its teardown lands in the maps and not in the real preferences.
        WidgetFixture::TearDown();
        SetPlatformHooks(m_Saved);
    }
    UIToggle* NewToggle(TE::GameObject* object, int32_t group)
    {
        object->AddComponent<TE::BoxCollider2D>();
        auto* toggle = object->AddComponent<UIToggle>();
        toggle->group = group;
        toggle->Start();
        return toggle;
    }
    static std::string Prefixed(const char* name) { return std::string(UISavedOption::kKeyPrefix) + name; }

    PlatformHooks m_Saved;
};

TEST_F(SavedOptionTests, AToggleIsRestoredOnEnablingAndStoredOnEachChange)
{
    TE::GameObject* object = NewWrapped("sound");
    UIToggle* toggle = NewToggle(object, 0);
    // The entry is put in before the option is added, because adding the component enables it and
    // enabling reads the store.
    s_Ints[Prefixed("sound")] = 1;
    auto* option = object->AddComponent<UISavedOption>();
    EXPECT_EQ(Prefixed("sound"), Tarnix::Utf8Of(option->GetPrefKey())) << "the object's name after the prefix";
    EXPECT_TRUE(toggle->GetValue()) << "restored";
    toggle->SetValue(false);
    EXPECT_EQ(0, s_Ints[Prefixed("sound")]);
    option->SetEnabled(false);
    toggle->SetValue(true);
    // The toggle is now on while the entry still says 0, which shows that the option stopped
    // listening.
    EXPECT_EQ(0, s_Ints[Prefixed("sound")]) << "disabled, it stores nothing";

    // Two objects of one name share the entry; a key of its own wins.
    TE::GameObject* twin = NewWrapped("sound");
    UIToggle* other = NewToggle(twin, 0);
    // The twin reads the 0 left by the first object, since both names give the same key.
    twin->AddComponent<UISavedOption>();
    EXPECT_FALSE(other->GetValue());
    auto* keyed = NewWrapped("keyed")->AddComponent<UISavedOption>();
    // The key is set after the component was enabled and still takes effect, as GetPrefKey works
    // it out when asked. It is used as given, without the prefix.
    Collector::StoreReference(&keyed->storageKey, Tarnix::String::New("volume"));
    EXPECT_EQ("volume", Tarnix::Utf8Of(keyed->GetPrefKey()));
}

TEST_F(SavedOptionTests, AProgressBarIsRestoredWithItsNotification)
{
    TE::GameObject* object = NewWrapped("music");
    auto* bar = object->AddComponent<UIProgressBar>();
    bar->Start();
    // The bar starts at 0.25 and the store holds 0.75, so the value read after adding the option
    // can only have come from the store.
    bar->Set(0.25f, false);
    s_Floats[Prefixed("music")] = 0.75f;
    object->AddComponent<UISavedOption>();
    EXPECT_EQ(0.75f, bar->GetValue());
    bar->SetValue(0.5f);
    EXPECT_EQ(0.5f, s_Floats[Prefixed("music")]);
    // Nothing stored: it keeps its own value.
    TE::GameObject* fresh = NewWrapped("fresh");
    auto* kept = fresh->AddComponent<UIProgressBar>();
    kept->Start();
    // 0.4 is set without notification and the store has no entry for this name, so the option must
    // leave the value alone.
    kept->Set(0.4f, false);
    fresh->AddComponent<UISavedOption>();
    EXPECT_EQ(0.4f, kept->GetValue());
}

TEST_F(SavedOptionTests, AGroupOfChildTogglesKeepsTheCheckedOnesName)
{
    TE::GameObject* group = NewWrapped("difficulty");
    UIToggle* toggles[3] = {};
    const char* names[3] = {"easy", "normal", "hard"};
    for (int i = 0; i < 3; ++i)
    {
        TE::GameObject* child = NewWrapped(names[i]);
        // The toggles sit on children and the group object has none of its own, which makes the
        // option keep a name and not a state.
        child->GetTransform()->SetParent(group->GetTransform());
        toggles[i] = NewToggle(child, 0);
    }
    // Checked before the option exists, so the test sees enabling clear it: with no stored name,
    // no child matches.
    toggles[2]->SetValue(true);
    auto* option = group->AddComponent<UISavedOption>();
    EXPECT_FALSE(toggles[2]->GetValue()) << "nothing stored leaves every named toggle unchecked";
    toggles[1]->SetValue(true);
    option->SetEnabled(false);
    EXPECT_EQ("normal", s_Texts[Prefixed("difficulty")]);
    // The state is changed while the option is off, so the entry keeps "normal" and the next
    // enabling has something to restore.
    toggles[1]->SetValue(false);
    toggles[0]->GetGameObject()->SetActive(false);
    option->SetEnabled(true);
    EXPECT_TRUE(toggles[1]->GetValue()) << "restored by name";
    EXPECT_FALSE(toggles[0]->GetValue()) << "inactive children too";
    for (UIToggle* toggle : toggles)
        toggle->SetValue(false);
    // Counted after the toggles are cleared, so only a store made by disabling itself would show.
    const int writes = s_Writes;
    option->SetEnabled(false);
    EXPECT_EQ(writes, s_Writes) << "none checked stores nothing";
}

TEST_F(SavedOptionTests, WithAPopupListAndAToggleDisablingStopsTheStores)
{
    TE::GameObject* object = NewWrapped("both");
    auto* popup = object->AddComponent<UIPopupList>();
    popup->persistentSelection = true;
    popup->AppendItem(Tarnix::String::New("Red"));
    popup->AppendItem(Tarnix::String::New("Blue"));
    UIToggle* toggle = NewToggle(object, 0);
    // An entry that is present but empty, as opposed to a missing one. The list's value is noted
    // first so that it can be compared after the option is enabled.
    s_Texts[Prefixed("both")] = "";
    const std::string before = Tarnix::Utf8Of(popup->GetValue());
    auto* option = object->AddComponent<UISavedOption>();
    EXPECT_EQ(before, Tarnix::Utf8Of(popup->GetValue())) << "an empty stored text keeps the list's value";
    EXPECT_EQ(0, s_Writes) << "and notifies nothing that would store it";
    popup->SetValue(Tarnix::String::New("Blue"));
    EXPECT_EQ("Blue", s_Texts[Prefixed("both")]) << "it serves the popup list";
    toggle->SetValue(true);
    EXPECT_EQ(0u, s_Ints.count(Prefixed("both"))) << "not the toggle";
    option->SetEnabled(false);
    // Counted after disabling, so the check covers only what the popup change itself would store.
    const int writes = s_Writes;
    popup->SetValue(Tarnix::String::New("Red"));
    EXPECT_EQ(writes, s_Writes) << "disabled, a popup change stores nothing";
    EXPECT_EQ("Blue", s_Texts[Prefixed("both")]);
    // The list holds Red and the entry Blue at this point, so reading Blue proves that enabling
    // went back to the store.
    option->SetEnabled(true);
    EXPECT_EQ("Blue", Tarnix::Utf8Of(popup->GetValue())) << "enabled again, restored";
}
} // namespace SavedOptionTest
