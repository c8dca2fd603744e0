// The engine values' JSON forms: zero components left out, readers tolerant of order, missing
// and repeated members, and the one-level writer of any object.
#include "Scripts/Game/Online/EngineValueJson.h"

#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/AnimationCurve.h"
#include "Scripts/Engine/Core/RectOffset.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/GameTestScripts.h"
#include "Scripts/Game/GameTestSupport.h"
#include "Scripts/Game/Online/JsonObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace EngineValueJsonTest
{
using namespace GameTest;
using Game::EngineValueJson;
using Game::JsonObject;

// Gives the node as UTF-8 text so that it can be compared with a plain literal; the expected
// strings hold no spaces or line breaks because Print(false) puts none between members.
std::string Printed(JsonObject* node)
{
    return Utf8(node->Print(false));
}

// Uses the default depth, raw and strict arguments of FromText, so the readers are tested on nodes
// parsed the ordinary way.
JsonObject* Parse(const char* text)
{
    return JsonObject::FromText(Text(text));
}

class EngineValueJsonTests : public GameFixture
{
};

TEST_F(EngineValueJsonTests, WritersLeaveOutZeroComponentsAndReadersTakeWhatTheyFind)
{
    EXPECT_EQ("{}", Printed(EngineValueJson::FromVector3({0, 0, 0})));
    const TE::Vector3 zero = EngineValueJson::ToVector3(Parse("{}"));
    EXPECT_EQ(0.0f, zero.x + zero.y + zero.z);
    // The zero y disappears altogether, so a reader must treat a missing component as 0 to get the
    // same vector back.
    EXPECT_EQ("{\"x\":1.5,\"z\":-2}", Printed(EngineValueJson::FromVector3({1.5f, 0, -2})));
    EXPECT_EQ("{\"y\":3,\"w\":4}", Printed(EngineValueJson::FromVector4({0, 3, 0, 4})));
    // The members come in reverse order with an unknown "q" among them: the reader must go by name
    // and pass over what it does not know.
    const TE::Vector2 flat = EngineValueJson::ToVector2(Parse("{\"y\":2,\"x\":1,\"q\":9}"));
    EXPECT_EQ(1.0f, flat.x);
    EXPECT_EQ(2.0f, flat.y);

    // The initializer is in x, y, z, w order while the text starts with w, so a writer that merely
    // followed the field order would fail here.
    EXPECT_EQ("{\"w\":4,\"x\":1,\"y\":2,\"z\":3}", Printed(EngineValueJson::FromQuaternion({1, 2, 3, 4})));
    const TE::Quaternion turn = EngineValueJson::ToQuaternion(Parse("{\"z\":3,\"w\":4,\"y\":2,\"x\":1}"));
    EXPECT_EQ((std::vector<float>{1, 2, 3, 4}), (std::vector<float>{turn.x, turn.y, turn.z, turn.w}));

    TE::Matrix4x4 matrix{};
    matrix.m01 = 5; // row 0, column 1
    matrix.m30 = 7;
    EXPECT_EQ("{\"m01\":5,\"m30\":7}", Printed(EngineValueJson::FromMatrix4x4(matrix)));
    const TE::Matrix4x4 back = EngineValueJson::ToMatrix4x4(Parse("{\"m30\":7,\"m01\":5}"));
    EXPECT_EQ(5.0f, back.m01);
    EXPECT_EQ(7.0f, back.m30);
    // Guards against swapped rows and columns: a transposing reader would put the 5 of "m01" into
    // m10.
    EXPECT_EQ(0.0f, back.m10);

    EXPECT_EQ("{\"r\":1,\"a\":0.5}", Printed(EngineValueJson::FromColor({1, 0, 0, 0.5f})));
    // Covers a repeated member and a missing one together: g ends as 0.75, the later value, and
    // the absent alpha reads as 0, not as an opaque 1.
    const TE::Color tint = EngineValueJson::ToColor(Parse("{\"g\":0.25,\"g\":0.75,\"b\":1}"));
    EXPECT_EQ((std::vector<float>{0, 0.75f, 1, 0}), (std::vector<float>{tint.r, tint.g, tint.b, tint.a}));

    EXPECT_EQ("{\"value\":0}", Printed(EngineValueJson::FromLayerMask(TE::LayerMask::FromInt(0))));
    // The fraction is cut towards zero, so -3.9 gives -3; rounding down would give -4.
    EXPECT_EQ(-3, EngineValueJson::ToLayerMask(Parse("{\"value\":-3.9}")).GetValue());
    EXPECT_EQ(0, EngineValueJson::ToLayerMask(Parse("{\"v\":5}")).GetValue());

    // The initializer is x, y, width, height, but the text has height before width. The zero y is
    // left out.
    EXPECT_EQ("{\"x\":1,\"height\":4,\"width\":3}", Printed(EngineValueJson::FromRect({1, 0, 3, 4})));
    const TE::Rect rect = EngineValueJson::ToRect(Parse("{\"width\":3,\"height\":4,\"y\":2}"));
    EXPECT_EQ((std::vector<float>{0, 2, 3, 4}), (std::vector<float>{rect.x, rect.y, rect.width, rect.height}));
}

TEST_F(EngineValueJsonTests, OffsetsKeyFramesAndCurves)
{
    TE::RectOffset* offset = TE::RectOffset::New();
    offset->SetLeft(2);
    offset->SetTop(-1);
    EXPECT_EQ("{\"left\":2,\"top\":-1}", Printed(EngineValueJson::FromRectOffset(offset)));
    // Integer sides read from fractional numbers are truncated, so 4.8 becomes 4, and sides that
    // are not named stay 0.
    TE::RectOffset* read = EngineValueJson::ToRectOffset(Parse("{\"left\":1,\"bottom\":4.8,\"left\":6}"));
    EXPECT_EQ(6, read->GetLeft()) << "the later duplicate";
    EXPECT_EQ(4, read->GetBottom());
    EXPECT_EQ(0, read->GetRight());

    EXPECT_EQ("{}", Printed(EngineValueJson::FromKeyframe(TE::Keyframe::Make(0, 0))));
    // Make takes time, value, in tangent and out tangent in that order; the out tangent and the
    // tangent mode are 0 here and so are not written.
    EXPECT_EQ("{\"inTangent\":0.5,\"time\":1,\"value\":2}", Printed(EngineValueJson::FromKeyframe(TE::Keyframe::Make(1, 2, 0.5f, 0))));
    const TE::Keyframe key = EngineValueJson::ToKeyframe(Parse("{\"outTangent\":3,\"time\":1}"));
    EXPECT_EQ((std::vector<float>{1, 0, 0, 3}), (std::vector<float>{key.m_Time, key.m_Value, key.m_InTangent, key.m_OutTangent}));

    // The first key has time 0 and the others do not, so the expected text shows keys in one array
    // with different sets of members.
    auto* keys = Tarnix::ArrayOf<TE::Keyframe>::New(3);
    keys->Data()[0] = TE::Keyframe::Make(0, 1);
    keys->Data()[1] = TE::Keyframe::Make(0.5f, 3);
    keys->Data()[2] = TE::Keyframe::Make(2, -1);
    TE::AnimationCurve* curve = TE::AnimationCurve::New(keys);
    curve->SetPreWrapMode(TE::WrapMode::Loop);
    curve->SetPostWrapMode(TE::WrapMode::PingPong);
    JsonObject* written = EngineValueJson::FromAnimationCurve(curve);
    EXPECT_EQ("{\"preWrapMode\":\"Loop\",\"postWrapMode\":\"PingPong\",\"keys\":[{\"value\":1},{\"time\":0.5,\"value\":3},{\"time\":2,\"value\":-1}]}",
              Printed(written));
    // Goes through printed text instead of handing over the written node, so the reader sees what
    // a parser makes of it, the wrap modes being strings by then.
    TE::AnimationCurve* back = EngineValueJson::ToAnimationCurve(JsonObject::FromText(written->Print(false)));
    ASSERT_EQ(3, back->GetLength());
    EXPECT_EQ(0.5f, back->GetKey(1).m_Time);
    EXPECT_EQ(-1.0f, back->GetKey(2).m_Value);
    // The wrap modes went out as names; the reader takes numbers.
    EXPECT_EQ(TE::WrapMode::Default, back->GetPreWrapMode());
    EXPECT_EQ(TE::WrapMode::Default, back->GetPostWrapMode());
    // A new curve reports its clamping modes as ClampForever.
    EXPECT_EQ("{\"preWrapMode\":\"ClampForever\",\"postWrapMode\":\"ClampForever\"}",
              Printed(EngineValueJson::FromAnimationCurve(TE::AnimationCurve::New(nullptr))));
    // Reading a wrap mode from a name falls back to the default quietly; no error may have been
    // logged on the way.
    EXPECT_TRUE(Errors().empty());
}

TEST_F(EngineValueJsonTests, WriteObjectWritesFieldsThenPropertiesOneLevelDeep)
{
    WrittenRecord* record = WrittenRecord::New();
    const std::string nullMember = GameNames::kLogEngineJsonNullMember;
    // The fields come first and the property "doubled" last; "position" goes through the writer
    // for its type, which drops its zero components.
    const std::string expected = "{\"count\":3,\"ratio\":0.5,\"title\":\"t\",\"position\":{\"x\":1,\"y\":2},\"doubled\":6}";
    // The second pass must give the same text and the same warnings. If the first had left the
    // record in alreadyWritten, the second would give Null instead of the members.
    for (int pass = 0; pass < 2; ++pass)
    {
        ClearLog();
        EXPECT_EQ(expected, Printed(EngineValueJson::WriteObject(record))) << "pass " << pass;
        // The order is part of the check. "other" has no writer of its own, so its text is tried
        // as a number; that fails with the malformed number warning, and only then is the member
        // reported as null and left out.
        EXPECT_EQ((std::vector<std::string>{
                      "warning: " + nullMember + "missing" + GameNames::kLogEngineJsonNullMemberOf + "GameTest.WrittenRecord" +
                          GameNames::kLogEngineJsonNullMemberType + "System.String",
                      "warning: " + std::string(GameNames::kLogJsonMalformedNumber) + "GameTest.Recorder",
                      "warning: " + nullMember + "other" + GameNames::kLogEngineJsonNullMemberOf + "GameTest.WrittenRecord" +
                          GameNames::kLogEngineJsonNullMemberType + "GameTest.Recorder",
                      // The getter writes the record again while its write runs.
                      "warning: " + std::string(GameNames::kLogEngineJsonAlreadyWritten),
                      "warning: " + nullMember + "again" + GameNames::kLogEngineJsonNullMemberOf + "GameTest.WrittenRecord" +
                          GameNames::kLogEngineJsonNullMemberType + "Game.JsonObject"}),
                  Logged());
    }
    EXPECT_EQ(0, EngineValueJson::alreadyWritten->Count()) << "nothing kept once the writes ended";
}
} // namespace EngineValueJsonTest
