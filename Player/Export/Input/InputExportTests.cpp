// The input calls through the script API: TrelmEngine.Input's members on the bound calls.

#include "Player/Export/Input/InputExport.h"

#include "Runtime/Input/NativeTouch.h"
#include "TestSupport/Input/TestPlatformCalls.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Player/Export/ExportTestSupport.h"
#include "Player/Export/InternalCallBindings.h"
#include "Runtime/Input/InputManager.h"
#include "Scripts/Engine/Core/Input.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

using TrelmEngine::Input;
using TrelmEngine::KeyCode;

// The touches reach scripts byte for byte: the script API's touch types are the engine's.
static_assert(int(TrelmEngine::TouchType::Direct) == int(NativeTouchType::kDirect) &&
              int(TrelmEngine::TouchType::Indirect) == int(NativeTouchType::kIndirect) &&
              int(TrelmEngine::TouchType::Stylus) == int(NativeTouchType::kStylus));

namespace
{
class InputExportTests : public ::testing::Test
{
protected:
    // The fixture gives each test its own input manager in the manager slot. Tests that need the
    // slot empty must use plain TEST with another suite name, as InputExportNoManagerTests does.
    void SetUp() override
    {
        m_Input = CreateObjectFromCode<InputManager>();
        SetManagerBySlot(ManagerContext::kInputManager, m_Input);
    }

    void TearDown() override
    {
        // The slot is emptied before the object is destroyed, so GetInputManagerPtr() never
        // returns a destroyed manager. A pointer left here would also fail the test that expects
        // no manager.
        SetManagerBySlot(ManagerContext::kInputManager, nullptr);
        Object::DestroyObject(m_Input);
    }

    InputManager* m_Input = nullptr;
    TestPlatformCalls m_Platform;
};

// Builds a record in which only finger, phase, x, tap count and type have meaningful values. The
// other bytes keep the fill pattern, so the records can be compared with memcmp as a whole.
NativeTouch MakeTouch(int32_t finger, int32_t phase, float x)
{
    NativeTouch touch;
    std::memset(&touch, 0xA5, sizeof(touch)); // every byte set: what is copied shows
    touch.fingerId = finger;
    touch.phase = phase;
    touch.position[0] = x;
    touch.tapCount = 2;
    touch.type = NativeTouchType::kDirect;
    return touch;
}
}

// Runs without the fixture, so the slot stays empty. Reads and setters alike must raise the same
// message.
TEST(InputExportNoManagerTests, EveryReadOfTheManagerRaisesWithoutIt)
{
    // Stops here if an earlier test left a manager behind, because none of the cases below would
    // then raise.
    ASSERT_EQ(nullptr, GetInputManagerPtr());
    const std::string raised = "TrelmEngine.TrelmException: TrelmEngine.Input is not available: the input manager is not loaded.";
    Tarnix::String* name = Tarnix::String::New("Horizontal");
    const struct
    {
        const char* what;
        // Each lambda has a type of its own, and some capture the name. std::function lets them
        // share one table.
        std::function<void()> call;
    } cases[] = {
        { "GetKey", [] { Input::GetKey(KeyCode(32)); } },
        { "GetMouseButtonDown", [] { Input::GetMouseButtonDown(0); } },
        { "GetAxis", [name] { Input::GetAxis(name); } },
        { "GetButtonUp", [name] { Input::GetButtonUp(name); } },
        { "anyKeyDown", [] { Input::GetAnyKeyDown(); } },
        { "mousePosition", [] { Input::GetMousePosition(); } },
        { "inputString", [] { Input::GetInputString(); } },
        { "set compositionCursorPos", [] { Input::SetCompositionCursorPos(TrelmEngine::Vector2 { 1.0f, 2.0f }); } },
        { "set imeCompositionMode", [] { Input::SetIMECompositionMode(TrelmEngine::IMECompositionMode(1)); } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(raised, ExportTest::RaisedBy(c.call)) << c.what;
    // Key code 0 and the platform's records need no manager.
    EXPECT_EQ("", ExportTest::RaisedBy([] { Input::GetKey(KeyCode(0)); }));
    EXPECT_EQ("", ExportTest::RaisedBy([] { Input::GetTouchCount(); }));
}

// Both an empty touch list and a missing mouse come from the platform object as constructed; this
// test sets nothing on it.
TEST_F(InputExportTests, WithoutTouchesTheArrayIsEmptyAndEveryIndexRaises)
{
    EXPECT_EQ(0, Input::GetTouchCount());
    // Without touches the result is an array of length 0, not null, so a script can loop over it
    // unchecked.
    Tarnix::ArrayOf<TrelmEngine::Touch>* touches = Input::GetTouches();
    ASSERT_NE(nullptr, touches);
    EXPECT_EQ(0, touches->GetLength());
    EXPECT_EQ("System.ArgumentException: Index out of bounds.", ExportTest::RaisedBy([] { Input::GetTouch(0); }));
    // A negative index gets the same message as one past the end.
    EXPECT_EQ("System.ArgumentException: Index out of bounds.", ExportTest::RaisedBy([] { Input::GetTouch(-1); }));
    EXPECT_TRUE(Input::GetTouchSupported());
    EXPECT_FALSE(Input::GetMousePresent());
}

// A script touch is the native record followed by reserved bytes. The records are filled with
// 0xA5, so copying too many bytes would leave a non-zero value in bytes 68 to 71, and copying too
// few would fail the comparison with the published record.
TEST_F(InputExportTests, TouchesAreNewArraysOfTheRecordsWithTheirLastFourBytesZero)
{
    const NativeTouch published[] = { MakeTouch(0, kTouchBegan, 10.0f), MakeTouch(5, kTouchMoved, 20.0f) };
    m_Platform.touches.assign(published, published + 2);
    Tarnix::ArrayOf<TrelmEngine::Touch>* first = Input::GetTouches();
    Tarnix::ArrayOf<TrelmEngine::Touch>* second = Input::GetTouches();
    ASSERT_NE(first, second) << "a new array on every read";
    ASSERT_EQ(2, first->GetLength());
    ASSERT_EQ(2, second->GetLength());
    // Compares the two arrays over whole elements, reserved bytes included, so an uninitialised
    // tail would show up here too.
    EXPECT_EQ(0, std::memcmp(first->Data(), second->Data(), 2 * sizeof(TrelmEngine::Touch)));
    for (int i = 0; i < 2; ++i)
    {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&first->Data()[i]);
        EXPECT_EQ(0, std::memcmp(bytes, &published[i], sizeof(NativeTouch))) << "touch " << i;
        EXPECT_EQ(0, bytes[68] | bytes[69] | bytes[70] | bytes[71]) << "touch " << i << ": bytes 68-71";
    }
    // The index is the position in the published list, not the finger: index 1 gives the touch
    // with finger 5.
    TrelmEngine::Touch one = Input::GetTouch(1);
    EXPECT_EQ(5, one.GetTouchId());
    EXPECT_EQ(20.0f, one.GetPoint().x);
    EXPECT_EQ(2, one.GetTaps());
    EXPECT_EQ(TrelmEngine::TouchPhase::Moved, one.GetStage());
    EXPECT_EQ(TrelmEngine::TouchType::Direct, one.GetKind());
    EXPECT_EQ(0, one.m_Reserved);
    // Two touches are published, so 2 is the first index past the end.
    EXPECT_EQ("System.ArgumentException: Index out of bounds.", ExportTest::RaisedBy([] { Input::GetTouch(2); }));

    // The reset of the axes must reach the platform exactly once, which the counter below checks.
    Input::ResetInputAxes();
    EXPECT_EQ(0, Input::GetTouchCount()) << "the reset clears the platform's records";
    EXPECT_EQ(1, m_Platform.touchResets);
}

TEST_F(InputExportTests, MultiTouchAndMouseAreThePlatformsAnswers)
{
    for (const bool answer : { true, false })
    {
        m_Platform.multiTouchEnabled = answer;
        // The mouse flag is always the opposite of the multi-touch flag, so a call that returned
        // the wrong one would fail in both passes.
        m_Platform.mousePresent = !answer;
        EXPECT_EQ(answer, Input::GetMultiTouchEnabled());
        EXPECT_EQ(!answer, Input::GetMousePresent());
    }
}

TEST_F(InputExportTests, KeysAndButtonsCheckTheirCodes)
{
    // Key code 0 is accepted and reads as not pressed; it is not treated as an invalid code.
    EXPECT_FALSE(Input::GetKey(KeyCode(0)));
    EXPECT_EQ("", ExportTest::RaisedBy([] { Input::GetKeyDown(KeyCode(0)); }));
    // One code below the range and one above it: both must be refused, whichever of the key calls
    // gets them.
    for (int32_t bad : { -1, 670 })
    {
        EXPECT_EQ("System.ArgumentException: Invalid KeyCode enum.", ExportTest::RaisedBy([bad] { Input::GetKey(KeyCode(bad)); })) << bad;
        EXPECT_EQ("System.ArgumentException: Invalid KeyCode enum.", ExportTest::RaisedBy([bad] { Input::GetKeyUp(KeyCode(bad)); })) << bad;
    }
    // Button 6 is read successfully further down, so 7 is the first index that is refused.
    for (int32_t bad : { -1, 7 })
        EXPECT_EQ("System.ArgumentException: Invalid mouse button index.", ExportTest::RaisedBy([bad] { Input::GetMouseButton(bad); })) << bad;

    // Down and up again before the frame reads it: held, down and up all in that frame.
    m_Input->SetKeyState(32, true);
    m_Input->SetKeyState(32, false);
    EXPECT_TRUE(Input::GetKey(KeyCode(32)));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode(32)));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode(32)));
    EXPECT_TRUE(Input::GetAnyKeyDown());
    // Mouse buttons are read from the key states: key code 329 answers for button 6. It is pressed
    // and not released, so held and down are true and up is false.
    m_Input->SetKeyState(329, true);
    EXPECT_TRUE(Input::GetMouseButton(6));
    EXPECT_TRUE(Input::GetMouseButtonDown(6));
    EXPECT_FALSE(Input::GetMouseButtonUp(6));
    EXPECT_FALSE(Input::GetButton(nullptr)) << "no axis has the empty name";
    // An unknown axis name reads as 0 and does not raise.
    EXPECT_EQ(0.0f, Input::GetAxis(Tarnix::String::New("no such axis")));
}

TEST_F(InputExportTests, MouseAndCompositionValues)
{
    m_Input->SetMousePosition(12.5f, 40.0f);
    m_Input->SetMouseScrollDelta(1.0f, -2.0f);
    const TrelmEngine::Vector3 position = Input::GetMousePosition();
    EXPECT_EQ(12.5f, position.x);
    EXPECT_EQ(40.0f, position.y);
    // The manager is given only x and y; the script vector's z is filled with 0.
    EXPECT_EQ(0.0f, position.z);
    EXPECT_EQ(-2.0f, Input::GetMouseScrollDelta().y);

    Input::SetCompositionCursorPos(TrelmEngine::Vector2{ 3.0f, 4.0f });
    EXPECT_EQ(4.0f, Input::GetCompositionCursorPos().y);
    Input::SetIMECompositionMode(TrelmEngine::IMECompositionMode(7));
    EXPECT_EQ(TrelmEngine::IMECompositionMode(7), Input::GetIMECompositionMode()) << "stored without a range check";
    m_Input->AppendInputString("ab");
    Tarnix::String* typed = Input::GetInputString();
    ASSERT_NE(nullptr, typed);
    EXPECT_EQ(2, typed->GetLength());
    // With no composition going on, the string is empty but not null, otherwise GetLength() could
    // not be called on it.
    EXPECT_EQ(0, Input::GetCompositionString()->GetLength());
}

// Walks the linked list of script call sites, keeps those of the two input classes and looks up
// each full signature in the table. This ties the script side and the native side together:
// changing a parameter type on one side alone fails here.
TEST(InputExportSignatures, EveryScriptCallSiteOfInputNamesABoundSignatureExactly)
{
    const InternalCallBindingTable& table = GetInputBindings();
    size_t sites = 0;
    for (Tarnix::InternalCallSiteBase* site = Tarnix::InternalCallSiteBase::GetFirst(); site != nullptr; site = site->GetNext())
    {
        const std::string signature = site->GetSignature();
        // rfind with position 0 can only match at the start of the string, so this is a prefix
        // test that does not search the rest.
        if (signature.rfind("TrelmEngine.Input::", 0) != 0 && signature.rfind("TrelmEngineInternal.Input.NativeInputSystem::", 0) != 0)
            continue;
        ++sites;
        const InternalCallBinding* row = nullptr;
        // The whole signature is compared, parameters included, because a lookup by name alone
        // would hide a wrong parameter list.
        for (size_t i = 0; i < table.count; ++i)
            if (signature == table.bindings[i].signature)
                row = &table.bindings[i];
        // This has to be an ASSERT, since the row is dereferenced on the next line.
        ASSERT_NE(nullptr, row) << signature << " is no signature of the bindings (it would only resolve by its name)";
        EXPECT_EQ(row->function, ExportTest::ResolveSignature(signature.c_str())) << signature;
    }
    // Each site has found its row by now, so a larger table count means that a bound function has
    // no script call site.
    EXPECT_EQ(table.count, sites) << "one script call site per bound call";
}
