// The stored forms of the time and input managers: stream write then read, stream write then
// the type-tree-checked read, older and partial layouts.
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"

#include "TestSupport/ObjectModel/TransferTestSupport.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
    // Time manager data without "Maximum Particle Timestep".
    struct TimeManagerWithoutParticleStep
    {
        // These values are what the checked read must deliver; the transfer names below are how
        // each one finds its field in the time manager.
        float fixed = 0.05f;
        float maximum = 0.25f;
        float scale = 0.5f;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(fixed, "Fixed Timestep");
            transfer.Transfer(maximum, "Maximum Allowed Timestep");
            transfer.Transfer(scale, "m_TimeScale");
        }
    };

    // An "InputAxis" as older data held it: some fields only.
    struct OldAxis
    {
        // Keys are held as name strings here, not as codes, so the reading side has to turn them
        // into codes with the key name table.
        core::string name;
        core::string positive;
        float sensitivity = 2.0f;
        int32_t type = 0;
        // The stored type name has to be that of the real axis, since this struct stands in for it
        // inside "m_Axes".
        static const char* GetTypeString() { return "InputAxis"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(3);
            transfer.Transfer(name, "m_Name");
            transfer.Transfer(positive, "positiveButton");
            transfer.Transfer(sensitivity, "sensitivity");
            transfer.Transfer(type, "type");
        }
    };

    // The version is a template parameter so that the same two axes can be stored as version 1 or
    // 2; the read adds axes for version 1 only.
    template<int Version>
    struct InputManagerAxes
    {
        dynamic_array<OldAxis> axes;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(Version);
            transfer.Transfer(axes, "m_Axes");
            transfer.Align();
        }
    };

    // Builds one axis with a valid key name and one whose key name is not in the table, so a
    // single read covers both outcomes.
    template<int Version>
    InputManagerAxes<Version> TwoStoredAxes()
    {
        InputManagerAxes<Version> data;
        OldAxis& jump = data.axes.emplace_back();
        jump.name = "Leap";
        jump.positive = "joystick 3 button 7";
        // The second emplace_back may move the array's storage, so the reference to the first axis
        // must not be used from here on.
        OldAxis& unknown = data.axes.emplace_back();
        unknown.name = "Odd";
        unknown.positive = "no such key";
        return data;
    }

    // Sets distinctive values so that a dropped or swapped field shows up in ExpectSameAxis. The
    // key names become codes here: "joystick 3 button 7" is 330 + 20 x 3 + 7 = 397 and "[-]" is
    // 269. altNegativeButton keeps its default.
    InputAxis MakeCustomAxis()
    {
        InputAxis axis;
        axis.SetName("Throttle");
        axis.descriptiveName = "Speed up";
        axis.positiveButton = StringToKey("joystick 3 button 7");
        axis.negativeButton = StringToKey("[-]");
        axis.altPositiveButton = StringToKey("mouse 4");
        axis.gravity = 2.5f;
        axis.dead = 0.3f;
        axis.sensitivity = 4.0f;
        axis.snap = true;
        axis.invert = true;
        axis.type = kJoystickAxis;
        // Axis 27 of joystick 16 is the slot that the write-then-read test feeds through
        // SetJoystickAxisValue(16, 27, ...).
        axis.axis = 27;
        axis.joyNum = 16;
        return axis;
    }

    // Compares the floats exactly, because a binary write and read must not change a bit. The
    // checks are non-fatal, so one run reports all differing fields; a new serialized axis field
    // needs its own line here.
    void ExpectSameAxis(const InputAxis& a, const InputAxis& b)
    {
        EXPECT_STREQ(a.GetName().c_str(), b.GetName().c_str());
        EXPECT_EQ(a.GetNameHash(), b.GetNameHash());
        EXPECT_STREQ(a.descriptiveName.c_str(), b.descriptiveName.c_str());
        EXPECT_EQ(a.positiveButton, b.positiveButton);
        EXPECT_EQ(a.negativeButton, b.negativeButton);
        EXPECT_EQ(a.altPositiveButton, b.altPositiveButton);
        EXPECT_EQ(a.altNegativeButton, b.altNegativeButton);
        EXPECT_EQ(a.gravity, b.gravity);
        EXPECT_EQ(a.dead, b.dead);
        EXPECT_EQ(a.sensitivity, b.sensitivity);
        EXPECT_EQ(a.snap, b.snap);
        EXPECT_EQ(a.invert, b.invert);
        EXPECT_EQ(a.type, b.type);
        EXPECT_EQ(a.axis, b.axis);
        EXPECT_EQ(a.joyNum, b.joyNum);
    }

    bool Contains(const dynamic_array<uint8_t>& bytes, const char* text)
    {
        // The length is passed explicitly because the data holds zero bytes, which would end a C
        // string early. The search is for a plain substring, with no regard to field borders.
        const std::string all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return all.find(text) != std::string::npos;
    }

    // Owns the objects the tests create: Make records each one and TearDown destroys them, which
    // also happens when an ASSERT leaves a test early.
    class InputSerializeTests : public ::testing::Test
    {
    protected:
        void TearDown() override
        {
            for (Object* object : m_Objects)
                Object::DestroyObject(object);
        }
        // The reference stays good until TearDown, however many objects follow, as the list holds
        // pointers. Tests must not destroy the object themselves.
        template<class T>
        T& Make()
        {
            T* object = CreateObjectFromCode<T>();
            m_Objects.push_back(object);
            return *object;
        }
        std::vector<Object*> m_Objects;
    };
}

TEST_F(InputSerializeTests, TimeManagerWriteThenRead)
{
    TimeManager& written = Make<TimeManager>();
    written.SetFixedDeltaTime(0.05f);
    written.SetMaximumDeltaTime(0.5f);
    written.SetTimeScale(2.0f);
    written.SetMaximumParticleDeltaTime(0.07f);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    SerializeObjectToBytes(written, bytes, 0);
    // Four floats of 4 bytes with no header or padding. This check is fatal because the memcmp
    // below reads 16 bytes and would run past a shorter buffer.
    ASSERT_EQ(bytes.size(), 16u);
    const float expected[4] = { 0.05f, 0.5f, 2.0f, 0.07f };
    EXPECT_EQ(std::memcmp(bytes.data(), expected, 16), 0) << "four floats in the stored order";

    TimeManager& read = Make<TimeManager>();
    DeserializeObjectFromBytes(read, bytes, 0);
    EXPECT_EQ(read.GetFixedDeltaTime(), 0.05f);
    EXPECT_EQ(read.GetMaximumDeltaTime(), 0.5f);
    EXPECT_EQ(read.GetTimeScale(), 2.0f);
    EXPECT_EQ(read.GetMaximumParticleDeltaTime(), 0.07f);

    TimeManager& checked = Make<TimeManager>();
    Stored stored = StoreObject(written);
    // The returned count must equal the stored size, which shows that the checked read used up the
    // data exactly, with nothing left over.
    EXPECT_EQ(CheckedReadInto(checked, stored), stored.bytes.size());
    EXPECT_EQ(checked.GetFixedDeltaTime(), 0.05f);
    EXPECT_EQ(checked.GetMaximumParticleDeltaTime(), 0.07f);
}

TEST_F(InputSerializeTests, TimeManagerCheckedReadKeepsWhatTheDataLacks)
{
    TimeManagerWithoutParticleStep data;
    Stored stored = Store(data, "TimeManager");
    TimeManager& read = Make<TimeManager>();
    // Set before the read to a value the data does not hold, so finding 0.09 afterwards proves
    // that the field was left alone.
    read.SetMaximumParticleDeltaTime(0.09f);
    CheckedReadInto(read, stored);
    EXPECT_EQ(read.GetFixedDeltaTime(), 0.05f);
    EXPECT_EQ(read.GetMaximumDeltaTime(), 0.25f);
    EXPECT_EQ(read.GetTimeScale(), 0.5f);
    EXPECT_EQ(read.GetMaximumParticleDeltaTime(), 0.09f) << "missing: kept";
}

TEST_F(InputSerializeTests, InputManagerWriteThenReadBothWays)
{
    InputManager& written = Make<InputManager>();
    // A new input manager starts with default axes; without this call the two test axes would not
    // be at indices 0 and 1.
    written.RemoveAllAxes();
    written.AddAxis(MakeCustomAxis());
    // Apart from its name this axis is all defaults, so the round trip covers untouched fields as
    // well.
    InputAxis plain;
    plain.SetName("Plain");
    written.AddAxis(plain);

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    SerializeObjectToBytes(written, bytes, 0);
    // Searching the raw bytes tells names from codes: a stored code such as 397 would still
    // survive the round trip but would not contain this text.
    EXPECT_TRUE(Contains(bytes, "joystick 3 button 7")) << "keys are stored by name";
    EXPECT_TRUE(Contains(bytes, "mouse 4"));

    InputManager& read = Make<InputManager>();
    DeserializeObjectFromBytes(read, bytes, 0);
    ASSERT_EQ(read.GetAxisCount(), 2u) << "the stored axes replace the defaults";
    ExpectSameAxis(read.GetAxis(0), written.GetAxis(0));
    ExpectSameAxis(read.GetAxis(1), written.GetAxis(1));
    // The value must be in place before ProcessInput works out the axes. It lies beyond the dead
    // zone of 0.3; times 4 it is -2.6, inverted 2.6, and the expected 1.0 is the upper limit.
    // Without the inversion the sign would be negative.
    read.SetJoystickAxisValue(16, 27, -0.65f);
    read.ProcessInput();
    EXPECT_EQ(read.GetAxis("Throttle"), 1.0f) << "found by its recomputed hash (-0.65 x 4, inverted)";

    InputManager& checked = Make<InputManager>();
    Stored stored = StoreObject(written);
    // The read starts from a fresh manager with its default axes, so the count of 2 below also
    // shows that this path replaces them.
    EXPECT_EQ(CheckedReadInto(checked, stored), stored.bytes.size());
    ASSERT_EQ(checked.GetAxisCount(), 2u) << "version 2: no axes added";
    ExpectSameAxis(checked.GetAxis(0), written.GetAxis(0));
    ExpectSameAxis(checked.GetAxis(1), written.GetAxis(1));
}

TEST_F(InputSerializeTests, OlderAndPartialInputData)
{
    // Version 2 data with partial axes: missing fields keep the axis defaults, unknown key names
    // read as no key.
    InputManagerAxes<2> current = TwoStoredAxes<2>();
    Stored stored = Store(current, "InputManager");
    InputManager& read = Make<InputManager>();
    CheckedReadInto(read, stored);
    ASSERT_EQ(read.GetAxisCount(), 2u);
    const InputAxis& leap = read.GetAxis(0);
    EXPECT_STREQ(leap.GetName().c_str(), "Leap");
    // The data holds just the name, so a correct hash means it was worked out again while reading;
    // lookups by name depend on it.
    EXPECT_EQ(leap.GetNameHash(), InputAxis::HashName("Leap"));
    // Code 397, from the stored text "joystick 3 button 7".
    EXPECT_EQ(leap.positiveButton, JoystickButtonToKey(3, 7));
    EXPECT_EQ(leap.sensitivity, 2.0f);
    EXPECT_EQ(leap.dead, 0.001f) << "not stored: the default";
    // StringToKey gives 0 for "no such key", and the rest of that axis is still read, as the next
    // two checks show.
    EXPECT_EQ(read.GetAxis(1).positiveButton, 0);
    EXPECT_EQ(read.GetAxis(1).sensitivity, 2.0f);
    EXPECT_STREQ(read.GetAxis(1).GetName().c_str(), "Odd");

    // Version 1 gains "Submit", "Submit" and "Cancel" after the stored axes.
    InputManagerAxes<1> old = TwoStoredAxes<1>();
    Stored oldStored = Store(old, "InputManager");
    InputManager& upgraded = Make<InputManager>();
    CheckedReadInto(upgraded, oldStored);
    // Two stored axes plus three added ones. The count is checked fatally because the lines below
    // index up to 4.
    ASSERT_EQ(upgraded.GetAxisCount(), 5u);
    EXPECT_STREQ(upgraded.GetAxis(1).GetName().c_str(), "Odd");
    EXPECT_STREQ(upgraded.GetAxis(2).GetName().c_str(), "Submit");
    EXPECT_STREQ(upgraded.GetAxis(3).GetName().c_str(), "Submit");
    EXPECT_STREQ(upgraded.GetAxis(4).GetName().c_str(), "Cancel");
    // Goes beyond the names: an added axis must also carry a working key, here "escape" for
    // "Cancel".
    upgraded.SetKeyState(StringToKey("escape"), true);
    EXPECT_TRUE(upgraded.GetButtonDown("Cancel"));
}
