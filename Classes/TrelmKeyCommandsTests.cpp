/*
 * Checks the path of a key from a host name or command through the view to the input manager, the
 * GUI event queue and the typed text. Most cases use a fixture that installs a fresh input manager
 * and a bare view, then call the view directly and read the queue. Others put a window around the
 * view to replay input lines, open a real SDL window to type into the on-screen keyboard, or run
 * the new input system's devices. The event queue, manager slot, keyboard delegate and run loop
 * are shared by the whole process, so the cases clear what they touch.
 */
#include "Classes/TrelmAppController.h"
#include "Classes/TrelmKeyCommands.h"
#include "Classes/TrelmView.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Host/HostInputDelivery.h"
#include "Platform/Host/HostInputFile.h"
#include "Platform/Host/WindowHost.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/Host/HostOptions.h"
#include "Platform/UIKit/UIKeyCommand.h"
#include "PlatformDependent/iPhonePlayer/KeyReporting.h"
#include "PlatformDependent/iPhonePlayer/Keyboard.h"
#include "PlatformDependent/iPhonePlayer/NewInput/NewInputState.h"
#include "Player/Input/NativeInputSystemTestSupport.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Input/KeyboardRecord.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// Gives each test its own input manager and view and an empty event queue, so event counts can be
// checked as exact numbers.
class TrelmKeyCommandsTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The manager goes into its slot before the view exists, since key reports made through
        // the view are read back from this object.
        m_Input = CreateObjectFromCode<InputManager>();
        SetManagerBySlot(ManagerContext::kInputManager, m_Input);
        GetGUIEventManager().Clear();
        m_View = new TrelmView();
        m_View->initWithFrame(CGRectMake(0, 0, 100, 100));
    }
    void TearDown() override
    {
        // The view goes first, while the manager is still installed; the slot is emptied before
        // the object is destroyed, so it never points at a dead manager.
        m_View->release();
        GetGUIEventManager().Clear();
        SetManagerBySlot(ManagerContext::kInputManager, nullptr);
        Object::DestroyObject(m_Input);
    }

    InputManager* m_Input = nullptr;
    TrelmView* m_View = nullptr;
};

TEST_F(TrelmKeyCommandsTests, TheListHoldsTheCommandsInTheirOrder)
{
    // The indices follow from the group sizes: the pad starts at 73, the shifted letters at 73 +
    // 17 = 90, the special inputs at 90 + 26 = 116 and the lone modifiers at 116 + 5 = 121.
    const std::vector<UIKeyCommand> list = TrelmBuildKeyCommands();
    ASSERT_EQ(list.size(), 126u);
    EXPECT_EQ(list[0].input, "1");
    EXPECT_EQ(list[9].input, "0");
    // The plain group ends with backspace and then the second backslash, which fixes its length at
    // 73.
    EXPECT_EQ(list[71].input, "\b");
    EXPECT_EQ(list[72].input, "\\");
    EXPECT_EQ(list[73].input, "1");
    EXPECT_EQ(list[73].modifierFlags, UIKeyModifierNumericPad);
    EXPECT_EQ(list[89].input, "\r");
    EXPECT_EQ(list[90].input, "Q");
    EXPECT_EQ(list[90].modifierFlags, UIKeyModifierShift);
    EXPECT_EQ(list[116].input, UIKeyInputUpArrow);
    EXPECT_EQ(list[120].input, UIKeyInputEscape);
    EXPECT_EQ(list[116].modifierFlags, 0);
    const UIKeyModifierFlags alone[] = { UIKeyModifierAlphaShift, UIKeyModifierShift, UIKeyModifierControl,
        UIKeyModifierAlternate, UIKeyModifierCommand };
    // A modifier pressed alone has no character, so the flag is all that tells these five apart.
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(list[121 + i].input, "") << i;
        EXPECT_EQ(list[121 + i].modifierFlags, alone[i]) << i;
    }
    for (const UIKeyCommand& command : list)
        EXPECT_STREQ(command.action, "handleCommand:");
}

// Input and flags of the firing command -> the reported key and what the input string gains.
TEST_F(TrelmKeyCommandsTests, CommandsReportTheirKeyAndTypedText)
{
    // One case: the command's input and flags, the name of the key it should report, and the text
    // it should add to the input string.
    struct Row
    {
        std::string input;
        UIKeyModifierFlags flags;
        const char* key;
        const char* typed;
    };
    // Key and text are decided separately: "A" with shift reports "left shift" yet types "A",
    // while a pad "5" reports "[5]" and types nothing.
    const Row rows[] = {
        { "5", 0, "5", "5" },
        { "5", UIKeyModifierNumericPad, "[5]", "" },
        { "A", UIKeyModifierShift, "left shift", "A" },
        { "\xc3\xa9", 0, "", "" }, // a character above 127: code 0
        { UIKeyInputUpArrow, 0, "up", "" },
        { UIKeyInputEscape, 0, "escape", "\x1b" }, // every code up to 127 is typed
        { "\r", UIKeyModifierNumericPad, "enter", "" },
        { "", UIKeyModifierControl, "left ctrl", "" },
        { "", UIKeyModifierAlphaShift, "caps lock", "" },
        { "=", UIKeyModifierNumericPad, "equals", "" },
        { " ", 0, "space", " " },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.key);
        // No input frame ends between rows, so the typed text keeps growing; each row is compared
        // with a copy taken before its command.
        const std::string before = m_Input->GetInputString().c_str();
        GetGUIEventManager().Clear();
        m_View->handleCommand(UIKeyCommand::keyCommandWithInput(row.input, row.flags, "handleCommand:"));
        const int32_t code = StringToKey(row.key);
        EXPECT_EQ(m_View->heldKey(), code);
        // Code 0 stands for no key, so there is nothing for GetKey to find.
        if (code != 0)
        {
            EXPECT_TRUE(m_Input->GetKey(code));
        }
        EXPECT_EQ(std::string(m_Input->GetInputString().c_str()), before + row.typed);
        // Holds for the row with code 0 too: its command still queues a key-down event, carrying
        // that code.
        ASSERT_GE(GetGUIEventManager().GetEventCount(), 1u);
        const InputEvent& down = GetGUIEventManager().GetEvent(GetGUIEventManager().GetEventCount() - 1);
        EXPECT_EQ(down.m_Type, kEventKeyDown);
        EXPECT_EQ(down.m_KeyCode, code);
        // Lets go of the key before the next row, whose own command would otherwise queue this
        // key's up event first.
        m_View->releaseButton();
        // A press within the frame stays visible to GetKey for the frame; the release is the up event.
        if (code != 0)
        {
            const InputEvent& up = GetGUIEventManager().GetEvent(GetGUIEventManager().GetEventCount() - 1);
            EXPECT_EQ(up.m_Type, kEventKeyUp);
            EXPECT_EQ(up.m_KeyCode, code);
            EXPECT_EQ(m_View->heldKey(), 0);
        }
    }
}

TEST_F(TrelmKeyCommandsTests, KeyEventsCarryTheirCharacter)
{
    // Calls the reporting function without the view, so no held key is involved and each call
    // queues exactly one event.
    ReportKeyEvent('a', true);
    ReportKeyEvent(StringToKey("space"), true);
    ReportKeyEvent('a', false);
    ReportKeyEvent(StringToKey("left shift"), true);
    ASSERT_EQ(GetGUIEventManager().GetEventCount(), 4u);
    EXPECT_EQ(GetGUIEventManager().GetEvent(0).m_Character, 'a');
    // A name longer than one character: the code itself.
    EXPECT_EQ(GetGUIEventManager().GetEvent(1).m_Character, ' ');
    EXPECT_EQ(GetGUIEventManager().GetEvent(2).m_Type, kEventKeyUp);
    // A modifier has no character: its event carries 0, and the input string checked below gains
    // nothing from it.
    EXPECT_EQ(GetGUIEventManager().GetEvent(3).m_Character, 0);
    // Only the two presses that carry a character add to the text; the release of 'a' doesn't type
    // it again.
    EXPECT_EQ(std::string(m_Input->GetInputString().c_str()), "a ");
}

TEST_F(TrelmKeyCommandsTests, ANewCommandOrTheNextQueryReleasesTheHeldKey)
{
    m_View->handleCommand(UIKeyCommand::keyCommandWithInput("a", 0, "handleCommand:"));
    m_View->handleCommand(UIKeyCommand::keyCommandWithInput("b", 0, "handleCommand:"));
    // Two commands make three events, because the second one first releases the key held by the
    // first: a down, a up, b down.
    ASSERT_EQ(GetGUIEventManager().GetEventCount(), 3u);
    EXPECT_EQ(GetGUIEventManager().GetEvent(0).m_Type, kEventKeyDown);
    EXPECT_EQ(GetGUIEventManager().GetEvent(0).m_KeyCode, 'a');
    EXPECT_EQ(GetGUIEventManager().GetEvent(1).m_Type, kEventKeyUp);
    EXPECT_EQ(GetGUIEventManager().GetEvent(1).m_KeyCode, 'a');
    EXPECT_EQ(GetGUIEventManager().GetEvent(2).m_Type, kEventKeyDown);
    EXPECT_EQ(GetGUIEventManager().GetEvent(2).m_KeyCode, 'b');

    // Asking for the list counts as the end of the press, so this call has a side effect: it
    // queues the up event for 'b' that is checked below.
    const std::vector<UIKeyCommand>* list = m_View->keyCommands();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->size(), 126u);
    EXPECT_EQ(m_View->heldKey(), 0);
    ASSERT_EQ(GetGUIEventManager().GetEventCount(), 4u);
    EXPECT_EQ(GetGUIEventManager().GetEvent(3).m_Type, kEventKeyUp);
    EXPECT_EQ(GetGUIEventManager().GetEvent(3).m_KeyCode, 'b');
    EXPECT_EQ(m_View->keyCommands(), list); // built once
}

TEST_F(TrelmKeyCommandsTests, NoCommandsWhileTheOnScreenKeyboardIsOpen)
{
    // With the on-screen keyboard open the view offers no list at all, a null pointer and not an
    // empty vector.
    KeyboardRecord record;
    IPhoneKeyboardCreate(&record, "", 0, true, false, false, false, "", 0);
    m_View->handleCommand(UIKeyCommand::keyCommandWithInput("a", 0, "handleCommand:"));
    EXPECT_EQ(m_View->keyCommands(), nullptr);
    EXPECT_EQ(m_View->heldKey(), 0) << "the held key is released all the same";
    // Ending the text input is enough to bring the commands back; the keyboard need not be hidden
    // first.
    KeyboardDelegate::Instance()->textInputDone();
    EXPECT_NE(m_View->keyCommands(), nullptr);
    // The rest is clean-up of shared state: the show request left by the create call is taken
    // here, so a later test doesn't find it waiting.
    KeyboardDelegate::Instance()->hideUIDelayed();
    IPhoneKeyboardTakeShowRequest();
    NSRunLoop::mainRunLoop().reset();
}

// A script's open shows the keyboard in the next frame's deferred step, once.
TEST_F(TrelmKeyCommandsTests, TheFramesDeferredStepShowsAnOpenedKeyboardOnce)
{
    // Opening only leaves a request; the text field becomes first responder when the deferred step
    // runs.
    KeyboardRecord record;
    IPhoneKeyboardCreate(&record, "", 0, true, false, false, false, "", 0);
    KeyboardDelegate* keyboard = KeyboardDelegate::Instance();
    EXPECT_FALSE(keyboard->field()->isFirstResponder()) << "not before the frame";
    TrelmProcessDeferredRequests();
    EXPECT_TRUE(keyboard->field()->isFirstResponder());
    // Hiding and then running the step again proves that the request was used up: one still
    // pending would bring the keyboard back.
    keyboard->hideUIDelayed();
    TrelmProcessDeferredRequests();
    EXPECT_FALSE(keyboard->field()->isFirstResponder()) << "the request was served";
    NSRunLoop::mainRunLoop().reset();
}

// Host key names -> the command they fire.
TEST_F(TrelmKeyCommandsTests, HostKeyNamesFindTheirCommand)
{
    // One case: a host key name with the input and flags of the command it should find.
    struct Row
    {
        const char* name;
        const char* input;
        UIKeyModifierFlags flags;
    };
    const Row rows[] = {
        { "a", "a", 0 },
        { "A", "A", UIKeyModifierShift },
        { "space", " ", 0 },
        { "return", "\r", 0 },
        { "[5]", "5", UIKeyModifierNumericPad },
        { "enter", "\r", UIKeyModifierNumericPad },
        { "up", UIKeyInputUpArrow, 0 },
        { "left shift", "", UIKeyModifierShift },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        UIKeyCommand command;
        ASSERT_TRUE(TrelmKeyCommandForName(row.name, command));
        EXPECT_EQ(command.input, row.input);
        EXPECT_EQ(command.modifierFlags, row.flags);
        // The way back from command to key gives the same name except for a capital, whose shift
        // flag turns it into "left shift".
        if (std::string(row.name) != "A")
        {
            EXPECT_EQ(TrelmKeyCodeForCommand(command), StringToKey(row.name));
        }
    }
    UIKeyCommand command;
    // Refused names: an empty one, keys the list doesn't have, a single byte outside the tables,
    // and a bracketed character the pad lacks.
    for (const char* name : { "", "f1", "world 3", "\x7f", "[x]" })
        EXPECT_FALSE(TrelmKeyCommandForName(name, command)) << name;

    // An input file takes exactly the names that find a command: the named keys, and every name
    // of one byte or one bracketed byte a line can hold (no blank or control byte) agree.
    std::vector<std::string> names = { "up", "down", "left", "right", "escape", "caps lock", "left shift", "left ctrl", "left alt", "left cmd",
                                       "space", "tab", "return", "backspace", "enter", "equals", "right shift", "f1", "", "[]", "[10]" };
    // Covers 223 byte values, each bare and in brackets, so the two name checks can't drift apart
    // on one character. Values above 127 are included as single bytes, though none of them finds a
    // command.
    for (int c = 33; c < 256; ++c)
    {
        names.push_back(std::string(1, char(c)));
        names.push_back("[" + std::string(1, char(c)) + "]");
    }
    for (const std::string& name : names)
        EXPECT_EQ(TrelmKeyCommandForName(name.c_str(), command), IsHostKeyName(name)) << "'" << name << "'";
}
}

namespace
{
// A hand-written file's key lines, delivered tick by tick to the key window's root view, with an
// input frame per tick.
TEST_F(TrelmKeyCommandsTests, ReplayedKeyLinesReachTheEngineFrameByFrame)
{
    // The receiver looks for the view through the key window and its root controller, so the whole
    // chain has to be in place before any line is delivered.
    UIWindow* window = new UIWindow();
    window->initWithFrame(CGRectMake(0, 0, 100, 100));
    UIViewController* controller = new UIViewController();
    controller->setView(m_View);
    window->setRootViewController(controller);
    window->makeKeyAndVisible();

    const std::string text = "trelm-input 1\n"
                             "screen 100 100 1 0 0 0 0\n"
                             "3 key a down\n"
                             "4 key a up\n"
                             "5 key space down\n"; // a name without a command refuses the file (the host's tests)
    HostInputFile file;
    std::string error;
    ASSERT_TRUE(ParseHostInputFile(text, file, error)) << error;
    TrelmInstallHostKeyReceiver();
    std::vector<std::string> frames;
    // The position runs on across ticks, so each event is delivered once; this relies on the
    // events being in tick order.
    size_t next = 0;
    for (long tick = 0; tick <= 5; ++tick)
    {
        // Emptied every tick, so a frame's string shows just the events of that tick.
        GetGUIEventManager().Clear();
        for (; next < file.events.size() && file.events[next].tick == tick; ++next)
            ASSERT_TRUE(DeliverHostInputEvent(file.events[next]));
        // Each frame becomes one string: whether 'a' went down, the typed text in quotes, then the
        // types of the queued events.
        std::string frame = std::string(m_Input->GetKeyDown('a') ? "a down" : "-") + " '" + m_Input->GetInputString().c_str() + "'";
        for (size_t i = 0; i < GetGUIEventManager().GetEventCount(); ++i)
            frame += " " + std::to_string(GetGUIEventManager().GetEvent(i).m_Type);
        frames.push_back(frame);
        // Ends the frame, so the press of 'a' and its text at tick 3 are gone at tick 4.
        m_Input->InputEndFrame();
    }
    // The receiver is a process-wide setting; it is removed so later tests don't send keys to this
    // window.
    SetHostKeyReceiver(nullptr);
    // Type 4 is a key down and 5 a key up. Tick 3 shows the press and its text, tick 4 only the
    // release, and tick 5 a blank typed by space.
    EXPECT_EQ((std::vector<std::string>{ "- ''", "- ''", "- ''", "a down 'a' 4", "- '' 5", "- ' ' 4" }), frames);
    // Takes the chain apart from the window down; m_View itself is left for TearDown to release.
    window->setRootViewController(nullptr);
    controller->release();
    window->release();
}
}

namespace
{
// Queues typed text as SDL would send it. The text must fit the event's fixed buffer, since
// snprintf cuts off the rest; SDL copies the event, so the local one may go out of scope.
void PushText(const char* text)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::snprintf(event.text.text, sizeof(event.text.text), "%s", text);
    SDL_PushEvent(&event);
}

// Queues a key press with no modifiers and no matching release.
void PushKey(SDL_Keycode key)
{
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
}

// Runs only with a display (CI runs it under Xvfb through the KeyboardUnderXvfb test).
TEST(TrelmKeyboardWindowTests, TypedTextReachesTheOpenKeyboardAndEscapeCancels)
{
    // Skips before anything is created, so there is nothing to undo.
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display: the window host runs only under X (xvfb-run)";
    HostOptions options;
    std::string error;
    WindowHost* host = WindowHost::Open(options, "TrelmKeyboardWindowTests", &error);
    ASSERT_NE(nullptr, host) << error;
    InputManager* input = CreateObjectFromCode<InputManager>();
    SetManagerBySlot(ManagerContext::kInputManager, input);
    UIWindow* window = new UIWindow();
    window->initWithFrame(UIScreen::mainScreen()->bounds());
    TrelmView* view = new TrelmView();
    view->initWithFrame(UIScreen::mainScreen()->bounds());
    UIViewController* controller = new UIViewController();
    controller->setView(view);
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    // Queued events from opening the window would otherwise be delivered along with the ones
    // pushed below.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); // the window manager's own events

    KeyboardRecord record;
    IPhoneKeyboardCreate(&record, "start ", 0, true, false, false, false, "", 0);
    // No frame runs here to serve the request, so the test takes it and shows the keyboard itself.
    ASSERT_TRUE(IPhoneKeyboardTakeShowRequest());
    KeyboardDelegate::Instance()->show();
    // SDL's text input is switched on during delivery, so one pass is needed before it can be
    // checked.
    host->deliverPendingEvents();
    EXPECT_TRUE(SDL_IsTextInputActive());
    // The text grows from "start " to "start h\xC3\xA9llo", backspace takes the last "o", and the
    // 'a' key adds nothing. The accented letter is two bytes, so text of more than one byte per
    // character has to pass through whole.
    PushText("h\xC3\xA9");
    PushText("llo");
    PushKey(SDLK_BACKSPACE);
    PushKey(SDLK_a); // no key command while typing: its text comes as SDL_TEXTINPUT
    host->deliverPendingEvents();
    EXPECT_EQ(IPhoneKeyboardGetText(), "start h\xC3\xA9ll");
    EXPECT_EQ(view->keyCommands(), nullptr);
    // Escape goes to the open keyboard: it cancels the edit, and the view offers its commands
    // again.
    PushKey(SDLK_ESCAPE);
    host->deliverPendingEvents();
    EXPECT_EQ(IPhoneKeyboardGetStatus(), KeyboardStatus::Canceled);
    EXPECT_EQ(IPhoneKeyboardGetText(), "start ") << "a cancel reads the initial text";
    EXPECT_NE(view->keyCommands(), nullptr);

    // The hide takes effect on SDL's side only with the next delivery, as the show did.
    KeyboardDelegate::Instance()->hideUIDelayed();
    host->deliverPendingEvents();
    EXPECT_FALSE(SDL_IsTextInputActive()) << "it follows the keyboard";
    NSRunLoop::mainRunLoop().reset();
    window->setRootViewController(nullptr);
    controller->release();
    view->release();
    window->release();
    // The slot is emptied before the manager is destroyed, and the host goes last, after the views
    // that were shown in its window.
    SetManagerBySlot(ManagerContext::kInputManager, nullptr);
    Object::DestroyObject(input);
    delete host;
}

// Every key the window host names, with and without shift, fires a command (a recording's key
// lines replay).
TEST(TrelmKeyCommandsHostTests, EveryWindowKeyNameHasACommand)
{
    // Walks the key codes 1 to 127, then jumps to 0x40000000, where SDL puts keys without a
    // character as that bit plus the scancode; 512 scancodes are tried from there.
    for (int32_t sym = 1; sym < 0x40000200; sym = sym < 127 ? sym + 1 : (sym == 127 ? 0x40000000 : sym + 1))
        for (uint16_t modifiers : { uint16_t(KMOD_NONE), uint16_t(KMOD_LSHIFT), uint16_t(KMOD_NUM) })
        {
            const std::string name = HostKeyNameForSDLKey(sym, modifiers);
            UIKeyCommand command;
            // An empty name means the host has no name for this key, so no command is expected.
            if (!name.empty())
            {
                EXPECT_TRUE(TrelmKeyCommandForName(name.c_str(), command)) << name;
            }
        }
}

// With the new input system's devices running, a command's input also reaches the hardware
// keyboard as text: shift + A is the key "left shift" and the text "A".
TEST_F(NativeInputSystemFixture, AShiftedLetterCommandIsTextForTheHardwareKeyboard)
{
    // The state is registered before it is initialised, and at the end it is shut down and
    // unregistered before its memory is freed.
    NewInputState* state = TRELM_NEW(NewInputState, kMemInput)(kMemInput);
    SetNewInputState(state);
    NewInputInit(*state);
    TrelmView* view = new TrelmView();
    view->initWithFrame(CGRectMake(0, 0, 100, 100));
    view->handleCommand(UIKeyCommand::keyCommandWithInput("A", UIKeyModifierShift, "handleCommand:"));
    // The command only queues its input events; this update delivers them to the fixture's script,
    // where they are counted.
    NativeInputSystem::Update(kNativeInputUpdateDynamic);
    std::vector<RecordedEvent> texts;
    for (const RecordedEvent& event : script.delivered)
        if (event.header.type == kInputEventText)
            texts.push_back(event);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].header.deviceId, state->keyboardDeviceId);
    int32_t character = 0;
    // The character lies 20 bytes into the text event; memcpy reads it without needing the byte
    // buffer to be aligned for an int32_t.
    std::memcpy(&character, texts[0].bytes.data() + 20, sizeof(character));
    EXPECT_EQ(character, 'A');
    EXPECT_EQ(script.delivered.size(), 2u) << "and the key state of left shift";
    view->release();
    NewInputShutdown(*state);
    SetNewInputState(nullptr);
    TRELM_DELETE(state, kMemInput);
    GetGUIEventManager().Clear();
}
}
