// TrelmEngine.JsonUtility from the script side, through its two internal calls.
#include "Modules/JSONSerialize/Public/JSONUtilityMessages.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/TypeObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Core/Containers/String.h"
#include "Player/Export/ExportTestSupport.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Transform/Transform.h"
#include "Scripts/Engine/Core/AnimationCurve.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Gradient.h"
#include "Scripts/Engine/Core/JsonUtility.h"
#include "Scripts/Engine/Core/JsonUtilityMessages.h"
#include "Scripts/Engine/Core/RectOffset.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using TrelmEngine::JsonUtility;

// Nothing registers the JSON kinds beforehand: the conversions do it on first use.
struct JsonUtilityExportTests : ExportTest::Fixture
{
};

// A null string becomes "<null>", so it shows up in a failed comparison and cannot be mistaken for
// empty text.
std::string Text(Tarnix::String* s) { return s != nullptr ? Scripting::StringToCoreString(s).c_str() : "<null>"; }
Tarnix::String* S(const char* text) { return Tarnix::String::New(text); }

// NewObject() returns the base type; the cast holds because the object is created from
// JsonRecord's own class.
ExportTest::JsonRecord* NewRecord(int32_t x)
{
    auto* record = static_cast<ExportTest::JsonRecord*>(ExportTest::JsonRecord::StaticClass()->NewObject());
    record->x = x;
    return record;
}

// RaisedBy gives the exception's type name, a colon and the message, so the expected strings are
// built the same way.
std::string ArgumentError(const std::string& message) { return "System.ArgumentException: " + message; }
// Only errors of the parser carry the prefix. Text that parses but has the wrong kind of root is
// reported without it.
std::string ParseError(const char* message) { return ArgumentError(std::string(JSONUtilityMessages::kParseErrorPrefix) + message); }

TEST_F(JsonUtilityExportTests, ToJsonWritesThePublicFieldsOfThreeArgumentKinds)
{
    // Null is no error for the script method, which returns a fixed text for it.
    EXPECT_EQ(TrelmEngine::JsonUtilityMessages::kEmptyResult, Text(JsonUtility::ToJson(nullptr)));
    EXPECT_EQ("{\"x\":5}", Text(JsonUtility::ToJson(NewRecord(5))));
    // Pretty printing puts each member on its own line, indented by four spaces. An object without
    // fields stays "{}" even then, as the next check shows.
    EXPECT_EQ("{\n    \"x\": 5\n}", Text(JsonUtility::ToJson(NewRecord(5), true)));
    EXPECT_EQ("{}", Text(JsonUtility::ToJson(ExportTest::JsonEmpty::StaticClass()->NewObject(), true)));

    GameObject& holder = NewGameObject("holder");
    ExportTest::Receiver& behaviour = AddReceiver(holder);
    EXPECT_EQ("", ExportTest::RaisedBy([&] { JsonUtility::ToJson(&behaviour); })) << "a behaviour script is accepted";
    // Of the engine objects, a behaviour script can be written but the wrapper of a game object is
    // refused.
    EXPECT_EQ(ArgumentError(TrelmEngine::JsonUtilityMessages::kRefusedObject),
              ExportTest::RaisedBy([&] { JsonUtility::ToJson(WrapperOf(&holder)); }));

    // The internal call itself names its argument when it gets none.
    auto* toJsonInternal = ExportTest::Resolve<ScriptingStringPtr(ScriptingObjectPtr, unsigned char)>(
        "TrelmEngine.JsonUtility::ToJsonInternal(System.Object,System.Boolean)");
    // ToJson() deals with null itself, so the check inside the internal call is reached only by
    // resolving that call and invoking it directly.
    const std::string raised = ExportTest::RaisedBy([&] { toJsonInternal(nullptr, 0); });
    // Only the exception type and the argument name are checked, which leaves the rest of the
    // message free to change.
    EXPECT_NE(std::string::npos, raised.find("System.ArgumentNullException")) << raised;
    EXPECT_NE(std::string::npos, raised.find("obj")) << raised;
}

TEST_F(JsonUtilityExportTests, FromJsonRaisesTheReadersErrorsAndChecksItsArguments)
{
    Tarnix::TypeObject* recordType = TrelmEngine::TypeOf<ExportTest::JsonRecord>();
    const struct
    {
        const char* text;
        // An empty string means that nothing may be raised.
        std::string raised;
    } cases[] = {
        { "   ", ParseError("The document is empty.") },
        { "[1,2]", ArgumentError(JSONUtilityMessages::kNotAnObject) },
        { "5", ArgumentError(JSONUtilityMessages::kNotAnObject) },
        { "{\"x\":1,}", ParseError("Missing a name for object member.") },
        { "{\"x\":NaN,\"y\":Infinity,\"z\":-Infinity}", "" },
    };
    // "[1,2]" and "5" parse well but are not objects. After the comma in {"x":1,} the parser wants
    // another name. NaN and the infinities are accepted as numbers although standard JSON has
    // none, and y and z, for which the record writes no field, do not raise either.
    for (const auto& c : cases)
        EXPECT_EQ(c.raised, ExportTest::RaisedBy([&] { JsonUtility::FromJson(S(c.text), recordType); })) << c.text;

    // Empty text returns null before the type is looked at, so even a null type passes. With "{}"
    // the missing type is reported, as checked below.
    EXPECT_EQ(nullptr, JsonUtility::FromJson(S(""), nullptr)) << "the empty text comes first";
    // Null text is treated like empty text.
    EXPECT_EQ(nullptr, JsonUtility::FromJson(nullptr, recordType));
    EXPECT_NE(std::string::npos, ExportTest::RaisedBy([&] { JsonUtility::FromJson(S("{}"), nullptr); }).find("System.ArgumentNullException"));
    // FromJson() has to create its result, which is refused for a behaviour type, and the message
    // names the class. Overwriting an existing behaviour is allowed, as the next test shows.
    const std::string component = ExportTest::RaisedBy([&] { JsonUtility::FromJson(S("{}"), TrelmEngine::TypeOf<ExportTest::Receiver>()); });
    EXPECT_EQ(ArgumentError(std::string(TrelmEngine::JsonUtilityMessages::kCannotCreatePrefix) + "Receiver" +
                            TrelmEngine::JsonUtilityMessages::kCannotCreateSuffix),
              component);

    Tarnix::Object* read = JsonUtility::FromJson(S("{\"x\":7}"), recordType);
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(7, static_cast<ExportTest::JsonRecord*>(read)->x);
    // The template form takes the type from its argument, so no type object is passed.
    EXPECT_EQ(9, JsonUtility::FromJson<ExportTest::JsonRecord>(S("{\"x\":9}"))->x);
}

TEST_F(JsonUtilityExportTests, FromJsonOverwriteAcceptsBehavioursAndRefusesOtherEngineObjects)
{
    ExportTest::JsonRecord* record = NewRecord(1);
    JsonUtility::FromJsonOverwrite(S("{\"x\":3}"), record);
    EXPECT_EQ(3, record->x);
    // As in FromJson(), empty text ends the call before the target is checked, so a null target
    // raises only when there is text to read.
    JsonUtility::FromJsonOverwrite(S(""), nullptr);
    EXPECT_NE(std::string::npos, ExportTest::RaisedBy([&] { JsonUtility::FromJsonOverwrite(S("{}"), nullptr); }).find("ArgumentNullException"));

    GameObject& holder = NewGameObject("holder");
    ExportTest::Receiver& behaviour = AddReceiver(holder);
    EXPECT_EQ("", ExportTest::RaisedBy([&] { JsonUtility::FromJsonOverwrite(S("{}"), &behaviour); }));
    // The transform is a component and the texture below is not, yet both are refused with the
    // same message: only behaviour scripts get through.
    EXPECT_EQ(ArgumentError(TrelmEngine::JsonUtilityMessages::kRefusedObject),
              ExportTest::RaisedBy([&] { JsonUtility::FromJsonOverwrite(S("{}"), WrapperOf(holder.GetTransformPtr())); }));
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    EXPECT_EQ(ArgumentError(TrelmEngine::JsonUtilityMessages::kRefusedObject),
              ExportTest::RaisedBy([&] { JsonUtility::FromJsonOverwrite(S("{}"), WrapperOf(texture)); }));
    // The test created the texture itself, so it also has to destroy it.
    Object::DestroyObject(texture);
}

// The game's saved data: nested records, lists written as arrays, one member per public field,
// read back equal.
TEST_F(JsonUtilityExportTests, TheSavedDataShapeComesBackEqual)
{
    using ExportTest::SavedAchievement;
    // Creates one list entry; the two used below differ in every field, so swapped or repeated
    // entries would be noticed.
    auto newAchievement = [](const char* id, int32_t progress, bool completed) {
        auto* achievement = static_cast<SavedAchievement*>(SavedAchievement::StaticClass()->NewObject());
        achievement->id = S(id);
        achievement->progress = progress;
        achievement->completed = completed;
        return achievement;
    };
    auto* root = static_cast<ExportTest::SavedRoot*>(ExportTest::SavedRoot::StaticClass()->NewObject());
    root->version = 3;
    root->appData = static_cast<ExportTest::SavedAppData*>(ExportTest::SavedAppData::StaticClass()->NewObject());
    root->appData->points = 1250;
    // The name holds a letter outside ASCII and two quotes. The expected text keeps the letter as
    // it is and puts a backslash before each quote.
    root->appData->playerName = S("Zo\u00eb \"quoted\"");
    root->appData->reachedLevels = Tarnix::List<int32_t>::New();
    // The levels are unsorted and include 0, so the list must keep its order and must not drop
    // zero values.
    for (int32_t level : {4, 0, 17})
        root->appData->reachedLevels->Add(level);
    // 0.75 has an exact binary form, so it can be compared for equality after the way through
    // text.
    root->appData->musicVolume = 0.75f;
    root->achievements = static_cast<ExportTest::SavedAchievements*>(ExportTest::SavedAchievements::StaticClass()->NewObject());
    root->achievements->list = Tarnix::List<SavedAchievement*>::New();
    root->achievements->list->Add(newAchievement("first_drop", 10, true));
    root->achievements->list->Add(newAchievement("combo_30", 12, false));

    const std::string text = Text(JsonUtility::ToJson(root));
    // The whole text is compared, which fixes the order of the members, the nesting and the
    // absence of spaces as part of the saved format.
    EXPECT_EQ("{\"version\":3,\"appData\":{\"points\":1250,\"playerName\":\"Zo\u00eb \\\"quoted\\\"\",\"reachedLevels\":[4,0,17],"
              "\"musicVolume\":0.75},\"achievements\":{\"list\":[{\"id\":\"first_drop\",\"progress\":10,\"completed\":true},"
              "{\"id\":\"combo_30\",\"progress\":12,\"completed\":false}]}}",
              text);

    auto* read = JsonUtility::FromJson<ExportTest::SavedRoot>(S(text.c_str()));
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(3, read->version);
    // Each nested object is asserted before use, so a missing one ends the test instead of
    // crashing it.
    ASSERT_NE(nullptr, read->appData);
    EXPECT_EQ(1250, read->appData->points);
    EXPECT_EQ(Text(root->appData->playerName), Text(read->appData->playerName));
    ASSERT_NE(nullptr, read->appData->reachedLevels);
    ASSERT_EQ(3, read->appData->reachedLevels->Count());
    EXPECT_EQ(17, (*read->appData->reachedLevels)[2]);
    EXPECT_EQ(0.75f, read->appData->musicVolume);
    ASSERT_NE(nullptr, read->achievements);
    ASSERT_NE(nullptr, read->achievements->list);
    ASSERT_EQ(2, read->achievements->list->Count());
    for (int32_t i = 0; i < 2; ++i)
    {
        // Entries are compared by index, so the order of the list has to survive as well.
        const SavedAchievement* written = (*root->achievements->list)[i];
        const SavedAchievement* back = (*read->achievements->list)[i];
        EXPECT_EQ(Text(written->id), Text(back->id)) << i;
        EXPECT_EQ(written->progress, back->progress) << i;
        EXPECT_EQ(written->completed, back->completed) << i;
    }
    // Writing the read object again covers all written members at once, including any that the
    // checks above do not name.
    EXPECT_EQ(text, Text(JsonUtility::ToJson(read))) << "written again, the same text";
}
// Curves, gradients and offsets: the wrappers' native values as nested objects, read back into
// new wrappers; a partial member changes only what it names.
TEST_F(JsonUtilityExportTests, WrappedEngineValuesComeBackFromTheirText)
{
    auto* written = static_cast<ExportTest::WithEngineValues*>(ExportTest::WithEngineValues::StaticClass()->NewObject());
    auto* keys = Tarnix::ArrayOf<TrelmEngine::Keyframe>::New(2);
    // Two keys with different values, so that a curve read back without its keys would not compare
    // equal.
    keys->Data()[0] = TrelmEngine::Keyframe::Make(0, 1);
    keys->Data()[1] = TrelmEngine::Keyframe::Make(2, 5);
    written->m_Curve = TrelmEngine::AnimationCurve::New(keys);
    written->m_Gradient = TrelmEngine::Gradient::New();
    // The key is changed in the native gradient behind the wrapper, so the writer must take its
    // values from there.
    static_cast<Gradient*>(written->m_Gradient->m_Ptr)->keys[1].g = 0.25f;
    written->m_Offset = TrelmEngine::RectOffset::New();
    written->m_Offset->SetBottom(4);
    // A plain field next to the wrapped ones, which shows that reading the nested values does not
    // disturb the others.
    written->m_Tail = 77;
    const std::string text = Text(JsonUtility::ToJson(written));
    // Only the offset is checked as text. The curve and the gradient are compared through Equals()
    // after reading, so this test does not fix their text form.
    EXPECT_NE(std::string::npos, text.find("\"m_Offset\":{\"m_Left\":0,\"m_Right\":0,\"m_Top\":0,\"m_Bottom\":4}")) << text;

    auto* read = static_cast<ExportTest::WithEngineValues*>(ExportTest::WithEngineValues::StaticClass()->NewObject());
    JsonUtility::FromJsonOverwrite(S(text.c_str()), read);
    ASSERT_NE(nullptr, read->m_Curve);
    EXPECT_TRUE(read->m_Curve->Equals(written->m_Curve)) << text;
    ASSERT_NE(nullptr, read->m_Gradient);
    EXPECT_TRUE(read->m_Gradient->Equals(written->m_Gradient)) << text;
    ASSERT_NE(nullptr, read->m_Offset);
    EXPECT_EQ(4, read->m_Offset->GetBottom());
    EXPECT_EQ(77, read->m_Tail);

    // Names only the left side. It becomes 2, while the bottom keeps the 4 from the first read, so
    // the existing value is updated and not replaced by a new one.
    JsonUtility::FromJsonOverwrite(S("{\"m_Offset\":{\"m_Left\":2}}"), read);
    EXPECT_EQ(2, read->m_Offset->GetLeft());
    EXPECT_EQ(4, read->m_Offset->GetBottom());
}
} // namespace
