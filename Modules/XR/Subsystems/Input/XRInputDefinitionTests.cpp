// Device definitions and states: the text, role and feature limits with their warnings, the
// state layout with each feature's alignment, the writers' slot checks and the readers' type
// checks, and usage ids against libxxhash computed here.
#include "Modules/XR/Subsystems/Input/XRInputDeviceDefinition.h"

#include "Runtime/Logging/LogRecord.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <xxhash.h>

namespace
{
    // Must equal TRELM_LOG_SOURCE in the definition's source, which has no file extension; the
    // text test compares it with the file recorded for the warning.
    const char* const kSource = "Modules/XR/Subsystems/Input/XRInputDeviceDefinition";
}

TEST(XRInputDefinitionTests, TextsUpTo127CharactersAreTakenLongerOnesRefusedWithTheirWarning)
{
    // Member pointers pair each setter with the field it fills and the warning it logs, so one
    // loop body covers all three and a setter that writes another field fails here.
    struct Case
    {
        int32_t (TrelmXRInputDeviceDefinition::*set)(const char*);
        core::string TrelmXRInputDeviceDefinition::*field;
        const char* message;
    };
    const Case cases[] = {
        {&TrelmXRInputDeviceDefinition::SetName, &TrelmXRInputDeviceDefinition::deviceName,
         "XRInput Plugin SDK: XRInputDeviceDefinition::SetName Failed. deviceName was invalid."},
        {&TrelmXRInputDeviceDefinition::SetManufacturer, &TrelmXRInputDeviceDefinition::manufacturer,
         "XRInput Plugin SDK: XRInputDeviceDefinition::SetManufacturer Failed. manufacturer was invalid."},
        {&TrelmXRInputDeviceDefinition::SetSerialNumber, &TrelmXRInputDeviceDefinition::serialNumber,
         "XRInput Plugin SDK: XRInputDeviceDefinition::SetSerialNumber Failed. serialNumber was invalid."},
    };
    // 127 characters plus the NUL fill exactly the 128 bytes the check searches. With 128
    // characters the NUL sits at index 128, one past the searched range, so that text is refused.
    const std::string longest(127, 'n');
    const std::string tooLong(128, 'x');
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        TrelmXRInputDeviceDefinition definition;
        TestLogCapture log;
        EXPECT_EQ(0, (definition.*c.set)(longest.c_str()));
        EXPECT_EQ(0u, log.Count());
        // The good text was stored first, so the field check below shows that neither refusal
        // cleared or overwrote it. Each refusal logs once, hence the count of two.
        EXPECT_EQ(2, (definition.*c.set)(tooLong.c_str()));
        EXPECT_EQ(2, (definition.*c.set)(nullptr));
        EXPECT_STREQ(longest.c_str(), (definition.*c.field).c_str()) << "a refused text keeps the old one";
        ASSERT_EQ(2u, log.Count());
        EXPECT_EQ(c.message, log.Messages()[0]);
        EXPECT_EQ(LogMode::kWarningNoStackTrace, log.Modes()[0]);
        EXPECT_EQ(kSource, log.Files()[0]);
    }
}

TEST(XRInputDefinitionTests, RolesAreZeroToSeven)
{
    TrelmXRInputDeviceDefinition definition;
    // A new definition has no role: the unset value is -1, which SetRole itself does not take.
    EXPECT_EQ(-1, definition.deviceRole);
    TestLogCapture log;
    EXPECT_EQ(0, definition.SetRole(7));
    EXPECT_EQ(2, definition.SetRole(8));
    // As an unsigned number -1 is 0xFFFFFFFF, so the single upper-bound check refuses it too. A
    // role once set cannot be put back to unset through SetRole.
    EXPECT_EQ(2, definition.SetRole(-1));
    EXPECT_EQ(7, definition.deviceRole);
    ASSERT_EQ(2u, log.Count());
    EXPECT_EQ("XRInput Plugin SDK: XRInputDeviceDefinition::SetRole Failed. deviceRole was out of range. See TrelmXRInputDeviceRole.", log.Messages()[0]);
}

TEST(XRInputDefinitionTests, FeaturesAndTheirRefusals)
{
    TrelmXRInputDeviceDefinition definition;
    TestLogCapture log;
    // Indices count up from 0 in the order of adding, and a refused call must not use one up.
    EXPECT_EQ(0u, definition.AddFeature("Trigger", kTrelmXRInputFeatureTypeAxis1D));
    // 128 bytes is the largest custom size taken; 129 below is the first one refused.
    EXPECT_EQ(1u, definition.AddCustomFeature("Blob", 128));
    EXPECT_EQ(2u, definition.AddFeature("Odd", 42)) << "any type but 0xFFFFFFFF is accepted";
    EXPECT_EQ(0u, log.Count());

    EXPECT_EQ(0xFFFFFFFFu, definition.AddCustomFeature("Big", 129));
    EXPECT_EQ(0xFFFFFFFFu, definition.AddCustomFeature(nullptr, 129)) << "the size is checked before the name";
    EXPECT_EQ(0xFFFFFFFFu, definition.AddCustomFeature(nullptr, 4));
    // The name is valid here, so only the type check can refuse: -1 becomes 0xFFFFFFFF, the one
    // type value AddFeature rejects.
    EXPECT_EQ(0xFFFFFFFFu, definition.AddFeature("Bad", -1));
    EXPECT_EQ(0xFFFFFFFFu, definition.AddFeature(std::string(128, 'f').c_str(), 1));
    // AddFeatureWithUsage hands the name and type to AddFeature, so the warning names AddFeature,
    // and the usage is dropped because there is no feature to carry it.
    EXPECT_EQ(0xFFFFFFFFu, definition.AddFeatureWithUsage(nullptr, 1, "PrimaryButton"));
    // One warning for each refused call, in call order. Comparing the whole list also catches a
    // second warning from a call that breaks two rules, such as the null name with size 129.
    const std::vector<std::string> expected = {
        "XRInput Plugin SDK: XRInputDeviceDefinition::AddCustomFeature Failed.  Size was too big, max size is 128 bytes.",
        "XRInput Plugin SDK: XRInputDeviceDefinition::AddCustomFeature Failed.  Size was too big, max size is 128 bytes.",
        "XRInput Plugin SDK: XRInputDeviceDefinition::AddCustomFeature Failed. The name was invalid.",
        "XRInput Plugin SDK: XRInputDeviceDefinition::AddFeature Failed.  featureType was out of range. See TrelmXRInputFeatureType.",
        "XRInput Plugin SDK: XRInputDeviceDefinition::AddFeature Failed. The name was invalid.",
        "XRInput Plugin SDK: XRInputDeviceDefinition::AddFeature Failed. The name was invalid.",
    };
    EXPECT_EQ(expected, log.Messages());
    ASSERT_EQ(3u, definition.GetFeatureCount());
    for (const XRInputFeature& feature : definition.inputFeatures)
        EXPECT_TRUE(feature.usageHints.empty()) << "a refused feature adds no usage anywhere";
    EXPECT_EQ(128u, definition.inputFeatures[1].customSize);
    // A feature that came through AddFeature keeps the unset custom size, so the field means
    // something only for custom features.
    EXPECT_EQ(0xFFFFFFFFu, definition.inputFeatures[0].customSize);

    // Three features exist, so 3 is the first index past the end.
    EXPECT_EQ(2, definition.AddUsage(3, "Trigger"));
    EXPECT_EQ(0, definition.AddUsage(0, "Trigger"));
    EXPECT_EQ(0u, definition.FindFeatureByUsage("Trigger"));
    EXPECT_EQ(0xFFFFFFFFu, definition.FindFeatureByUsage("Grip"));
    EXPECT_EQ(3, definition.GetFeatureType(0));
    EXPECT_EQ(-1, definition.GetFeatureType(3));
}

TEST(XRInputDefinitionTests, UsageIdsAreXXHash32OfTheNameWithTheEngineSeed)
{
    // Hashing with the library directly checks both the seed and the length, which must leave out
    // the terminating NUL.
    for (const char* name : {"Trigger", "DevicePosition", ""})
        EXPECT_EQ(XXH32(name, strlen(name), 0x8F37154Bu), XRInputUsageId(name)) << name;
    // Pinned: usage ids are stored by plug-ins and scripts and must never move.
    EXPECT_EQ(0x91F5786Bu, XRInputUsageId("Trigger"));
    EXPECT_EQ(0xC6157FC3u, XRInputUsageId("DevicePosition"));
    // Feature lookup compares only ids, so the usage constructor has to hash exactly as the free
    // function does.
    EXPECT_EQ(XRInputUsageId("Trigger"), XRInputFeatureUsage("Trigger").id);
    EXPECT_NE(XRInputUsageId("Trigger"), XRInputUsageId("trigger"));
}

TEST(XRInputDefinitionTests, TheStateLayoutAlignsEveryTypeButBinaryAndSmallCustomFeatures)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int32_t, uint32_t>> features; // type, custom size
        std::vector<uint32_t> offsets;
        uint32_t size;
    };
    // In the first row the binary takes byte 0, the axis is rounded up from 1 to 4 and ends at 8,
    // the second binary takes byte 8, and the 2-D value is rounded up from 9 to 12 and ends at 20.
    // In the "blocks" row the types 7, 8, 9, 6 and 5 take 104, 32, 76, 16 and 12 bytes, all
    // multiples of 4, so padding appears only after the binary.
    const Case cases[] = {
        {"binary axis binary 2-D", {{1, 0}, {3, 0}, {1, 0}, {4, 0}}, {0, 4, 8, 12}, 20},
        {"packed binaries", {{1, 0}, {1, 0}, {1, 0}}, {0, 1, 2}, 3},
        {"small custom stays packed", {{1, 0}, {0, 3}, {0, 4}}, {0, 1, 4}, 8},
        {"unknown types take nothing", {{1, 0}, {42, 0}, {2, 0}}, {0, 1, 4}, 8},
        {"blocks", {{1, 0}, {7, 0}, {8, 0}, {9, 0}, {6, 0}, {5, 0}}, {0, 4, 108, 140, 216, 232}, 244},
        {"no features", {}, {}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TrelmXRInputDeviceDefinition definition;
        // Type 0 has to go through AddCustomFeature, because AddFeature takes no size and would
        // leave it unset.
        for (const auto& [type, size] : c.features)
            if (type == 0)
                definition.AddCustomFeature("c", size);
            else
                definition.AddFeature("f", type);
        definition.state.Build(definition);
        EXPECT_EQ(c.size, definition.state.GetBufferSize());
        // Stops the case when the counts differ, so the loop below asks only for offsets that
        // exist.
        ASSERT_EQ(c.offsets.size(), definition.state.GetFeatureCount());
        for (uint32_t i = 0; i < c.offsets.size(); ++i)
            EXPECT_EQ(c.offsets[i], definition.state.GetOffset(i)) << i;
        // This holds for the row without features too, where Build allocates a single byte.
        ASSERT_NE(nullptr, definition.state.GetBuffer());
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(definition.state.GetBuffer()) % 16);
    }
}

TEST(XRInputDefinitionTests, ACustomFeatureWithoutASizeTakesNoBytes)
{
    TrelmXRInputDeviceDefinition definition;
    // The custom size stays 0xFFFFFFFF, above the limit of 128, so the layout counts it as 0
    // bytes. The float then starts at offset 0, shared with the unsized feature, and the buffer is
    // just its 4 bytes.
    definition.AddFeature("Unsized", kTrelmXRInputFeatureTypeCustom);
    definition.AddFeature("Trigger", kTrelmXRInputFeatureTypeAxis1D);
    definition.state.Build(definition);
    EXPECT_EQ(4u, definition.state.GetBufferSize());
    EXPECT_EQ(0u, definition.state.GetOffset(1));
}

TEST(XRInputDefinitionTests, WritersCheckTheSlotSizeAndReadersTheType)
{
    // The offsets come to 0, 4, 8, 16 and 24, and the buffer to 40 bytes. The button's data ends
    // at 1 and the blob's at 22, but a slot runs to the next offset, so they hold 4 and 8 bytes.
    TrelmXRInputDeviceDefinition definition;
    definition.AddFeature("Button", kTrelmXRInputFeatureTypeBinary);      // slot 4: the next one aligns
    definition.AddFeature("Trigger", kTrelmXRInputFeatureTypeAxis1D);     // 4
    definition.AddFeature("Stick", kTrelmXRInputFeatureTypeAxis2D);       // 8
    definition.AddCustomFeature("Blob", 6);                               // 6 + 2 of alignment
    definition.AddFeature("Rotation", kTrelmXRInputFeatureTypeRotation);  // 16, last
    XRInputDeviceState& state = definition.state;
    EXPECT_EQ(2, state.SetAxis1DValue(0, 1.0f)) << "no buffer yet";
    state.Build(definition);

    EXPECT_EQ(2, state.SetAxis2DValue(0, 1.0f, 2.0f)) << "a binary slot of 4 takes no 2-D value";
    EXPECT_EQ(0, state.SetAxis1DValue(0, 0.5f)) << "only the slot size is checked";
    // Replaces only the first byte of the float just stored. On a little-endian machine 0.5f
    // begins with a zero byte, so the true read back below comes from this write.
    EXPECT_EQ(0, state.SetBinaryValue(0, true));
    EXPECT_EQ(0, state.SetAxis1DValue(1, 0.25f));
    EXPECT_EQ(0, state.SetAxis2DValue(2, 0.3f, -0.4f));
    // Three floats need 12 bytes, and this slot runs only from 8 to 16.
    EXPECT_EQ(2, state.SetAxis3DValue(2, 1, 2, 3));
    const uint8_t blob[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(1, state.SetCustomValue(3, blob, 6)) << "the slot holds 8 with its padding";
    EXPECT_EQ(0, state.SetCustomValue(3, blob, 8));
    // Index 5 is past the five features. The custom writer reports failure as 1, where the others
    // return 2.
    EXPECT_EQ(1, state.SetCustomValue(5, blob, 8));
    EXPECT_EQ(0, state.SetRotationValue(4, 0, 0, 0, 1));
    EXPECT_EQ(2, state.SetRotationValue(5, 0, 0, 0, 1));
    // The size check fails before anything is copied, so the 8-byte array is never read as a
    // 32-byte block.
    EXPECT_EQ(2, state.SetBoneValue(4, blob)) << "a 32-byte block in a 16-byte slot";

    bool pressed = false;
    float trigger = 0;
    Vector2f stick(0, 0);
    Quaternionf rotation(0, 0, 0, 0);
    EXPECT_TRUE(state.TryGetBinary(definition, 0, pressed));
    EXPECT_TRUE(pressed);
    // Four bytes would be enough for a float here, so the refusal comes from the type alone.
    EXPECT_FALSE(state.TryGetAxis1D(definition, 0, trigger)) << "readers check the type";
    EXPECT_TRUE(state.TryGetAxis1D(definition, 1, trigger));
    EXPECT_EQ(0.25f, trigger);
    EXPECT_TRUE(state.TryGetAxis2D(definition, 2, stick));
    // Exact comparison is right: the float's bytes are copied in and out with no conversion.
    EXPECT_EQ(0.3f, stick.x);
    EXPECT_EQ(-0.4f, stick.y);
    EXPECT_TRUE(state.TryGetRotation(definition, 4, rotation));
    EXPECT_EQ(1.0f, rotation.w);
    EXPECT_FALSE(state.TryGetRotation(definition, 5, rotation));
}

TEST(XRInputDefinitionTests, ACopyOwnsItsOwnStateBytes)
{
    TrelmXRInputDeviceDefinition definition;
    definition.SetName("Head");
    definition.AddFeatureWithUsage("Trigger", kTrelmXRInputFeatureTypeAxis1D, "Trigger");
    definition.state.Build(definition);
    definition.state.SetAxis1DValue(0, 0.75f);
    TrelmXRInputDeviceDefinition copy(definition);
    // Changing the original after the copy tells the two cases apart: a shared buffer would give 0
    // below, a separate one still gives 0.75.
    definition.state.SetAxis1DValue(0, 0.0f);
    float value = 0;
    EXPECT_TRUE(copy.state.TryGetAxis1D(copy, 0, value));
    EXPECT_EQ(0.75f, value);
    EXPECT_STREQ("Head", copy.deviceName.c_str());
    // The copied features keep their order and hints, so a usage resolves to the same index in the
    // copy.
    EXPECT_EQ(0u, copy.FindFeatureByUsage("Trigger"));
}
