#include "PlatformDependent/iPhonePlayer/Keyboard.h"

#include "Platform/DeviceInfo/DeviceGeneration.h"
#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/UIKit/NSLayoutConstraint.h"
#include "Platform/UIKit/UIKeyboard.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIToolbar.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"
#include "PlatformDependent/iPhonePlayer/KeyboardEditFilter.h"
#include "Runtime/Input/KeyboardRecord.h"
#include "TestSupport/Core/TestDeadline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Moved forward by RunPastHide and not set back between tests, so the run loop's time does not run
// backwards within the process.
double s_KeyboardClock = 0.0;
double ReadKeyboardClock() { return s_KeyboardClock; }

// A log sink whose context pointer is the vector to fill. Each line is copied into a string, so
// the characters need not outlive the call.
void CollectLine(const char* line, void* lines)
{
    static_cast<std::vector<std::string>*>(lines)->push_back(line);
}

// A 375 x 667 window with a root view; the keyboard opened through the engine's calls and
// shown as the frame's deferred step shows it.
class KeyboardTests : public ::testing::Test
{
protected:
    // The screen and the clock are set before the window exists, as the layout tests rely on a 375
    // x 667 screen. The controller is released once the window holds it, while the window and the
    // root view stay owned by the fixture until TearDown.
    void SetUp() override
    {
        UIScreen::hostSetMainScreen(375, 667, 2);
        NSRunLoop::mainRunLoop().setClock(&ReadKeyboardClock);
        m_Window = new UIWindow();
        m_Window->initWithFrame(CGRectMake(0, 0, 375, 667));
        m_Root = new UIView();
        m_Root->initWithFrame(CGRectMake(0, 0, 375, 667));
        UIViewController* controller = new UIViewController();
        controller->setView(m_Root);
        m_Window->setRootViewController(controller);
        controller->release();
        m_Window->makeKeyAndVisible();
    }

    void TearDown() override
    {
        // ExistingInstance does not make a keyboard, so a test that opened none stays that way.
        // The hide is called directly, before the run loop is reset, so the next test does not
        // start with this one's keyboard on screen.
        if (KeyboardDelegate* keyboard = KeyboardDelegate::ExistingInstance())
            keyboard->hideUIDelayed();
        IPhoneKeyboardSetInputHidden(false);
        // Drops a request left by a test that created a keyboard but did not show it. Otherwise it
        // would still be pending in the next test.
        IPhoneKeyboardTakeShowRequest();
        NSRunLoop::mainRunLoop().reset();
        NSRunLoop::mainRunLoop().setClock(nullptr);
        DeviceInfoHost::ResetMachineName();
        m_Root->release();
        m_Window->release();
    }

    // Opens and shows, as a script's open and the next frame do.
    KeyboardDelegate* Open(const char* text, int32_t type = 0, bool multiline = false, int32_t limit = 0)
    {
        // The booleans are, in order, autocorrection, multi-line, secure and alert.
        IPhoneKeyboardCreate(&m_Record, text, type, true, multiline, false, false, "name", limit);
        // Taking the request proves that the create asked for a show, and uses it up as the
        // frame's step would.
        EXPECT_TRUE(IPhoneKeyboardTakeShowRequest());
        KeyboardDelegate* keyboard = KeyboardDelegate::Instance();
        keyboard->show();
        return keyboard;
    }

    // Runs the run loop past the delayed hide.
    void RunPastHide()
    {
        // 0.06 s is just past the 0.05 s delay, so a single turn of the run loop finds the hide
        // due.
        s_KeyboardClock += 0.06;
        NSRunLoop::mainRunLoop().runTurn();
    }

    UIWindow* m_Window = nullptr;
    UIView* m_Root = nullptr;
    KeyboardRecord m_Record;
};
}

// Nothing has made the keyboard yet (a new process: the keyboard lives as long as it).
TEST_F(KeyboardTests, BeforeAnyKeyboardTheQueriesAnswerCancelledAndNoSelection)
{
    auto beforeAnyKeyboard = [] {
        ASSERT_EQ(KeyboardDelegate::ExistingInstance(), nullptr);
        EXPECT_EQ(IPhoneKeyboardGetStatus(), KeyboardStatus::Canceled);
        // Starting from 7 shows that the call writes both values, since untouched variables would
        // fail the checks for 0.
        int32_t start = 7, length = 7;
        IPhoneKeyboardGetSelection(&start, &length);
        EXPECT_EQ(start, 0);
        EXPECT_EQ(length, 0);
        EXPECT_FALSE(IPhoneKeyboardIsVisible());
        EXPECT_EQ(IPhoneKeyboardGetText(), "");
        IPhoneKeyboardSetActive(true);
        IPhoneKeyboardHide();
        EXPECT_EQ(KeyboardDelegate::ExistingInstance(), nullptr) << "the other calls make no keyboard";
    };
    // An earlier test in this process may already have made the keyboard, which would break the
    // first assertion.
    EXPECT_IN_NEW_PROCESS(beforeAnyKeyboard);
}

TEST_F(KeyboardTests, CreateFillsTheRecordAndMapsTheEngineValues)
{
    // The text is null here, and the create has to accept it. The keyboard is not shown in this
    // test, so the traits checked below must come from the create itself.
    IPhoneKeyboardCreate(&m_Record, nullptr, 8, false, false, true, true, "first name", 12);
    EXPECT_EQ(m_Record.keyboardType, 8);
    EXPECT_STREQ(m_Record.placeholder.c_str(), "first name");
    EXPECT_EQ(m_Record.autocorrection, 0);
    EXPECT_EQ(m_Record.secure, 1);
    EXPECT_EQ(m_Record.alert, 1);
    EXPECT_EQ(m_Record.characterLimit, 12);
    KeyboardDelegate* keyboard = KeyboardDelegate::Instance();
    const UITextInputTraits& traits = keyboard->field()->traits;
    EXPECT_EQ(traits.keyboardType, UIKeyboardTypeDefault) << "engine type 8 opens the default keyboard";
    EXPECT_EQ(traits.autocorrectionType, UITextAutocorrectionTypeNo);
    EXPECT_EQ(traits.keyboardAppearance, UIKeyboardAppearanceDark);
    EXPECT_TRUE(traits.secureTextEntry);
    EXPECT_EQ(keyboard->field()->placeholder(), u"first name");
    EXPECT_EQ(keyboard->characterLimit(), 12);
    // One call has to change both the record and the live keyboard, or the limit reported would
    // differ from the limit enforced.
    IPhoneKeyboardSetCharacterLimit(&m_Record, 3);
    EXPECT_EQ(m_Record.characterLimit, 3);
    EXPECT_EQ(keyboard->characterLimit(), 3);
    IPhoneKeyboardParamsDestroy(&m_Record);
    EXPECT_TRUE(m_Record.placeholder.empty());

    // The same record is filled again after its contents were destroyed, and the same keyboard
    // object takes the new traits.
    IPhoneKeyboardCreate(&m_Record, "x", 7, true, false, false, false, "", 0);
    EXPECT_EQ(keyboard->field()->traits.autocapitalizationType, UITextAutocapitalizationTypeNone) << "an e-mail address";
    EXPECT_EQ(keyboard->field()->traits.autocorrectionType, UITextAutocorrectionTypeDefault);
}

// With limit 5, typing "xyz" at the end of "abcd" leaves room for one unit, giving "abcdx".
// Replacing two units of "abcde" keeps three, so two of "12345" fit, giving "a12de". The paste of
// "x" and an emoji is refused whole, even though the "x" alone would have fitted.
TEST_F(KeyboardTests, TheEditFilterKeepsTheLimitAndRefusesEmoji)
{
    // (limit, text, selection, typed, text after)
    const struct { int limit; std::u16string text; NSRange selection; std::u16string typed; std::u16string after; } cases[] = {
        { 5, u"abcd", { 4, 0 }, u"xyz", u"abcdx" },
        { 5, u"abcde", { 1, 2 }, u"12345", u"a12de" },
        { 0, u"", { 0, 0 }, u"\u00E9", u"\u00E9" },
        { 0, u"ab", { 2, 0 }, u"\U0001F600", u"ab" },
        { 0, u"ab", { 2, 0 }, u"\u00A9", u"ab" },
        { 0, u"ab", { 2, 0 }, u"1\u20E3", u"ab" },
        { 0, u"ab", { 2, 0 }, u"\u2B50", u"ab" },
        { 0, u"ab", { 0, 2 }, u"Z9", u"Z9" },
        { 5, u"abcd", { 4, 0 }, u"x\U0001F600", u"abcd" }, // a paste cut to the limit keeps emoji out too
        { 3, u"ab", { 2, 0 }, u"\U0001F600", u"ab" },      // never half a pair
    };
    for (const auto& c : cases)
    {
        // Each row opens the keyboard again, so its limit arrives through the create as a script's
        // would.
        KeyboardDelegate* keyboard = Open("", 0, false, c.limit);
        UITextField* field = keyboard->field();
        field->setText(c.text);
        field->setSelectedRange(c.selection);
        field->hostInsertText(c.typed);
        EXPECT_EQ(UTF16ToUTF8(field->text()), UTF16ToUTF8(c.after)) << c.limit << " " << UTF16ToUTF8(c.text) << " + " << UTF16ToUTF8(c.typed);
    }
    KeyboardDelegate* keyboard = Open("ab");
    // In "ab", a range at 2 of length 1 ends at 3, past the text, and one at 3 starts past it. An
    // empty range at 2 is the caret at the end and must pass. KeyboardAllowsEditWithinLimit
    // expects a range inside the text, so the delegate has to turn these away.
    EXPECT_FALSE(keyboard->textFieldShouldChangeCharactersInRange(keyboard->field(), NSRange{ 2, 1 }, u"x")) << "a range past the end";
    EXPECT_FALSE(keyboard->textFieldShouldChangeCharactersInRange(keyboard->field(), NSRange{ 3, 0 }, u"x"));
    EXPECT_TRUE(keyboard->textFieldShouldChangeCharactersInRange(keyboard->field(), NSRange{ 2, 0 }, u"x"));
    EXPECT_TRUE(KeyboardTextContainsEmoji(u"a\U0001D11E")) << "U+1D11E, the first plane's music symbols";
    EXPECT_FALSE(KeyboardTextContainsEmoji(u"\U0001FA70")) << "beyond U+1F9FF";
    EXPECT_FALSE(KeyboardTextContainsEmoji(u"\u2B51"));
}

// Cancel replaces done, but lost focus does not. The status changes at once, while focus and the
// view go later, when the delayed hide runs.
TEST_F(KeyboardTests, TheStatusFollowsDoneCancelAndLostFocus)
{
    KeyboardDelegate* keyboard = Open("start");
    EXPECT_EQ(IPhoneKeyboardGetStatus(), KeyboardStatus::Visible);
    EXPECT_TRUE(keyboard->field()->isFirstResponder());
    EXPECT_TRUE(IPhoneKeyboardIsVisible());
    keyboard->field()->hostPressDone();
    EXPECT_EQ(IPhoneKeyboardGetStatus(), KeyboardStatus::Done);
    EXPECT_TRUE(keyboard->field()->isFirstResponder()) << "the hide waits 0.05 s";
    IPhoneKeyboardHide();
    EXPECT_EQ(IPhoneKeyboardGetStatus(), KeyboardStatus::Done) << "lost focus after done";
    keyboard->textInputCancel();
    EXPECT_EQ(IPhoneKeyboardGetStatus(), KeyboardStatus::Canceled) << "cancel after done";
    RunPastHide();
    EXPECT_FALSE(keyboard->field()->isFirstResponder());
    EXPECT_FALSE(IPhoneKeyboardIsVisible());
    // The hide also takes the input line out of the view tree, so it no longer covers the game's
    // view.
    EXPECT_EQ(keyboard->editingView()->superview(), nullptr);

    // Opening after a cancel starts afresh. The typed " more" is readable until the cancel, after
    // which the query answers with the text the keyboard was opened with.
    keyboard = Open("start");
    keyboard->field()->hostInsertText(u" more");
    EXPECT_EQ(IPhoneKeyboardGetText(), "start more");
    keyboard->field()->hostPressCancel();
    EXPECT_EQ(IPhoneKeyboardGetText(), "start") << "a cancel reads the initial text";

    keyboard = Open("");
    keyboard->field()->hostReturn();
    EXPECT_EQ(IPhoneKeyboardGetStatus(), KeyboardStatus::Done) << "return is done";

    keyboard = Open("");
    IPhoneKeyboardSetActive(false);
    EXPECT_EQ(IPhoneKeyboardGetStatus(), KeyboardStatus::LostFocus);
    // Resigning focus ends editing, which could be taken for a done, so the status is checked
    // again after the hide has run.
    RunPastHide();
    EXPECT_EQ(IPhoneKeyboardGetStatus(), KeyboardStatus::LostFocus) << "the resign's end of editing keeps it";
}

// The done on "a" queues a hide that is still pending when "b" opens. If it were not cancelled,
// the later turn of the run loop would close the new keyboard.
TEST_F(KeyboardTests, OpeningAgainCancelsTheDelayedHide)
{
    KeyboardDelegate* keyboard = Open("a");
    keyboard->textInputDone();
    keyboard = Open("b");
    RunPastHide();
    EXPECT_TRUE(keyboard->field()->isFirstResponder());
    EXPECT_EQ(IPhoneKeyboardGetStatus(), KeyboardStatus::Visible);
    EXPECT_EQ(IPhoneKeyboardGetText(), "b");
}

TEST_F(KeyboardTests, HideInputAppliesToTextKeyboardsOnly)
{
    // (keyboard type, input line hidden)
    const struct { int32_t type; bool hidden; } cases[] = { { 0, true }, { 4, false }, { 7, true } };
    for (const auto& c : cases)
    {
        // The request is made before the open, so the show has to apply it. Type 4 keeps its input
        // line in spite of the request.
        IPhoneKeyboardSetInputHidden(true);
        KeyboardDelegate* keyboard = Open("", c.type);
        EXPECT_EQ(keyboard->inputHidden(), c.hidden) << c.type;
        EXPECT_EQ(keyboard->editingView()->hidden(), c.hidden) << c.type;
        // With the input line hidden the return key becomes Done, otherwise it keeps its default.
        EXPECT_EQ(keyboard->field()->traits.returnKeyType, c.hidden ? UIReturnKeyDone : UIReturnKeyDefault) << c.type;
        keyboard->hideUIDelayed();
    }
    KeyboardDelegate* keyboard = Open("");
    IPhoneKeyboardSetInputHidden(false);
    EXPECT_FALSE(keyboard->inputHidden()) << "a request while active applies at once";
    EXPECT_FALSE(keyboard->editingView()->hidden());
}

TEST_F(KeyboardTests, TheInputLineSitsOnTheSyntheticKeyboard)
{
    KeyboardDelegate* keyboard = Open("abc");
    // The keyboard takes 0.4 of the height, 266.8 points, so its top is at 400.2. The 40 point
    // toolbar then starts at 360.2, and the whole area is 306.8 high.
    const CGFloat keyboardHeight = 667 * 0.4, top = 667 - keyboardHeight;
    const CGRect toolbar = keyboard->toolbarOfField()->frame();
    EXPECT_EQ(toolbar.origin.x, 0);
    EXPECT_DOUBLE_EQ(toolbar.origin.y, top - 40);
    EXPECT_EQ(toolbar.size.width, 375);
    EXPECT_EQ(toolbar.size.height, 40);
    EXPECT_EQ(keyboard->field()->frame().size.width, 375 - 174);
    // The field's width is held by one constraint, which must agree with the frame: 375 - 174 =
    // 201.
    ASSERT_EQ(keyboard->field()->constraints().size(), 1u);
    EXPECT_EQ(keyboard->field()->constraints()[0]->constant, 375 - 174);
    EXPECT_EQ(keyboard->editingView()->superview(), m_Root);
    // A keyboard that is not visible leaves an empty rectangle, which fails the checks below.
    const CGRect area = IPhoneKeyboardIsVisible() ? keyboard->queryArea() : CGRect{};
    EXPECT_DOUBLE_EQ(area.origin.y, top - 40) << "the area takes in the toolbar";
    EXPECT_DOUBLE_EQ(area.size.height, keyboardHeight + 40);

    // A frame that moved below the root view hides the line as a hidden keyboard would.
    NSDictionary* info = new NSDictionary(1);
    // The root view ends at 667, so a frame starting there lies wholly below it.
    NSValue* value = NSValueWithCGRect(CGRectMake(0, 667, 375, keyboardHeight));
    info->setObjectForKey(value, UIKeyboardFrameEndUserInfoKey);
    value->release();
    NSNotificationCenter::defaultCenter().postNotificationName(UIKeyboardDidChangeFrameNotification, nullptr, info);
    info->release();
    EXPECT_TRUE(keyboard->editingView()->hidden());
    EXPECT_EQ(keyboard->queryArea().size.height, 0);
    keyboard->hideUIDelayed();

    // Multi-line: 75 points above 300 dots per inch, else 100.
    const struct { const char* machine; CGFloat height; } cases[] = { { "iPhone11,8", 75 }, { "iPhone11,6", 75 }, { "iPad6,12", 100 } };
    for (const auto& c : cases)
    {
        // The machine name must be set before the open, as the height is chosen from it. With the
        // top at 400.2, a 75 point view starts at 325.2 and a 100 point one at 300.2.
        ASSERT_TRUE(DeviceInfoHost::SetMachineName(c.machine));
        keyboard = Open("lines", 0, true);
        const CGRect frame = keyboard->editingView()->frame();
        EXPECT_EQ(keyboard->editingView(), keyboard->view());
        EXPECT_DOUBLE_EQ(frame.origin.y, top - c.height) << c.machine;
        EXPECT_EQ(frame.size.height, c.height) << c.machine;
        EXPECT_EQ(frame.size.width, 375) << c.machine;
        // Asking twice must give the same accessory view, not a new toolbar for each query.
        EXPECT_EQ(keyboard->view()->inputAccessoryView(), keyboard->view()->inputAccessoryView());
        EXPECT_NE(dynamic_cast<UIToolbar*>(keyboard->view()->inputAccessoryView()), nullptr);
        keyboard->hideUIDelayed();
    }
}

TEST_F(KeyboardTests, SelectionAndTextRoundTrip)
{
    KeyboardDelegate* keyboard = Open("h\xC3\xA9llo");
    // The text takes six bytes in UTF-8 but five UTF-16 units. In those units, start 1 and length
    // 3 cover the accented letter and both l's.
    IPhoneKeyboardSetSelection(1, 3);
    int32_t start = 0, length = 0;
    IPhoneKeyboardGetSelection(&start, &length);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(length, 3);
    IPhoneKeyboardSetText("new");
    EXPECT_EQ(IPhoneKeyboardGetText(), "new");
    EXPECT_EQ(keyboard->field()->text(), u"new");
}

// The first keyboard has to exist before the sink is set, as both messages depend on there being
// one already.
TEST_F(KeyboardTests, ASecondKeyboardAndALateInitializeAreReported)
{
    Open("");
    std::vector<std::string> lines;
    NSLogSetSink(&CollectLine, &lines);
    KeyboardDelegate::Initialize();
    KeyboardDelegate* second = new KeyboardDelegate();
    second->init();
    // The sink is removed before the checks, since it holds a pointer to a local vector.
    NSLogSetSink(nullptr, nullptr);
    second->release();
    // An assertion rather than an expectation, because the lines are indexed next.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("Classes/UI/Keyboard:169"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("[KeyboardDelegate Initialize] called after creating keyboard"), std::string::npos);
    EXPECT_NE(lines[1].find("Classes/UI/Keyboard:213"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("You can have only one instance of KeyboardDelegate"), std::string::npos);
    // The refused second object must not take the first one's place as the shared instance.
    EXPECT_NE(KeyboardDelegate::Instance(), second);
}
