/*
 * Drives one InputManager, held in its manager slot beside a TimeManager on a test clock, and
 * checks what scripts would read from it. Keys, mouse and joystick values go in first, then a
 * frame moves the axes, and the end of frame clears what belonged to that frame. Key and button
 * queries read the key sets directly, so they answer without a frame, while axis values change
 * only when a frame is processed. The later tests cover the stored layout of both managers, the
 * joystick names asked from the platform, and the named-device list.
 */
#include "Runtime/Input/InputManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/JoystickNames.h"
#include "Runtime/Input/TimeManager.h"
#include "TestSupport/Input/TestPlatformCalls.h"
#include "TestSupport/ObjectModel/TypeTreeTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Both managers are created anew for each test, so no key, axis or device entry carries over. The
// joystick name list is reached through JoystickNames instead of the fixture, so it is not renewed
// here.
class InputManagerTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Platform.clock = 10.0;
        m_Time = CreateObjectFromCode<TimeManager>();
        SetManagerBySlot(ManagerContext::kTimeManager, m_Time);
        m_Input = CreateObjectFromCode<InputManager>();
        SetManagerBySlot(ManagerContext::kInputManager, m_Input);
        // Past the non-advancing and the nominal frame: later frames advance by what the clock did.
        m_Time->Update();
        *m_Platform.clock += 0.02;
        m_Time->Update();
    }

    // Both slots are emptied before either object is destroyed, so no slot ever points at a dead
    // manager.
    void TearDown() override
    {
        SetManagerBySlot(ManagerContext::kInputManager, nullptr);
        SetManagerBySlot(ManagerContext::kTimeManager, nullptr);
        Object::DestroyObject(m_Input);
        Object::DestroyObject(m_Time);
    }

    // One frame of dt seconds: the clock, then the axes.
    void Frame(double dt = 0.1)
    {
        *m_Platform.clock += dt;
        // The time manager goes first because ProcessInput moves the axes by the current delta;
        // the other way round they would move by the previous frame's. The end of frame is
        // deliberately not part of this helper: a test that needs the per-frame key sets cleared
        // calls InputEndFrame itself.
        m_Time->Update();
        m_Input->ProcessInput();
    }

    // Takes effect at once in the key sets; an axis follows only at the next Frame.
    void Press(const char* key) { m_Input->SetKeyState(StringToKey(key), true); }
    void Release(const char* key) { m_Input->SetKeyState(StringToKey(key), false); }

    TestPlatformCalls m_Platform;
    TimeManager* m_Time = nullptr;
    InputManager* m_Input = nullptr;
};
}

TEST_F(InputManagerTests, DefaultAxes)
{
    // Must stop the test on failure, since the loop below indexes 0 to 17 directly.
    ASSERT_EQ(m_Input->GetAxisCount(), 18u);
    // The order is part of the behaviour: names repeat, and on equal magnitudes the earlier axis
    // wins, so "Horizontal" at 0 goes before its joystick twin at 9.
    const char* const names[] = { "Horizontal", "Vertical", "Fire1", "Fire2", "Fire3", "Jump", "Mouse X", "Mouse Y", "Mouse ScrollWheel",
        "Horizontal", "Vertical", "Fire1", "Fire2", "Fire3", "Jump", "Submit", "Submit", "Cancel" };
    for (size_t i = 0; i < 18; ++i)
    {
        EXPECT_STREQ(m_Input->GetAxis(i).GetName().c_str(), names[i]) << i;
        EXPECT_EQ(m_Input->GetAxis(i).GetNameHash(), InputAxis::HashName(names[i]));
    }
    const InputAxis& horizontal = m_Input->GetAxis(0);
    EXPECT_EQ(horizontal.positiveButton, StringToKey("right"));
    EXPECT_EQ(horizontal.altNegativeButton, StringToKey("a"));
    EXPECT_TRUE(horizontal.snap);
    EXPECT_FLOAT_EQ(horizontal.dead, 0.001f);
    // Index 10 is the second "Vertical". Its axis number is a zero-based column of the joystick
    // table, so 1 is the second column.
    const InputAxis& joystickVertical = m_Input->GetAxis(10);
    EXPECT_EQ(joystickVertical.type, kJoystickAxis);
    EXPECT_EQ(joystickVertical.axis, 1);
    EXPECT_TRUE(joystickVertical.invert);
    EXPECT_FLOAT_EQ(joystickVertical.dead, 0.19f);
    EXPECT_EQ(m_Input->GetAxis(16).altPositiveButton, StringToKey("space"));
    EXPECT_EQ(m_Input->GetAxis(17).altPositiveButton, 331);

    // Emptied first, so that a count of 18 afterwards can only come from Reset installing them.
    m_Input->RemoveAllAxes();
    m_Input->Reset();
    EXPECT_EQ(m_Input->GetAxisCount(), 18u) << "Reset installs the defaults again";
}

TEST_F(InputManagerTests, NameHashIsFnv1a)
{
    // FNV-1a 32-bit reference values (offset basis 2166136261, prime 16777619).
    EXPECT_EQ(InputAxis::HashName(""), 2166136261u);
    // One round of the hash: the basis 0x811c9dc5 xor the byte 0x61 gives 0x811c9da4, and times
    // the prime, kept to 32 bits, that is 0xe40c292c.
    EXPECT_EQ(InputAxis::HashName("a"), 0xe40c292cu);
    EXPECT_EQ(InputAxis::HashName("foobar"), 0xbf9cf968u);
}

TEST_F(InputManagerTests, KeyAxisMovesSnapsAndFallsBack)
{
    // One frame of the table: a null key means no change, and the expected value is the one after
    // that frame.
    struct Step
    {
        const char* press;
        const char* release;
        float expected;
    };
    // "Horizontal": sensitivity 3, gravity 3, snap; frames of 0.1 s.
    const Step steps[] = {
        { "right", nullptr, 0.3f }, { nullptr, nullptr, 0.6f }, { nullptr, nullptr, 0.9f }, { nullptr, nullptr, 1.0f },
        { nullptr, "right", 0.7f }, { nullptr, nullptr, 0.4f },
        { "left", nullptr, 0.0f },  // snap: the opposite direction starts from 0
        { nullptr, nullptr, -0.3f },
        { "d", nullptr, -0.3f },    // both directions held: the value holds
        { nullptr, "left", 0.0f },  // snap again
        { nullptr, "d", 0.0f },
    };
    // At 3 per second a 0.1 s frame moves the value by 0.3, so the fourth frame would reach 1.2
    // and is held at 1.0; after the release gravity takes it to 0.7 and 0.4. The frame in which
    // "left" snaps ends on 0, and only the next one reaches -0.3. Each step builds on the value
    // left by the one before, so the rows cannot be reordered.
    for (const Step& step : steps)
    {
        if (step.press != nullptr)
            Press(step.press);
        if (step.release != nullptr)
            Release(step.release);
        Frame();
        // Needed in every step: a key counts as held while its went-down bit is set, so without
        // the clearing "right" would still read as held in the frame of its release. Axis values
        // survive this call, which is why they can be read after it.
        m_Input->InputEndFrame();
        EXPECT_NEAR(m_Input->GetAxis("Horizontal"), step.expected, 1e-5) << (step.press ? step.press : "") << (step.release ? step.release : "");
    }
}

TEST_F(InputManagerTests, RawValueOfKeyAxes)
{
    Press("up");
    Frame();
    // The raw value jumps straight to the full direction, while the smoothed one has made a single
    // step of 3 * 0.1.
    EXPECT_EQ(m_Input->GetAxisRaw("Vertical"), 1.0f);
    EXPECT_NEAR(m_Input->GetAxis("Vertical"), 0.3f, 1e-5);
    // Ends the frame of the press, so that "up" is really gone after its release and "s" alone
    // decides the sign.
    m_Input->InputEndFrame();
    Release("up");
    Press("s");
    Frame();
    EXPECT_EQ(m_Input->GetAxisRaw("Vertical"), -1.0f);
    EXPECT_EQ(m_Input->GetAxis("Nothing"), 0.0f);
    EXPECT_EQ(m_Input->GetAxisRaw("Nothing"), 0.0f);
}

TEST_F(InputManagerTests, JoystickAxesDeadZoneInversionAndRowZero)
{
    struct Case
    {
        float raw;
        float horizontal; // dead 0.19, sensitivity 1
        float vertical;   // the same, inverted
    };
    // The range beyond the dead zone is stretched back to 0..1: (0.595 - 0.19) / (1 - 0.19) =
    // 0.405 / 0.81 = 0.5, with the sign kept for negative input. 0.1 lies inside the dead zone and
    // gives 0, and 3.0 is limited to 1.
    const Case cases[] = {
        { 0.1f, 0.0f, 0.0f }, { 0.595f, 0.5f, -0.5f }, { 1.0f, 1.0f, -1.0f }, { -0.595f, -0.5f, 0.5f }, { 3.0f, 1.0f, -1.0f },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.raw);
        // Written to joystick 3 only; the default axes see it through row 0, which ProcessInput
        // fills before it moves them.
        m_Input->SetJoystickAxisValue(3, 0, c.raw);
        m_Input->SetJoystickAxisValue(3, 1, c.raw);
        Frame();
        EXPECT_NEAR(m_Input->GetAxis("Horizontal"), c.horizontal, 1e-6);
        EXPECT_NEAR(m_Input->GetAxis("Vertical"), c.vertical, 1e-6);
        EXPECT_NEAR(m_Input->GetAxisRaw("Vertical"), c.vertical, 1e-6) << "joystick axes: the value";
        // The table keeps the raw number, 3.0 in the last case: dead zone, inversion and limit are
        // applied by the axis, not by the row.
        EXPECT_EQ(m_Input->GetJoystickAxisValue(0, 0), c.raw) << "row 0 takes the largest magnitude";
    }

    // Row 0: the largest magnitude over the joysticks, the lower row on a tie.
    m_Input->SetJoystickAxisValue(3, 0, 0.0f);
    // Magnitudes are compared but the signed value is taken: 0.75 beats 0.5, so row 0 gets -0.75.
    // Column 6 holds the tie, 0.25 in row 4 against -0.25 in row 9.
    m_Input->SetJoystickAxisValue(2, 5, -0.75f);
    m_Input->SetJoystickAxisValue(7, 5, 0.5f);
    m_Input->SetJoystickAxisValue(4, 6, 0.25f);
    m_Input->SetJoystickAxisValue(9, 6, -0.25f);
    Frame();
    EXPECT_EQ(m_Input->GetJoystickAxisValue(0, 5), -0.75f);
    EXPECT_EQ(m_Input->GetJoystickAxisValue(0, 6), 0.25f);

    // Outside the table: ignored, read as 0.
    m_Input->SetJoystickAxisValue(17, 0, 1.0f);
    // Valid rows are 0 to 16 and valid columns 0 to 27, so 17 and 28 are the first indices past
    // each end.
    m_Input->SetJoystickAxisValue(0, 28, 1.0f);
    m_Input->SetJoystickAxisValue(-1, 0, 1.0f);
    EXPECT_EQ(m_Input->GetJoystickAxisValue(17, 0), 0.0f);
    EXPECT_EQ(m_Input->GetJoystickAxisValue(0, -1), 0.0f);
}

TEST_F(InputManagerTests, LargerMagnitudeWinsAndTheKeyboardWinsTies)
{
    m_Input->SetJoystickAxisValue(1, 0, 0.595f);
    Press("right");
    Frame(); // keys 0.3, joystick 0.5
    EXPECT_NEAR(m_Input->GetAxis("Horizontal"), 0.5f, 1e-6);
    m_Input->SetJoystickAxisValue(1, 0, -1.0f);
    // The keys go on from 0.3 through 0.6 and 0.9 to the limit 1.0, where the last frame leaves
    // them. Both axes must sit exactly at their limits, since the tie rule applies only to equal
    // magnitudes.
    for (int i = 0; i < 4; ++i)
        Frame(); // keys 1.0, joystick -1.0
    EXPECT_EQ(m_Input->GetAxis("Horizontal"), 1.0f) << "equal magnitudes: the earlier axis";
}

TEST_F(InputManagerTests, MouseAxes)
{
    m_Input->SetMouseDelta(10.0f, -4.0f);
    m_Input->SetMouseScrollDelta(0.0f, 2.0f);
    Frame();
    // The factor is 0.1 for all three: 10 gives 1.0, -4 gives -0.4 and a scroll of 2 gives 0.2.
    EXPECT_NEAR(m_Input->GetAxis("Mouse X"), 1.0f, 1e-6);
    EXPECT_NEAR(m_Input->GetAxis("Mouse Y"), -0.4f, 1e-6);
    EXPECT_NEAR(m_Input->GetAxis("Mouse ScrollWheel"), 0.2f, 1e-6);
    EXPECT_NEAR(m_Input->GetAxisRaw("Mouse X"), 1.0f, 1e-6) << "mouse axes: the value";
    m_Input->InputEndFrame();
    // The cleared delta reaches the axis only in this frame; it then drops to 0 at once, without
    // the gradual fall of a key axis.
    Frame();
    EXPECT_EQ(m_Input->GetAxis("Mouse X"), 0.0f);
}

TEST_F(InputManagerTests, PressAndReleaseWithinOneFrame)
{
    Press("space");
    Release("space");
    // The key is already up here; it reads as held because its went-down bit stays until
    // InputEndFrame.
    EXPECT_TRUE(m_Input->GetKey(StringToKey("space")));
    EXPECT_TRUE(m_Input->GetKeyDown(StringToKey("space")));
    EXPECT_TRUE(m_Input->GetKeyUp(StringToKey("space")));
    EXPECT_TRUE(m_Input->GetButton("Jump"));
    EXPECT_TRUE(m_Input->GetButtonDown("Jump"));
    EXPECT_TRUE(m_Input->GetButtonUp("Jump"));
    EXPECT_TRUE(m_Input->GetButtonDown("Submit")) << "alt positive of the second Submit";
    EXPECT_TRUE(m_Input->GetAnyKeyThisFrame());
    m_Input->InputEndFrame();
    EXPECT_FALSE(m_Input->GetKey(StringToKey("space")));
    EXPECT_FALSE(m_Input->GetButton("Jump"));
    EXPECT_FALSE(m_Input->GetButtonUp("Jump"));
    EXPECT_FALSE(m_Input->GetAnyKeyThisFrame());

    // Held over frames: down only in the first.
    Press("return");
    m_Input->InputEndFrame();
    // A repeated press of a key that is still down is not a new press, so it must not set the
    // went-down bit again.
    Press("return");
    EXPECT_TRUE(m_Input->GetButton("Submit"));
    EXPECT_FALSE(m_Input->GetButtonDown("Submit"));
}

TEST_F(InputManagerTests, ButtonDownAndUpOnlyForKeyAxes)
{
    InputAxis probe;
    probe.SetName("Probe");
    // A mouse axis that also names a key: GetButton looks at axes of any type, the down and up
    // queries at key axes alone.
    probe.type = kMouseMovement;
    probe.positiveButton = StringToKey("p");
    m_Input->AddAxis(probe);
    Press("p");
    EXPECT_TRUE(m_Input->GetButton("Probe"));
    EXPECT_FALSE(m_Input->GetButtonDown("Probe"));
    Release("p");
    // "p" did go up in this frame, so only the axis type can make this false.
    EXPECT_FALSE(m_Input->GetButtonUp("Probe"));
    EXPECT_FALSE(m_Input->GetButton("Nothing"));
}

TEST_F(InputManagerTests, KeyCodesOutsideTheTableAreIgnored)
{
    // 670 is the telling case: the key sets are stored as (670 + 31) / 32 = 21 words, which is 672
    // bits, so there is room for this code and only a check against the code range keeps it out.
    for (int32_t code : { 670, 700, 100000, -1, -700 })
    {
        m_Input->SetKeyState(code, true);
        EXPECT_FALSE(m_Input->GetKey(code));
        EXPECT_FALSE(m_Input->GetKeyDown(code));
        m_Input->SetKeyState(code, false);
        EXPECT_FALSE(m_Input->GetKeyUp(code));
    }
    EXPECT_FALSE(m_Input->GetAnyKeyThisFrame());
    m_Input->SetKeyState(669, true);
    EXPECT_TRUE(m_Input->GetKeyDown(669)) << "the last code is a key";
}

TEST_F(InputManagerTests, EndFrameAndResetInputAxes)
{
    Press("right");
    m_Input->SetJoystickAxisValue(2, 3, 0.5f);
    m_Input->SetMouseDelta(1.0f, 2.0f);
    m_Input->SetMousePosition(30.0f, 40.0f);
    m_Input->AppendInputString("ab");
    Frame();
    m_Input->InputEndFrame();
    // The end of frame clears the went-down and went-up sets but not the current state. The mouse
    // position stays too, since it is a state and not a change within the frame.
    EXPECT_TRUE(m_Input->GetKey(StringToKey("right"))) << "still held";
    EXPECT_EQ(m_Input->GetMouseDelta()[0], 0.0f);
    EXPECT_EQ(m_Input->GetMousePosition()[0], 30.0f);
    EXPECT_EQ(m_Input->GetInputString().size(), 0u);

    // Goes further than the end of frame: held keys, axis values and the joystick table are zeroed
    // as well, so "right" reads as up until it is pressed again.
    m_Input->CheckConsistency();
    EXPECT_FALSE(m_Input->GetKey(StringToKey("right")));
    EXPECT_EQ(m_Input->GetAxis("Horizontal"), 0.0f);
    EXPECT_EQ(m_Input->GetJoystickAxisValue(2, 3), 0.0f);
}

TEST_F(InputManagerTests, QuitAndTextField)
{
    EXPECT_FALSE(m_Input->ShouldQuit());
    m_Input->QuitApplication(3);
    EXPECT_TRUE(m_Input->ShouldQuit());
    EXPECT_TRUE(m_Input->ShouldExitAfterQuit());
    EXPECT_EQ(m_Input->GetExitCode(), 3);
    m_Input->SetTextFieldInput(true);
    EXPECT_TRUE(m_Input->GetTextFieldInput());
    EXPECT_TRUE(IsTouchSupported());
}

TEST_F(InputManagerTests, JoystickNamesFindOrAdd)
{
    EXPECT_EQ(JoystickNames::FindOrAdd(nullptr), -1);
    const int first = JoystickNames::FindOrAdd("Pad A");
    const int second = JoystickNames::FindOrAdd("Pad B");
    // Compared with the first index and not with fixed numbers, so names already in the shared
    // list do not matter.
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(JoystickNames::FindOrAdd("Pad A"), first);
    EXPECT_STREQ(JoystickNames::Get().GetName(size_t(second)).c_str(), "Pad B");
}

TEST_F(InputManagerTests, StoredLayoutOfBothManagers)
{
    // Pins the serialized form: field names, order, sizes and versions. The four floats of 4 bytes
    // make the 16 of the base, and -1 marks a type without a fixed size.
    EXPECT_EQ(DescribeObjectTypeTree(*m_Time),
              "TimeManager Base 16 #0 v1 meta=0\n"
              "  float Fixed Timestep 4 #1 v1 meta=0\n"
              "  float Maximum Allowed Timestep 4 #2 v1 meta=0\n"
              "  float m_TimeScale 4 #3 v1 meta=0\n"
              "  float Maximum Particle Timestep 4 #4 v1 meta=0\n");
    const std::string input = DescribeObjectTypeTree(*m_Input);
    // Keeps the text up to and including the line break before m_Name. If that field were absent,
    // npos + 1 wraps to 0 and the empty result fails the comparison.
    EXPECT_EQ(input.substr(0, input.find("\n        string m_Name") + 1),
              "InputManager Base -1 #0 v2 meta=8000\n"
              "  vector m_Axes -1 #1 v1 meta=c000\n"
              "    Array Array -1 #2 v1 array meta=8000\n"
              "      int size 4 #3 v1 meta=0\n"
              "      InputAxis data -1 #4 v3 meta=8000\n");
    EXPECT_NE(input.find("      string negativeButton -1"), std::string::npos) << "keys are stored by name";
    const char* const order[] = { "m_Name", "descriptiveName", "descriptiveNegativeName", "negativeButton", "positiveButton",
        "altNegativeButton", "altPositiveButton", "float gravity", "float dead", "float sensitivity", "bool snap", "bool invert",
        "int type", "int axis", "int joyNum" };
    // Each search starts where the previous field was found, so a field that moved ahead of its
    // predecessor is not found. The assert leaves before npos could become a start position.
    size_t at = 0;
    for (const char* field : order)
    {
        const size_t found = input.find(field, at);
        ASSERT_NE(found, std::string::npos) << field;
        at = found;
    }
    EXPECT_NE(input.find("bool invert 1 #"), std::string::npos);
    EXPECT_NE(input.find("meta=4000\n        int type"), std::string::npos) << "aligned after invert";
}

namespace
{
    // At namespace scope because the hook is a plain function pointer and can carry no state of
    // the test; its context argument belongs to the receiver.
    int s_JoystickCount = 0;
    int s_JoystickNameQueries = 0;
    void TestJoystickNames(void* context, void (*receiver)(void* context, const char* name))
    {
        ++s_JoystickNameQueries;
        // Each name is a temporary string, valid only until the receiver returns.
        for (int i = 1; i <= s_JoystickCount; ++i)
            receiver(context, ("pad " + std::to_string(i)).c_str());
    }
}

TEST_F(InputManagerTests, JoystickNamesAreRefreshedAtMostOnceASecond)
{
    const PlatformHooks before = GetPlatformHooks();
    // A full copy with one entry replaced, so the other hooks keep working during the test.
    PlatformHooks calls = before;
    calls.touches.joystickNames = &TestJoystickNames;
    SetPlatformHooks(calls);
    s_JoystickCount = 1;
    s_JoystickNameQueries = 0;
    // The first frame asks at once, because the stored refresh time starts below 0.
    Frame(0.1);
    EXPECT_EQ(s_JoystickNameQueries, 1);
    ASSERT_EQ(JoystickNames::Get().GetCount(), 1u);
    s_JoystickCount = 2; // a second controller connects
    for (int i = 0; i < 9; ++i)
        Frame(0.1);
    EXPECT_EQ(s_JoystickNameQueries, 1);
    EXPECT_EQ(JoystickNames::Get().GetCount(), 1u);
    // Nine frames of 0.1 s made 0.9 s since the query; this one makes 1.05. The larger step keeps
    // clear of exactly 1.0, where rounding of the summed times could decide the result.
    Frame(0.15);
    EXPECT_EQ(s_JoystickNameQueries, 2);
    // The platform reports "pad 1" a second time here, and it must not appear twice.
    ASSERT_EQ(JoystickNames::Get().GetCount(), 2u);
    EXPECT_STREQ(JoystickNames::Get().GetName(1).c_str(), "pad 2");
    SetPlatformHooks(before);
    // The list outlives the fixture, so the names of this test are removed by hand.
    JoystickNames::Clear();
}

// The named-device list: first match by exact text, appended as {name, 1}, -1 for null or
// (without adding) no match; a value set reaches every entry of the name.
TEST_F(InputManagerTests, DeviceNamesFindAddAndSetValues)
{
    // The free functions work on the manager registered in the slot, which is m_Input, so both
    // ways of calling share one list.
    EXPECT_EQ(-1, FindOrAddInputDeviceName(nullptr));
    EXPECT_EQ(-1, m_Input->FindDeviceName("Left Hand", false));
    EXPECT_EQ(0u, m_Input->GetDeviceNameCount()) << "a find without adding adds nothing";
    EXPECT_EQ(0, FindOrAddInputDeviceName("Left Hand"));
    EXPECT_EQ(1, FindOrAddInputDeviceName("Right Hand"));
    EXPECT_EQ(2, FindOrAddInputDeviceName("left hand")) << "names match exactly";
    // New names go to the end, so an index handed out earlier stays valid after later additions.
    EXPECT_EQ(0, FindOrAddInputDeviceName("Left Hand"));
    EXPECT_EQ(1, m_Input->FindDeviceName("Right Hand", false));
    ASSERT_EQ(3u, m_Input->GetDeviceNameCount());
    EXPECT_STREQ("Right Hand", m_Input->GetDeviceName(1).name.c_str());
    EXPECT_EQ(1, m_Input->GetDeviceName(1).value);

    SetInputDeviceNameValue("Right Hand", 7);
    // Unlike the find, setting a value adds no entry: an unknown or null name matches nothing, and
    // the entries checked below keep their values.
    SetInputDeviceNameValue("Nobody", 9);
    SetInputDeviceNameValue(nullptr, 9);
    EXPECT_EQ(1, m_Input->GetDeviceName(0).value);
    EXPECT_EQ(7, m_Input->GetDeviceName(1).value);
    EXPECT_EQ(1, m_Input->GetDeviceName(2).value);
}
