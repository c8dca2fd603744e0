// Serialized fields of the core module's own AnimationCurve, Gradient and RectOffset classes:
// their first field is the native record, so the wrapped-value rows write and read them, and a
// read into a null field makes the class's own wrapper (its constructor allocates the record).
#include "Runtime/IMGUI/GUIStyle.h"
#include "Platform/Tarnix/Class.h"
#include "Player/Export/ExportTestSupport.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptFieldStreamsTestSupport.h"
#include "Scripts/Engine/Core/AnimationCurve.h"
#include "Scripts/Engine/Core/Gradient.h"
#include "Scripts/Engine/Core/RectOffset.h"

#include <gtest/gtest.h>

namespace
{
// Each call makes a separate object, so what one reader fills in cannot be seen by the other.
ExportTest::WithEngineValues* NewHolder()
{
    return static_cast<ExportTest::WithEngineValues*>(ExportTest::WithEngineValues::StaticClass()->NewObject());
}

TrelmEngine::Keyframe Key(float time, float value) { return TrelmEngine::Keyframe::Make(time, value); }
} // namespace

// One holder is stored once and read back twice, with the stored type tree and from the plain
// bytes alone. Both passes must give equal values in newly made wrappers.
TEST(ScriptFieldEngineValuesTests, TheCoreClassesComeBackThroughBothReaders)
{
    ExportTest::WithEngineValues* written = NewHolder();
    auto* keys = Tarnix::ArrayOf<TrelmEngine::Keyframe>::New(2);
    // Two keys with different times and values, (0, 1) and (2, 5), so that lost or swapped key
    // data changes the curve.
    keys->Data()[0] = Key(0, 1);
    keys->Data()[1] = Key(2, 5);
    written->m_Curve = TrelmEngine::AnimationCurve::New(keys);
    written->m_Curve->SetPostWrapMode(TrelmEngine::WrapMode::Loop);
    written->m_Gradient = TrelmEngine::Gradient::New();
    // Changes the native record behind the wrapper directly, so the value comes back only if the
    // record's contents are stored, not just the managed object.
    static_cast<Gradient*>(written->m_Gradient->m_Ptr)->keys[1].g = 0.25f;
    written->m_Offset = TrelmEngine::RectOffset::New();
    written->m_Offset->SetBottom(4);
    // A plain integer beside the wrapped values: a reader that took too many or too few bytes for
    // a field stored before it would not find 77 here.
    written->m_Tail = 77;
    SerializationTest::StoredScript stored = SerializationTest::StoreScript(written);
    EXPECT_FALSE(SerializationTest::Child(stored.tree.Root(), "m_Curve").IsNull()) << "the curve has a row";

    for (bool checked : {false, true})
    {
        ExportTest::WithEngineValues* read = NewHolder();
        if (checked)
            ASSERT_TRUE(SerializationTest::CheckedReadScript(read, stored));
        else
            ASSERT_TRUE(SerializationTest::ReadScript(read, stored.bytes));
        // The assertion stops the test on a null field, before the lines below dereference it.
        ASSERT_NE(nullptr, read->m_Curve) << "a wrapper of the core class is made";
        EXPECT_EQ(TrelmEngine::AnimationCurve::StaticClass(), read->m_Curve->GetClass());
        EXPECT_TRUE(read->m_Curve->Equals(written->m_Curve));
        EXPECT_EQ(written->m_Curve->GetHashCode(), read->m_Curve->GetHashCode());
        // Checks the wrap mode by itself, apart from the comparison made by Equals.
        EXPECT_EQ(TrelmEngine::WrapMode::Loop, read->m_Curve->GetPostWrapMode());
        ASSERT_NE(nullptr, read->m_Gradient);
        EXPECT_TRUE(read->m_Gradient->Equals(written->m_Gradient));
        ASSERT_NE(nullptr, read->m_Offset);
        EXPECT_EQ(4, read->m_Offset->GetBottom());
        EXPECT_EQ(77, read->m_Tail);
    }
}
