// The text input: the value cut to its limit, masking, the tail that fits the field, the hint,
// the caret beside the shown text, typed characters applied in order, the on-screen keyboard
// copied while open and once more as it closes, fields destroyed by their own callbacks, and a
// masked field's value kept out of the log.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Input/InputManager.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/text/TextFontsTestSupport.h"
#include "Scripts/Kits/Pennaro/text/pnroFontData.h"
#include "Scripts/Kits/Pennaro/text/pnroTextMesh.h"
#include "Scripts/Kits/Pennaro/ui/ControlTestSupport.h"
#include "Scripts/Kits/Pennaro/ui/MaskedLogScope.h"
#include "Scripts/Kits/Pennaro/ui/TextInputTestSupport.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIManager.h"
#include "Scripts/Kits/Pennaro/ui/pnroUITextInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace PennaroTextInputTest
{
using namespace Pennaro;
using namespace PennaroTest;
using PennaroTextTest::GlyphOf;
using PennaroTextTest::StepOf;
using Tarnix::Collector;
using Strings = std::vector<std::string>;

// One of the two identifiers in kEditorPlatforms. With it set a field takes typed characters;
// without it the host answers as a phone and the on-screen keyboard edits the value.
constexpr int32_t kEditorPlatform = 7;
// What one edit leaves in the record, in order: the TextChanged listener first, then the named
// message. Tests compare the whole list, so a second report of the same edit or a swapped order
// fails them.
const Strings kReported{"changed field", "receiver OnUIItemSignal field"};

// An edit typed or from the on-screen keyboard, reported to a listener or through the message.
struct ReportPath
{
    const char* name;
    // True leaves the platform to the host, where the on-screen keyboard opens; false sets a
    // desktop editor.
    bool phone;
    // True makes the receiver of the named message misbehave, false the TextChanged listener,
    // which runs before it.
    bool inMessage;
};
constexpr ReportPath kReportPaths[] = {{"typed, listener", false, false}, {"typed, message", false, true}, {"keyboard, listener", true, false},
                                       {"keyboard, message", true, true}};

// NewField points field and focusItem at the newest field and does not destroy earlier ones. A
// test that types into several fields in turn must therefore end the focus of one before it goes
// on to the next.
class pnroUITextInputTests : public ControlFixture
{
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        // The font has to exist before the first field, because NewLabel hands it to both labels.
        font = NewWrapped("font")->AddComponent<pnroFontData>();
        font->lineStep = 3.0f;
        font->fontVersion = 1;
        font->texelScale = {1.0f, 1.0f};
        Collector::StoreReference(&font->fontMaterial, NewMaterial("font"));
        PennaroTextTest::GiveGlyphMap(font, PennaroTextTest::kMapCodes);
        Manager();
    }
    void TearDown() override
    {
        // The platform is a static, so a value left here would decide the input path of the next
        // test too.
        pnroUITextInput::platformForTests = -1;
        ControlFixture::TearDown();
    }

    pnroTextMesh* NewLabel(const char* name)
    {
        TE::GameObject* object = NewWrapped(name);
        object->AddComponent<TE::MeshFilter>();
        object->AddComponent<TE::MeshRenderer>();
        auto* label = object->AddComponent<pnroTextMesh>();
        label->set_fontAsset(font);
        // Above the 30 characters a field keeps by default, so the label's own limit does not cut
        // what these tests show.
        label->set_characterLimit(64);
        return label;
    }
    // A field with all its parts, configured before it wakes, then started. TextChanged
    // recorded as "changed field", the named message received by "receiver".
    pnroUITextInput* NewField(const std::function<void(pnroUITextInput*)>& configure = {})
    {
        TE::GameObject* object = NewWrapped("field");
        // Inactive while it is put together, so the field does not wake before its parts, its
        // listener and the caller's settings are in place.
        object->SetActive(false);
        field = object->AddComponent<pnroUITextInput>();
        focusItem = NewWrapped("focus")->AddComponent<pnroUIItem>();
        Collector::StoreReference(&field->focusItem, focusItem);
        Collector::StoreReference(&field->valueLabel, NewLabel("value"));
        Collector::StoreReference(&field->hintLabel, NewLabel("hint"));
        Collector::StoreReference(&field->idleVisual, NewWrapped("idle"));
        Collector::StoreReference(&field->focusVisual, NewWrapped("focused"));
        Collector::StoreReference(&field->caret, NewWrapped("caret"));
        Collector::StoreReference(&field->hintText, Text("Bab"));
        Collector::StoreReference(&field->changedMessage, Text("OnUIItemSignal"));
        // The named message goes to the focus item's notify target, which is why the receiver is
        // stored there and not on the field.
        Collector::StoreReference(&focusItem->notifyTarget, Receiver("receiver")->GetGameObject());
        field->fieldWidth = 100.0f;
        field->add_TextChanged(ListenToControl<pnroUITextInputSignal>("changed"));
        // Runs last before waking, so a test can replace any part or setting given above.
        if (configure)
            configure(field);
        // Waking comes first, then a frame so that Start has run. Take then empties the record, so
        // a test sees only what it causes itself.
        object->SetActive(true);
        Step();
        Take();
        return field;
    }
    // A field on a desktop editor: typed characters, no on-screen keyboard.
    pnroUITextInput* NewTypingField(const std::function<void(pnroUITextInput*)>& configure = {})
    {
        pnroUITextInput::platformForTests = kEditorPlatform;
        return NewField(configure);
    }
    // One frame in which these characters (UTF-8) were typed.
    void Type(const std::string& typed)
    {
        // The characters are queued before the frame runs and belong to that frame alone; several
        // in one string reach the field in a single step.
        input->AppendInputString(typed);
        Step();
    }
    std::string Shown() { return Utf8(field->valueLabel->get_content()); }
    std::string Value() { return Utf8(field->get_Text()); }
    static bool Shows(TE::GameObject* object) { return object->GetActiveSelf(); }
    // Sums the step of each glyph in the label's own units. It goes byte by byte, so it holds only
    // for ASCII text.
    static float Width(const std::string& s)
    {
        float width = 0.0f;
        for (char c : s)
            width += StepOf(GlyphOf(c));
        return width;
    }
    // Whether a log text captured since the mark contains the part.
    bool Logged(const std::string& part)
    {
        const std::vector<std::string>& messages = log->Messages();
        // The mark is held to the current size so that the start of the search cannot pass the end
        // of the list. A test that sets no mark searches from the first message.
        return std::any_of(messages.begin() + static_cast<std::ptrdiff_t>(std::min(logMark, messages.size())), messages.end(),
                           [&](const std::string& m) { return m.find(part) != std::string::npos; });
    }
    void MarkLog() { logMark = log->Count(); }

    // Plays the part of the platform's keyboard: a test writes text as the user would and reads
    // back how the field opened it.
    TestKeyboardCalls keyboard;
    pnroFontData* font = nullptr;
    pnroUITextInput* field = nullptr;
    pnroUIItem* focusItem = nullptr;
    size_t logMark = 0;
};

TEST_F(pnroUITextInputTests, TheValueKeepsAtMostMaxCharsAndSettingItReportsNothing)
{
    NewTypingField();
    // maxChars is left alone here, so the 30 expected below is the field's default limit.
    field->set_Text(Text(std::string(40, 'a')));
    EXPECT_EQ(std::string(30, 'a'), Value());
    EXPECT_TRUE(Take().empty()) << "setting fires no TextChanged";

    field->maxChars = 3;
    // The limit counts a, b and the pair as three characters, though they take four UTF-16 units,
    // and drops the c. The literal is split because c is a hex digit and would otherwise be read
    // as part of the \x80 escape.
    field->set_Text(Text("ab\xF0\x9F\x98\x80" "c"));
    EXPECT_EQ("ab\xF0\x9F\x98\x80", Value()) << "a surrogate pair is one character and is not split";
    field->maxChars = 2;
    // Exactly at the limit: two characters in three UTF-16 units. A cut that counted units would
    // split the pair.
    field->set_Text(Text("a\xF0\x9F\x98\x80"));
    EXPECT_EQ("a\xF0\x9F\x98\x80", Value());
    field->set_Text(nullptr);
    EXPECT_EQ("", Value()) << "none is the empty value";
}

TEST_F(pnroUITextInputTests, AMaskedFieldShowsOneMaskCharacterPerCharacter)
{
    struct Case
    {
        const char* maskGlyph;
        const char* value;
        const char* shown;
    };
    // Only the first character of maskGlyph is used, so "#x" masks with '#'. An empty one falls
    // back to kDefaultMaskChar. In the last case a, the pair and b make three mask characters, not
    // four.
    for (const Case& c : {Case{"#x", "abc", "###"}, Case{"", "abc", "***"}, Case{"#", "a\xF0\x9F\x98\x80" "b", "###"}})
    {
        NewTypingField([&](pnroUITextInput* f) {
            f->masked = true;
            Collector::StoreReference(&f->maskGlyph, Text(c.maskGlyph));
        });
        field->set_Text(Text(c.value));
        EXPECT_EQ(c.shown, Shown()) << c.maskGlyph << " " << c.value;
        EXPECT_EQ(c.value, Value()) << "the value itself is kept";
    }
}

TEST_F(pnroUITextInputTests, AValueWiderThanTheFieldShowsItsTail)
{
    NewTypingField([](pnroUITextInput* f) { f->fieldWidth = 5.0f; });
    // These two checks pin the font's steps to the case below: with three characters left the text
    // is still too wide for 5, with two it fits. If the steps change, they fail before the
    // expectations mislead.
    ASSERT_GT(Width("bcx"), 5.0f);
    ASSERT_LE(Width("cx"), 5.0f);
    field->set_Text(Text("abcx"));
    EXPECT_EQ("cx", Shown()) << "characters leave the front until the rest fits";
    EXPECT_EQ("abcx", Value());

    // Measured in the label's own units: a scaled label fits the same characters.
    field->valueLabel->GetTransform()->SetLocalScale({2, 2, 1});
    field->set_Text(Text("xabc"));
    EXPECT_EQ("bc", Shown());
    field->set_Text(Text("ab"));
    EXPECT_EQ("ab", Shown()) << "a value that fits shows whole";
}

TEST_F(pnroUITextInputTests, TheHintShowsOnlyWhileTheFieldIsEmptyAndNotFocused)
{
    NewTypingField();
    TE::GameObject* hint = field->hintLabel->GetGameObject();
    TE::GameObject* value = field->valueLabel->GetGameObject();
    EXPECT_TRUE(Shows(hint));
    EXPECT_FALSE(Shows(value));
    EXPECT_EQ("Bab", Utf8(field->hintLabel->get_content()));
    EXPECT_TRUE(Shows(field->idleVisual));
    EXPECT_FALSE(Shows(field->focusVisual));
    EXPECT_FALSE(Shows(field->caret));

    // The value label is switched on although it has nothing to show, because under focus it takes
    // the hint's place.
    field->SetFocus(true);
    EXPECT_TRUE(field->get_IsFocused());
    EXPECT_FALSE(Shows(hint)) << "focusing hides the hint though the value is empty";
    EXPECT_TRUE(Shows(value));
    EXPECT_FALSE(Shows(field->idleVisual));
    EXPECT_TRUE(Shows(field->focusVisual));
    EXPECT_TRUE(Shows(field->caret));
    EXPECT_EQ(0, keyboard.opens) << "a desktop editor opens no on-screen keyboard";

    field->SetFocus(false);
    EXPECT_TRUE(Shows(hint)) << "empty again without the focus";
    field->set_Text(Text("ab"));
    EXPECT_FALSE(Shows(hint)) << "a value hides it";
    EXPECT_TRUE(Shows(value));
    field->set_Text(Text(""));
    EXPECT_TRUE(Shows(hint));
}

TEST_F(pnroUITextInputTests, APressElsewhereEndsTheFocusAndATapOnTheItemGivesIt)
{
    NewTypingField();
    field->OnFocusItemTapped();
    EXPECT_TRUE(field->get_IsFocused());
    // The held item is stored before the event is raised, since the event itself carries nothing:
    // the field tells its own item from another by what the manager holds at that moment.
    Collector::StoreReference(&Manager()->heldItem, focusItem);
    UIEvents::Raise(Manager()->AnyTouchBegan, nullptr);
    EXPECT_TRUE(field->get_IsFocused()) << "a press on the field's own item keeps it";
    Collector::StoreReference(&Manager()->heldItem, NewItem("elsewhere"));
    UIEvents::Raise(Manager()->AnyTouchBegan, nullptr);
    EXPECT_FALSE(field->get_IsFocused());
}

TEST_F(pnroUITextInputTests, TypedCharactersApplyInOrderToTheRunningValue)
{
    struct Case
    {
        const char* before;
        const char* typed;
        const char* after;
        bool reported;
    };
    // Deletes work on the value as it stands at that point, so "ab\b" on "x" goes xab, then xa. In
    // "\b\bx" on "a" the second delete finds nothing to remove and the x still lands. The four
    // control characters are dropped without a report, and one delete takes a whole surrogate
    // pair.
    for (const Case& c : {Case{"x", "ab", "xab", true}, Case{"x", "ab\b", "xa", true}, Case{"abc", "\b\b", "a", true},
                          Case{"a", "\b\bx", "x", true}, Case{"ab", "\n\r\t\x1b", "ab", false},
                          Case{"a\xF0\x9F\x98\x80", "\b", "a", true}})
    {
        NewTypingField();
        field->SetFocus(true);
        field->set_Text(Text(c.before));
        Take();
        Type(c.typed);
        EXPECT_EQ(c.after, Value()) << c.before << " + " << c.typed;
        // A frame with several characters is still one edit: "ab" reports once, not once for each
        // character.
        EXPECT_EQ(c.reported ? kReported : Strings{}, Take()) << c.before << " + " << c.typed;
        // The field outlives its case. Left focused, it would also take the characters typed for
        // the next one and add its own reports to the record.
        field->SetFocus(false);
    }
    Type("ab");
    EXPECT_TRUE(Take().empty()) << "nothing is read without the focus";
}

TEST_F(pnroUITextInputTests, TheOnScreenKeyboardIsCopiedWhileOpenAndOnceMoreAsItCloses)
{
    NewField([](pnroUITextInput* f) { f->masked = true; });
    ASSERT_TRUE(field->nativeKeyboard) << "this host answers platform 8";
    // Set before the focus, because the keyboard is given the value at the moment it opens.
    field->set_Text(Text("a"));
    field->SetFocus(true);
    EXPECT_EQ(1, keyboard.opens);
    EXPECT_EQ("a", keyboard.text) << "opened with the value";
    EXPECT_TRUE(keyboard.secure) << "secure entry for a masked field";
    EXPECT_TRUE(keyboard.hideInput);
    EXPECT_TRUE(Take().empty());

    keyboard.text = "ab";
    Step();
    EXPECT_EQ("ab", Value());
    EXPECT_EQ(kReported, Take());
    Step();
    EXPECT_TRUE(Take().empty()) << "unchanged: nothing";

    Type("x");
    EXPECT_EQ("ab", Value()) << "typed characters are the keyboard's on a phone";
    keyboard.text = "abc";
    // Text and closing change within the same frame, so the watch has to take the text once more
    // before it lets the keyboard go; ending first would lose the c.
    keyboard.Close();
    Step();
    EXPECT_EQ("abc", Value()) << "the final text";
    EXPECT_EQ(kReported, Take()) << "copied once";
    EXPECT_FALSE(field->get_IsFocused()) << "closing ends the focus";
    EXPECT_EQ(nullptr, field->keyboard);
    Step();
    EXPECT_TRUE(Take().empty());
}

TEST_F(pnroUITextInputTests, AKeyboardTextLongerThanTheLimitIsOneEdit)
{
    NewField([](pnroUITextInput* f) { f->maxChars = 3; });
    field->SetFocus(true);
    // The keyboard goes on holding "abcx" while the value is "abc". The watch cuts the keyboard's
    // text to the limit before comparing, so from the second frame on both sides are "abc" and
    // nothing is reported.
    keyboard.text = "abcx";
    for (int frame = 0; frame < 3; ++frame)
        Step();
    EXPECT_EQ("abc", Value());
    EXPECT_EQ(kReported, Take()) << "compared as it is kept: reported once, not every frame";
    keyboard.Close();
    Step();
    EXPECT_TRUE(Take().empty());
}

TEST_F(pnroUITextInputTests, EndingTheFocusHidesAnOpenKeyboard)
{
    NewField();
    field->SetFocus(true);
    field->SetFocus(false);
    EXPECT_FALSE(keyboard.visible);
    EXPECT_EQ(nullptr, field->keyboard);
    // No frame runs between the two focuses, so the watch of the first keyboard is still pending
    // here. It has to end on finding that the field holds another keyboard, leaving only the
    // second watch at work.
    field->SetFocus(true);
    EXPECT_EQ(2, keyboard.opens);
    keyboard.text = "b";
    Step();
    EXPECT_EQ(kReported, Take()) << "one watch per open keyboard";
}

TEST_F(pnroUITextInputTests, TheCaretSitsBesideTheShownText)
{
    struct Case
    {
        pnroTextAlignment alignment;
        const char* value;
        float a;
        float b;
    };
    // Multiplied by the case's factor of -2 this comes to one whole space, the extra distance
    // expected when right-aligned text ends in a space.
    const float halfSpace = StepOf(GlyphOf(' ')) * 0.5f;
    for (const Case& c : {Case{pnroTextAlignment::AlignMiddleRight, "ab", -2.0f, 0.012f}, Case{pnroTextAlignment::AlignBottomLeft, "ab", 2.0f, 0.002f},
                          Case{pnroTextAlignment::AlignTopCentre, "ab", 1.0f, 0.002f},
                          Case{pnroTextAlignment::AlignTopRight, "a ", -2.0f, 0.012f + halfSpace}})
    {
        NewTypingField([&](pnroUITextInput* f) {
            f->valueLabel->set_alignment(c.alignment);
            // The label is off the origin so that the expected x shows the caret follows it. The
            // caret's own y and z are set apart from the label's to show that only x is written.
            f->valueLabel->GetTransform()->SetLocalPosition({1.5f, 0, 0});
            f->caret->GetTransform()->SetLocalPosition({0, 3, 4});
        });
        field->SetFocus(true);
        field->set_Text(Text(c.value));
        // Half the width of the shown text. With a factor of 2 the caret stands a full width plus
        // 0.004 to the right of the label's position, with 1 half a width plus 0.002, and with -2
        // a full width plus 0.024 to the left.
        const float e = Width(c.value) / 2.0f;
        const TE::Vector3 caret = field->caret->GetTransform()->GetLocalPosition();
        EXPECT_NEAR(c.a * (c.b + e) + 1.5f, caret.x, 1e-5f) << static_cast<int>(c.alignment) << " '" << c.value << "'";
        EXPECT_EQ(3.0f, caret.y);
        EXPECT_EQ(4.0f, caret.z);
    }
}

TEST_F(pnroUITextInputTests, AFieldDestroyedByItsOwnReportStopsThere)
{
    for (const ReportPath& c : kReportPaths)
    {
        if (c.phone)
            NewField();
        else
            NewTypingField();
        field->SetFocus(true);
        // Kept apart from the member so that the hook and the check after the frame mean this
        // field and not a later one.
        pnroUITextInput* doomed = field;
        std::function<void()> destroy = [doomed] { TE::Object::DestroyImmediate(doomed->GetGameObject()); };
        // The listener triggers the hook first. For the message case that first call only puts the
        // destroying hook in place, and the receiver's call then sets it off.
        s_UIHook = c.inMessage ? std::function<void()>([destroy] { s_UIHook = destroy; }) : destroy;
        // Both sources are filled in every case, and the field reads only the one its platform
        // uses.
        keyboard.text = "a";
        input->AppendInputString("a");
        EXPECT_EQ("", Raised([&] { Step(); })) << c.name;
        // When the listener destroys the field, the named message must not follow, so the record
        // stops after one entry.
        EXPECT_EQ(c.inMessage ? kReported : Strings{"changed field"}, Take()) << c.name;
        EXPECT_FALSE(Alive(doomed));
        // Fresh text for the next frame: a keyboard watch still running on the destroyed field
        // would pick it up and report it.
        keyboard.text = "ab";
        EXPECT_EQ("", Raised([&] { Step(); })) << c.name << ": the next frame";
        EXPECT_TRUE(Take().empty()) << c.name;
        // NewField does not set the platform itself. Without this the keyboard cases, which follow
        // the typed ones, would run as a desktop editor and open no keyboard.
        pnroUITextInput::platformForTests = -1;
    }
}

TEST_F(pnroUITextInputTests, TheWatchEndsWhenTheFieldGoesBetweenFrames)
{
    NewField();
    field->SetFocus(true);
    // The watch is a coroutine waiting for its next frame, so it can find the field gone without
    // any callback of the field having run.
    TE::Object::DestroyImmediate(field->GetGameObject());
    keyboard.text = "a";
    EXPECT_EQ("", Raised([&] { Step(); }));
    EXPECT_TRUE(Take().empty());
}

TEST_F(pnroUITextInputTests, AMaskedFieldsValueNeverReachesTheLog)
{
    for (const ReportPath& c : kReportPaths)
    {
        pnroUITextInput::platformForTests = c.phone ? -1 : kEditorPlatform;
        NewField([&](pnroUITextInput* f) {
            f->masked = true;
            if (!c.inMessage)
                f->add_TextChanged(static_cast<pnroUITextInputSignal*>(NewValueLeakListener()));
            TE::GameObject* leaking = NewWrapped("leaking receiver");
            leaking->AddComponent<ValueLeakReceiver>();
            // Only one side leaks in each case: with the listener leaking there is no message
            // target, so whatever is logged can be traced to a single path.
            Collector::StoreReference(&f->focusItem->notifyTarget, c.inMessage ? leaking : nullptr);
        });
        field->SetFocus(true);
        // Marked after the focus, so the search covers only what the report itself logs.
        MarkLog();
        keyboard.text = "xBa";
        input->AppendInputString("xBa");
        EXPECT_EQ("", Raised([&] { Step(); })) << c.name << ": the exception is logged, not raised";
        EXPECT_EQ("xBa", Value()) << c.name;
        EXPECT_FALSE(Logged("xBa")) << c.name;
        EXPECT_TRUE(Logged(kWithheldLogNotice)) << c.name << ": what it logged";
        const std::vector<std::string> raised = Exceptions();
        ASSERT_FALSE(raised.empty()) << c.name;
        // The exception's type stays readable and the notice directly follows it in place of the
        // message, which would have held the value.
        EXPECT_NE(raised.back().find(std::string("System.ArgumentException") + kWithheldExceptionNotice), std::string::npos) << c.name << ": what it raised";
        field->SetFocus(false);
        Take();
    }
    // Nothing stays masked: the logger's own handler is back.
    MarkLog();
    // Logs the very text withheld above. It gets through only if the masking scope was closed each
    // time, even though the callbacks inside it threw.
    TE::Debug::Log(Text("after xBa"));
    EXPECT_TRUE(Logged("after xBa"));
}

TEST_F(pnroUITextInputTests, AnUnmaskedFieldsListenerExceptionGoesOnToTheCaller)
{
    // The same leaking listener without masking: no scope catches the exception, so it leaves the
    // frame with its message, value included, and the log keeps the listener's line.
    NewTypingField([](pnroUITextInput* f) {
        f->add_TextChanged(static_cast<pnroUITextInputSignal*>(NewValueLeakListener()));
    });
    field->SetFocus(true);
    input->AppendInputString("ab");
    EXPECT_EQ("System.ArgumentException: listener leaks ab", Raised([&] { Step(); }));
    EXPECT_TRUE(Logged("listener saw ab"));
}

TEST_F(pnroUITextInputTests, AReshapedLayoutWidensTheFieldAndShowsTheValueAgain)
{
    NewTypingField([](pnroUITextInput* f) { f->fieldWidth = 5.0f; });
    field->set_Text(Text("abcx"));
    EXPECT_EQ("cx", Shown());
    // The width grows by the right edge's move less the left edge's: 5 + 3 - (-1) = 9. The value
    // is not set again, so the longer text below comes from the reshape alone.
    field->OnInputReshaped({-1, 0, 0}, {3, 0, 0});
    EXPECT_EQ(9.0f, field->fieldWidth);
    EXPECT_EQ("abcx", Shown());
    EXPECT_TRUE(Take().empty());
}
} // namespace PennaroTextInputTest
