// The JSON utility's conversions of script objects and its errors.
#include "Modules/JSONSerialize/Public/JSONUtility.h"

#include "Modules/JSONSerialize/JSONSerializeModule.h"
#include "Modules/JSONSerialize/Public/JSONUtilityMessages.h"
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Exception.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptSerializationTestTypes.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

namespace SerializationTest
{
namespace
{
    // The transfer kinds must be registered before a conversion. SetUp runs for each test, which
    // is fine because a repeated registration does nothing, and the kinds stay registered
    // afterwards.
    class JSONUtilityTests : public ::testing::Test
    {
    protected:
        void SetUp() override { InitializeJSONSerializeModule(); }
    };

    std::string MessageOf(ScriptingExceptionPtr exception)
    {
        return exception != nullptr ? std::string(Scripting::StringToCoreString(exception->GetMessage()).c_str()) : "<none>";
    }

    std::string ToJSON(ScriptingObjectPtr o, bool pretty = false) { return JSONUtility::ObjectToJSON(o, pretty).c_str(); }

    // Outcome of one read: message is "" when no exception was set, so a test can check the object
    // and the error together.
    struct FromResult
    {
        ScriptingObjectPtr object;
        std::string message;
    };

    FromResult FromJSON(const char* text, ScriptingObjectPtr overwrite, ScriptingClassPtr klass)
    {
        ScriptingExceptionPtr exception = nullptr;
        ScriptingObjectPtr object = JSONUtility::FromJSON(core::string(text, kMemTempAlloc), overwrite, klass, &exception);
        return { object, exception != nullptr ? MessageOf(exception) : "" };
    }
}

TEST_F(JSONUtilityTests, ObjectToJSONWritesTheFieldsCompactOrPretty)
{
    // Null gives no text at all, not "{}" or "null".
    EXPECT_EQ("", ToJSON(nullptr));
    Rock* rock = static_cast<Rock*>(Rock::StaticClass()->NewObject());
    rock->m_Weight = 5;
    EXPECT_EQ("{\"m_Weight\":5}", ToJSON(rock));
    EXPECT_EQ("{\n    \"m_Weight\": 5\n}", ToJSON(rock, true));
    // Without serialized fields the pretty form has no line break either, so both forms are the
    // same "{}".
    ScriptingObjectPtr empty = MonoBehaviour::StaticClass()->NewObject();
    EXPECT_EQ("{}", ToJSON(empty, true));
    EXPECT_EQ("{}", ToJSON(empty));
}

TEST_F(JSONUtilityTests, TextsThatAreNoJSONObjectGiveTheirArgumentErrorsAndTouchNothing)
{
    // The first three texts fail in the parser. The last three are valid JSON and fail only the
    // check for an object at the root, hence the different message.
    const struct
    {
        const char* text;
        std::string message;
    } cases[] = {
        { "   ", std::string(JSONUtilityMessages::kParseErrorPrefix) + "The document is empty." },
        { "", std::string(JSONUtilityMessages::kParseErrorPrefix) + "The document is empty." },
        { "{\"m_Weight\":1,}", std::string(JSONUtilityMessages::kParseErrorPrefix) + "Missing a name for object member." },
        { "[1,2]", JSONUtilityMessages::kNotAnObject },
        { "5", JSONUtilityMessages::kNotAnObject },
        { "null", JSONUtilityMessages::kNotAnObject },
    };
    for (const auto& c : cases)
    {
        // A new object per case, set to 3. The text with the trailing comma holds m_Weight 1
        // before its error, so a 3 afterwards shows that no field is read until the whole text has
        // parsed.
        Rock* rock = static_cast<Rock*>(Rock::StaticClass()->NewObject());
        rock->m_Weight = 3;
        FromResult overwrite = FromJSON(c.text, rock, nullptr);
        EXPECT_EQ(nullptr, overwrite.object) << c.text;
        EXPECT_EQ(c.message, overwrite.message) << c.text;
        EXPECT_EQ(3, rock->m_Weight) << c.text;
        // The same text without a target must give the same message and no new object.
        FromResult created = FromJSON(c.text, nullptr, Rock::StaticClass());
        EXPECT_EQ(nullptr, created.object) << c.text;
        EXPECT_EQ(c.message, created.message) << c.text;
    }
}

TEST_F(JSONUtilityTests, FromJSONFillsANewObjectOrOverwritesTheGivenOne)
{
    // With a name given twice the first member wins: 1 is stored and the 2 is ignored.
    FromResult created = FromJSON("{\"m_Weight\":1,\"m_Weight\":2}", nullptr, Rock::StaticClass());
    ASSERT_NE(nullptr, created.object);
    EXPECT_EQ("", created.message);
    EXPECT_EQ(Rock::StaticClass(), Scripting::GetObjectClass(created.object));
    EXPECT_EQ(1, static_cast<Rock*>(created.object)->m_Weight) << "the first member of a name";

    Payload* payload = static_cast<Payload*>(Payload::StaticClass()->NewObject());
    payload->m_Value = 4;
    payload->m_Inner = { 5, 6.0f };
    // Rock is passed on purpose although the target is a Payload: klass must be ignored when there
    // is an object to overwrite. The empty JSON object has no members, so m_Value keeps its 4.
    FromResult same = FromJSON("{}", payload, Rock::StaticClass());
    EXPECT_EQ(static_cast<ScriptingObjectPtr>(payload), same.object) << "the object's own class is read";
    EXPECT_EQ(4, payload->m_Value);
    // The bare tokens NaN and Infinity must be accepted by the reader. What Infinity leaves in
    // m_Value is not checked, only that the read succeeds.
    FromResult nonFinite = FromJSON("{\"m_Inner\":{\"b\":NaN},\"m_Value\":Infinity}", payload, nullptr);
    EXPECT_EQ(static_cast<ScriptingObjectPtr>(payload), nonFinite.object) << nonFinite.message;
    // NaN is the only value unequal to itself, so this holds only if b was read as NaN in place of
    // its 6.
    EXPECT_TRUE(payload->m_Inner.b != payload->m_Inner.b);

    // 0.1 as a float comes back exactly.
    payload->m_Inner.b = 0.1f;
    // The text is written from one object and read into a new one, so an equal b must have come
    // through the text.
    FromResult copy = FromJSON(ToJSON(payload).c_str(), nullptr, Payload::StaticClass());
    ASSERT_NE(nullptr, copy.object);
    EXPECT_EQ(0.1f, static_cast<Payload*>(copy.object)->m_Inner.b);
}

TEST_F(JSONUtilityTests, AClassThatCannotBeMadeGivesAnErrorAndNoRead)
{
    FromResult none = FromJSON("{}", nullptr, nullptr);
    EXPECT_EQ(nullptr, none.object);
    EXPECT_EQ(std::string(JSONUtilityMessages::kCannotCreatePrefix) + "<none>.", none.message);
}
// Script doubles through the utility's own text come back bit-equal: uniform values, running
// sums of 0.1 and random bit patterns (the reader's digits are rounded correctly).
TEST_F(JSONUtilityTests, DoubleFieldsComeBackBitEqual)
{
    constexpr int32_t kCount = 2000;
    AllRows* source = static_cast<AllRows*>(AllRows::StaticClass()->NewObject());
    source->m_Double = 225.28855694786014;
    source->m_Doubles = Tarnix::ArrayOf<double>::New(kCount);
    // The fixed seed gives the same bit patterns in every run, so a failure can be repeated.
    std::mt19937_64 random(2000);
    double sum = 0.0;
    for (int32_t i = 0; i < kCount; ++i)
    {
        // The index picks the kind of value: 0, 3, 6 are uniform, 1, 4, 7 are running sums, 2, 5,
        // 8 are random bits. The uniform ones keep the top 53 bits of a draw and divide by 2 to
        // the 53rd, which gives an exact double from 0 up to but not including 1.
        double value = 0.0;
        if (i % 3 == 0)
            value = double(random() >> 11) / 9007199254740992.0;
        else if (i % 3 == 1)
            value = sum += 0.1;
        else
        {
            // Random bits can form a NaN or an infinity. Those are drawn again, since the bare
            // token NaN does not carry the bits of a particular NaN.
            do
            {
                const uint64_t bits = random();
                std::memcpy(&value, &bits, sizeof(value));
            } while (!std::isfinite(value));
        }
        source->m_Doubles->Data()[i] = value;
    }
    const FromResult read = FromJSON(ToJSON(source).c_str(), nullptr, AllRows::StaticClass());
    ASSERT_NE(nullptr, read.object) << read.message;
    const AllRows& back = *static_cast<AllRows*>(read.object);
    // Bytes are compared because == would take -0.0 and 0.0 as equal.
    EXPECT_EQ(0, std::memcmp(&source->m_Double, &back.m_Double, sizeof(double)));
    ASSERT_NE(nullptr, back.m_Doubles);
    // Stops the test on a length mismatch, since the loop below indexes both arrays up to kCount.
    ASSERT_EQ(kCount, back.m_Doubles->GetLength());
    // Counting the mismatches gives one failure with their number instead of up to 2000 separate
    // ones.
    int32_t differ = 0;
    for (int32_t i = 0; i < kCount; ++i)
        differ += std::memcmp(&source->m_Doubles->Data()[i], &back.m_Doubles->Data()[i], sizeof(double)) != 0;
    EXPECT_EQ(0, differ);
}
} // namespace SerializationTest
