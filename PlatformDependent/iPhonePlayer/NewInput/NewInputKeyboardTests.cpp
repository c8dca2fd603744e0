/*
 * Checks the events that key reports, key commands and the on-screen keyboard leave in the native
 * input queue. The plain fixture starts the input state and calls the reporting functions
 * directly. The on-screen fixture adds a window, types into the keyboard's real text field and
 * moves a hand-driven run loop clock past the delayed hide. Tests drain the queue after start-up,
 * so that the counts they check cover only their own input.
 */
#include "PlatformDependent/iPhonePlayer/NewInput/NewInputKeyboard.h"

#include "Platform/UIKit/UIKeyCommand.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UITextField.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"
#include "PlatformDependent/iPhonePlayer/KeyReporting.h"
#include "PlatformDependent/iPhonePlayer/Keyboard.h"
#include "PlatformDependent/iPhonePlayer/NewInput/NewInputDeviceFixture.h"
#include "Runtime/Input/KeyboardRecord.h"

namespace
{
    // The run loop's time in the on-screen tests. It moves only when a test advances it, so
    // delayed work comes due without waiting.
    double s_NewInputKeyboardClock = 0.0;
    double ReadNewInputKeyboardClock() { return s_NewInputKeyboardClock; }

    class NewInputKeyboardTests : public NewInputDeviceFixture
    {
    protected:
        // Reads a bit where the keyboard code writes it: key 40 is bit 0 of byte 29.
        static bool KeyBit(const RecordedEvent& event, int key) { return (event.bytes[24 + size_t(key) / 8] >> (key % 8)) & 1; }
        // A text event has no format code; its character sits at byte 20, right after the header.
        static int32_t Character(const RecordedEvent& event) { return NewInputFieldAt<int32_t>(event, 20); }
    };

    // The on-screen keyboard over a 375 x 667 window, opened as a script and the next frame do.
    class NewInputOnScreenKeyboardTests : public NewInputKeyboardTests
    {
    protected:
        void SetUp() override
        {
            NewInputKeyboardTests::SetUp();
            UIScreen::hostSetMainScreen(375, 667, 2);
            // Set before the keyboard is opened, so that its delays are measured on the test's
            // clock.
            NSRunLoop::mainRunLoop().setClock(&ReadNewInputKeyboardClock);
            m_Window = new UIWindow();
            m_Window->initWithFrame(CGRectMake(0, 0, 375, 667));
            m_Root = new UIView();
            m_Root->initWithFrame(CGRectMake(0, 0, 375, 667));
            UIViewController* controller = new UIViewController();
            controller->setView(m_Root);
            m_Window->setRootViewController(controller);
            // The window holds the controller from here on, so the local reference is given up.
            controller->release();
            m_Window->makeKeyAndVisible();
            Start();
            // Empties the queue of whatever start-up left there.
            Events();
        }

        void TearDown() override
        {
            // A test that stops at a failed assertion can leave the keyboard up.
            if (KeyboardDelegate* keyboard = KeyboardDelegate::ExistingInstance())
                keyboard->hideUIDelayed();
            IPhoneKeyboardTakeShowRequest();
            // The base tear-down stops the input state and resets the run loop; the clock, view
            // and window go after it, so that nothing still pending there outlives them.
            NewInputKeyboardTests::TearDown();
            NSRunLoop::mainRunLoop().setClock(nullptr);
            m_Root->release();
            m_Window->release();
        }

        // Stands in for the next frame: takes the show request and shows the keyboard itself, then
        // returns the field the tests type into.
        UITextField* Open()
        {
            IPhoneKeyboardCreate(&m_Record, "", 0, true, false, false, false, "", 0);
            IPhoneKeyboardTakeShowRequest();
            KeyboardDelegate* keyboard = KeyboardDelegate::Instance();
            keyboard->show();
            return keyboard->field();
        }

        // The events of the frame, then those after the delayed hide.
        std::vector<RecordedEvent> EventsPastHide()
        {
            // Events clears the recorded list at each call, so the first batch is kept here before
            // the clock moves.
            std::vector<RecordedEvent> events = Events();
            // Far enough for the delayed hide to come due in the next run loop turn.
            s_NewInputKeyboardClock += 0.06;
            const std::vector<RecordedEvent> later = Events();
            events.insert(events.end(), later.begin(), later.end());
            return events;
        }

        UIWindow* m_Window = nullptr;
        UIView* m_Root = nullptr;
        // A member rather than a local of Open, because the keyboard is given its address and is
        // used after Open returns.
        KeyboardRecord m_Record;
    };
}

// Keys reported by the platform move bits of the keyboard state through the key table.
TEST_F(NewInputKeyboardTests, ReportedKeysSetTheirBits)
{
    Start();
    Events();
    const int32_t keyboard = m_State->keyboardDeviceId;
    ASSERT_NE(0, keyboard);
    struct Case
    {
        int32_t code;
        int key;
    };
    // The ends of the letter range, a code without a mapping (300, which moves bit 0), some table
    // entries and the last valid code, 310.
    const Case cases[] = { { 97, 15 }, { 122, 40 }, { 300, 0 }, { 13, 2 }, { 48, 50 }, { 310, 57 }, { 273, 63 } };
    for (const Case& c : cases)
    {
        ReportKeyEvent(c.code, true);
        std::vector<RecordedEvent> events = Events();
        // One report makes exactly one event, for a press as for a release.
        ASSERT_EQ(1u, events.size()) << c.code;
        EXPECT_EQ(kInputEventState, events[0].header.type);
        EXPECT_EQ(40u, events[0].header.sizeInBytes);
        EXPECT_EQ(keyboard, events[0].header.deviceId);
        EXPECT_EQ(InputFourCC('K', 'E', 'Y', 'S'), Format(events[0]));
        EXPECT_TRUE(KeyBit(events[0], c.key)) << c.code;
        // The release also leaves the state clear for the next case.
        ReportKeyEvent(c.code, false);
        events = Events();
        ASSERT_EQ(1u, events.size());
        EXPECT_FALSE(KeyBit(events[0], c.key)) << c.code;
    }
    // The nearest codes outside the table on either side.
    ReportKeyEvent(311, true);
    ReportKeyEvent(-1, true);
    EXPECT_TRUE(Events().empty()) << "codes past the table are ignored";
    GetGUIEventManager().Clear();
}

// The three commands give one, two and no units, so three events in all.
TEST_F(NewInputKeyboardTests, AKeyCommandSendsOneTextEventPerUnit)
{
    Start();
    Events();
    NewInputKeyCommandText(*m_State, UIKeyCommand::keyCommandWithInput("A", UIKeyModifierShift, "handleCommand:"));
    NewInputKeyCommandText(*m_State, UIKeyCommand::keyCommandWithInput("\xF0\x9F\x98\x80", 0, "handleCommand:")); // U+1F600
    NewInputKeyCommandText(*m_State, UIKeyCommand::keyCommandWithInput("", UIKeyModifierShift, "handleCommand:"));
    const std::vector<RecordedEvent> events = Events();
    ASSERT_EQ(3u, events.size());
    for (const RecordedEvent& event : events)
    {
        EXPECT_EQ(kInputEventText, event.header.type);
        EXPECT_EQ(24u, event.header.sizeInBytes);
        EXPECT_EQ(m_State->keyboardDeviceId, event.header.deviceId);
    }
    EXPECT_EQ('A', Character(events[0]));
    // U+1F600 less 0x10000 is 0xF600: its upper ten bits, 0x3D, go onto 0xD800 and its lower ten,
    // 0x200, onto 0xDC00.
    EXPECT_EQ(0xD83D, Character(events[1]));
    EXPECT_EQ(0xDE00, Character(events[2]));
}

// Typing a and b, then Done: two composition events, then the text once (the end-of-editing
// notification after the hide repeats Done).
TEST_F(NewInputOnScreenKeyboardTests, TypingThenDoneSendsCompositionsThenTheText)
{
    UITextField* field = Open();
    field->hostInsertText(u"a");
    field->hostInsertText(u"b");
    field->hostPressDone();
    const std::vector<RecordedEvent> events = EventsPastHide();
    // Two compositions, one for each insertion, and two text events, one for each unit.
    ASSERT_EQ(4u, events.size());
    const int32_t keyboard = m_State->onScreenKeyboardDeviceId;
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(kInputEventIME, events[i].header.type);
        EXPECT_EQ(152u, events[i].header.sizeInBytes);
        EXPECT_EQ(keyboard, events[i].header.deviceId);
        // Each composition holds the whole text so far, not just the new character: one unit, then
        // two.
        EXPECT_EQ(i + 1, NewInputFieldAt<int32_t>(events[i], 20));
    }
    EXPECT_EQ('a', NewInputFieldAt<uint16_t>(events[1], 24));
    EXPECT_EQ('b', NewInputFieldAt<uint16_t>(events[1], 26));
    EXPECT_EQ(kInputEventText, events[2].header.type);
    EXPECT_EQ(keyboard, events[2].header.deviceId);
    EXPECT_EQ('a', Character(events[2]));
    EXPECT_EQ(kInputEventText, events[3].header.type);
    EXPECT_EQ('b', Character(events[3]));
}

// The three characters go in as one insertion, hence a single composition; cancelling adds no text
// event and empties the kept text.
TEST_F(NewInputOnScreenKeyboardTests, CancelSendsNoText)
{
    UITextField* field = Open();
    field->hostInsertText(u"abc");
    field->hostPressCancel();
    const std::vector<RecordedEvent> events = EventsPastHide();
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(kInputEventIME, events[0].header.type);
    EXPECT_TRUE(m_State->onScreenKeyboardText.empty());
}

// A text longer than the event's 64 units sends its last 64; Done still sends all of it.
TEST_F(NewInputOnScreenKeyboardTests, ALongTextSendsItsLast64Units)
{
    UITextField* field = Open();
    std::u16string text;
    // Neighbouring letters differ, so a window shifted by one unit would show.
    for (int i = 0; i < 70; ++i)
        text += char16_t(u'A' + i % 26);
    field->hostInsertText(text);
    field->hostPressDone();
    const std::vector<RecordedEvent> events = EventsPastHide();
    // One composition event and 70 text events.
    ASSERT_EQ(71u, events.size());
    EXPECT_EQ(kInputEventIME, events[0].header.type);
    EXPECT_EQ(152u, events[0].bytes.size());
    EXPECT_EQ(64, NewInputFieldAt<int32_t>(events[0], 20));
    // The first 6 of the 70 units are left out, so the event begins with text[6], a G.
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(text[size_t(6 + i)], NewInputFieldAt<uint16_t>(events[0], 24 + 2 * size_t(i))) << i;
    // Text events start at index 1, after the composition.
    for (int i = 0; i < 70; ++i)
        EXPECT_EQ(int32_t(text[size_t(i)]), Character(events[size_t(1 + i)])) << i;
}
