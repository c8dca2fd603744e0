// Fields of the script classes that wrap an engine value: curves, gradients and rect offsets in
// the plain and checked readers, the writer and the type tree.
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptFieldStreamsTestSupport.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptSerializationTestTypes.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

#include <gtest/gtest.h>

#include <string>

namespace SerializationTest
{
namespace
{
    // Typed view of the memory behind a RectOffsetWrapper's m_Ptr: four 32-bit integers, 16 bytes.
    // The order of the fields matters, since the helpers below read and write the native value
    // through this layout.
    struct Offsets
    {
        int32_t left, right, top, bottom;
    };

    template<class W>
    W* NewWrapper()
    {
        // Goes through the constructor, because that is what gives the wrapper its native value;
        // while s_FailValueConstruction is set, m_Ptr stays null.
        return static_cast<W*>(Scripting::InstantiateAndConstructLogged(W::StaticClass()));
    }

    // These three accessors dereference both the wrapper and its m_Ptr without a check, so a test
    // asserts that a wrapper is there before it looks at the value.
    AnimationCurve& CurveOf(CurveWrapper* w) { return *static_cast<AnimationCurve*>(w->m_Ptr); }
    Gradient& GradientOf(GradientWrapper* w) { return *static_cast<Gradient*>(w->m_Ptr); }
    Offsets& OffsetsOf(RectOffsetWrapper* w) { return *static_cast<Offsets*>(w->m_Ptr); }

    GradientWrapper* NewGradient(float red)
    {
        GradientWrapper* w = NewWrapper<GradientWrapper>();
        // The one parameter colours all three keys, so gradients made with different numbers
        // compare unequal: 0.5 gives half red at time 0, half green at 0.5 and half blue at 1.
        GradientColorKey keys[3] = { { { red, 0, 0, 1 }, 0.0f }, { { 0, red, 0, 1 }, 0.5f }, { { 0, 0, red, 1 }, 1.0f } };
        GradientOf(w).SetColorKeys(keys, 3);
        return w;
    }

    RectOffsetWrapper* NewOffsets(int32_t base)
    {
        RectOffsetWrapper* w = NewWrapper<RectOffsetWrapper>();
        // Four consecutive numbers, so a shifted or swapped side shows: base 10 gives left 10,
        // right 11, top 12 and bottom 13.
        OffsetsOf(w) = { base, base + 1, base + 2, base + 3 };
        return w;
    }

    WithValues* NewFilled()
    {
        WithValues* o = static_cast<WithValues*>(WithValues::StaticClass()->NewObject());
        o->m_Curve = NewWrapper<CurveWrapper>();
        const Keyframe keys[2] = { Keyframe(0.0f, 1.0f), Keyframe(2.0f, 5.0f) };
        AnimationCurve* curve = AnimationCurve::Create(keys, 2);
        // Copies the keys into the curve the wrapper already owns instead of exchanging m_Ptr; the
        // temporary curve remains the test's own and is destroyed right after.
        CurveOf(o->m_Curve) = *curve;
        AnimationCurve::Destroy(curve);
        o->m_Gradient = NewGradient(0.5f);
        o->m_Offset = NewOffsets(1);
        o->m_Curves = Tarnix::ArrayOf<CurveWrapper*>::New(1);
        o->m_Curves->Data()[0] = NewWrapper<CurveWrapper>();
        o->m_Gradients = Tarnix::ArrayOf<GradientWrapper*>::New(3);
        // The red values are 0.25, 0.5 and 0.75, so the last element can be told from its
        // neighbours.
        for (int i = 0; i < 3; ++i)
            o->m_Gradients->Data()[i] = NewGradient(0.25f * float(i + 1));
        o->m_Offsets = Tarnix::ArrayOf<RectOffsetWrapper*>::New(2);
        o->m_Offsets->Data()[0] = NewOffsets(10);
        o->m_Offsets->Data()[1] = nullptr; // written as the default
        // A plain number next to the wrapped values: the plain reader gets 77 only if those values
        // consumed exactly the bytes that were written for them.
        o->m_Tail = 77;
        return o;
    }

    // Compares with the numbers NewFilled used, not with the source object. A failed ASSERT leaves
    // this helper only; the calling test goes on.
    void ExpectSameValues(const WithValues& read)
    {
        ASSERT_NE(nullptr, read.m_Curve);
        ASSERT_EQ(2u, CurveOf(read.m_Curve).GetKeys().size());
        EXPECT_EQ(5.0f, CurveOf(read.m_Curve).GetKeys()[1].value);
        ASSERT_NE(nullptr, read.m_Gradient);
        EXPECT_TRUE(GradientOf(read.m_Gradient) == GradientOf(NewGradient(0.5f)));
        ASSERT_NE(nullptr, read.m_Offset);
        // NewOffsets(1) stored 1, 2, 3, 4, so the last side is 4.
        EXPECT_EQ(4, OffsetsOf(read.m_Offset).bottom);
        ASSERT_NE(nullptr, read.m_Gradients);
        ASSERT_EQ(3, read.m_Gradients->GetLength());
        EXPECT_TRUE(GradientOf(read.m_Gradients->Data()[2]) == GradientOf(NewGradient(0.75f)));
        ASSERT_EQ(2, read.m_Offsets->GetLength());
        EXPECT_EQ(13, OffsetsOf(read.m_Offsets->Data()[0]).bottom);
        ASSERT_NE(nullptr, read.m_Offsets->Data()[1]) << "a wrapper is made for the stored default";
        EXPECT_EQ(0, OffsetsOf(read.m_Offsets->Data()[1]).left);
        EXPECT_EQ(77, read.m_Tail);
    }
}

TEST(ScriptFieldWrappedValuesTests, CurvesGradientsAndOffsetsComeBackThroughBothReaders)
{
    StoredScript stored = StoreScript(NewFilled());
    WithValues* plain = static_cast<WithValues*>(WithValues::StaticClass()->NewObject());
    ASSERT_TRUE(ReadScript(plain, stored.bytes));
    ExpectSameValues(*plain);

    // Read again into the same object: the arrays and wrappers of equal length are kept.
    GradientWrapper* second = plain->m_Gradients->Data()[1];
    // Both pointers are taken before the second read; a reader that made a new array or new
    // wrappers would pass the value checks but fail the identity checks at the end.
    Tarnix::ArrayOf<GradientWrapper*>* gradients = plain->m_Gradients;
    WithValues* checked = plain;
    ASSERT_TRUE(CheckedReadScript(checked, stored));
    ExpectSameValues(*checked);
    EXPECT_EQ(gradients, checked->m_Gradients);
    EXPECT_EQ(second, checked->m_Gradients->Data()[1]);
}

// Reference values: the stored layouts of the three values, counted by hand (a curve without
// keys 16 bytes, a gradient 8 x 16 + 16 x 2 + 4 + 2 + 2 of alignment, four offsets).
TEST(ScriptFieldWrappedValuesTests, NullFieldsAreWrittenAsDefaultsAndStayNull)
{
    WithValues* empty = static_cast<WithValues*>(WithValues::StaticClass()->NewObject());
    dynamic_array<uint8_t> bytes = WriteScript(empty);
    EXPECT_EQ(nullptr, empty->m_Curve);
    EXPECT_EQ(nullptr, empty->m_Offset);
    // In order: the curve 16, the gradient 168, the offsets 16, three null arrays as a bare count
    // of 4 bytes each, and the tail 4; 216 in all.
    ASSERT_EQ(16u + 168u + 16u + 12u + 4u, bytes.size());
    const AnimationCurve defaults;
    // The curve comes first and its key count fills word 0, so pre-infinity lies at 4 and the
    // rotation order at 12.
    EXPECT_EQ(defaults.GetPreInfinityInternal(), WordAt(bytes, 4));
    EXPECT_EQ(defaults.GetRotationOrder(), WordAt(bytes, 12));
    // The offsets begin behind the curve and the gradient, 16 + 168 = 184, and end at 200.
    for (size_t offset = 184; offset < 200; offset += 4)
        EXPECT_EQ(0, WordAt(bytes, offset)) << "the offsets of a new RectOffset";

    // The counter is shared by the tests, so only its growth is compared. The three null arrays
    // are read with a count of zero and add no wrapper.
    const int constructions = s_ValueConstructions;
    WithValues* read = static_cast<WithValues*>(WithValues::StaticClass()->NewObject());
    ASSERT_TRUE(ReadScript(read, bytes));
    EXPECT_NE(nullptr, read->m_Curve);
    EXPECT_NE(nullptr, read->m_Offset);
    EXPECT_EQ(constructions + 3, s_ValueConstructions) << "one wrapper per null field";

    // A stored key count beyond the eight slots is outside data: it reads as eight.
    bytes[16 + 128 + 32 + 4] = 200;
    // The patched byte is at 180: 16 for the curve, then 128 of colours, 32 of key times and 4
    // more bytes before the colour key count.
    ASSERT_TRUE(ReadScript(read, bytes));
    EXPECT_EQ(Gradient::kMaxKeys, int(GradientOf(read->m_Gradient).m_NumColorKeys));
}

// A wrapper whose constructor made no value is written as the default and replaced when read.
TEST(ScriptFieldWrappedValuesTests, AWrapperWithoutANativeValueCountsAsNull)
{
    WithValues* o = NewFilled();
    s_FailValueConstruction = true;
    // The flag must be set before this constructor runs, and cleared again before the read below,
    // which has to construct a working replacement.
    RectOffsetWrapper* broken = NewWrapper<RectOffsetWrapper>();
    o->m_Offset = broken;
    StoredScript stored = StoreScript(o);
    s_FailValueConstruction = false;
    ASSERT_EQ(nullptr, broken->m_Ptr);
    EXPECT_EQ(0, WordAt(stored.bytes, 184 + 8 * 0));

    WithValues* read = static_cast<WithValues*>(WithValues::StaticClass()->NewObject());
    // The target holds the same broken wrapper, so the reader meets a field that is not null but
    // whose m_Ptr is; keeping that wrapper would leave the value nowhere to go.
    read->m_Offset = broken;
    ASSERT_TRUE(ReadScript(read, stored.bytes));
    ASSERT_NE(nullptr, read->m_Offset);
    EXPECT_NE(broken, read->m_Offset) << "a new wrapper with a value";
    EXPECT_NE(nullptr, read->m_Offset->m_Ptr);
}

TEST(ScriptFieldWrappedValuesTests, StoredNodesOfTheWrappedValues)
{
    TypeTree tree;
    // No instance is passed: the nodes are described from the class alone. The checked reader
    // opens a wrapped field by its name and type string, so the names expected here are part of
    // the stored format.
    DescribeScript(nullptr, WithValues::StaticClass(), tree);
    const TypeTreeIterator base = tree.Root();
    const TypeTreeIterator curve = Child(base, "m_Curve");
    EXPECT_STREQ("AnimationCurve", curve.Type());
    EXPECT_EQ(2, int16_t(curve.GetNode().m_Version));
    EXPECT_STREQ("Keyframe", Child(Child(Child(curve, "m_Curve"), "Array"), "data").Type());
    EXPECT_EQ(3, int16_t(Child(Child(Child(curve, "m_Curve"), "Array"), "data").GetNode().m_Version));
    const TypeTreeIterator gradient = Child(base, "m_Gradient");
    EXPECT_STREQ("Gradient", gradient.Type());
    EXPECT_EQ(2, int16_t(gradient.GetNode().m_Version));
    EXPECT_STREQ("ColorRGBA", Child(gradient, "key7").Type());
    EXPECT_STREQ("UInt16", Child(gradient, "atime0").Type());
    EXPECT_STREQ("UInt8", Child(gradient, "m_NumAlphaKeys").Type());
    // 128 + 32 + 4 + 2 = 166, although the value occupies 168 bytes in the stream.
    EXPECT_EQ(166, gradient.GetNode().m_ByteSize) << "the two bytes of alignment are not its own";
    const TypeTreeIterator offset = Child(base, "m_Offset");
    EXPECT_STREQ("RectOffset", offset.Type());
    EXPECT_EQ(16, offset.GetNode().m_ByteSize);
    EXPECT_STREQ("int", Child(offset, "m_Bottom").Type());
    // SafeReadWrapped opens an array field with the type "vector", so the type tree has to write
    // that name and not the element's.
    EXPECT_STREQ("vector", Child(base, "m_Gradients").Type());
}
} // namespace SerializationTest
