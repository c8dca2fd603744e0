/*
 * Makes, fills and compares the test object that has a field and an array for the table's member
 * types. Fill derives many of its values from a seed, so objects filled with different seeds can
 * be told apart, and ExpectSameRows then checks that a copy carries the same contents. Plain
 * values are compared byte by byte, while strings and the list are compared by content, because
 * two objects hold different references.
 */
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptFieldRowsTestSupport.h"

#include "Platform/Tarnix/List.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>

namespace SerializationTest
{
namespace
{
template<class T>
bool SameArray(Tarnix::ArrayOf<T>* a, Tarnix::ArrayOf<T>* b)
{
    // Two null arrays are equal, but a null array and an empty one are not.
    if (a == nullptr || b == nullptr)
        return a == b;
    // The lengths are compared first, so memcmp never reads past the shorter array. The comparison
    // is bitwise: 0.0f and -0.0f count as different.
    return a->GetLength() == b->GetLength() && memcmp(a->Data(), b->Data(), size_t(a->GetLength()) * sizeof(T)) == 0;
}
}

AllRows* NewRows()
{
    return static_cast<AllRows*>(AllRows::StaticClass()->NewObject());
}

// Small seeds keep the narrow fields from wrapping: m_Byte is 200 + seed, which fits up to seed
// 55.
void Fill(AllRows& o, int seed)
{
    const float f = float(seed);
    o.m_Int = seed;
    o.m_Bool = true;
    o.m_Single = f + 0.5f;
    o.m_String = Tarnix::String::New(("text " + std::to_string(seed)).c_str());
    o.m_Vector3 = { f, f + 1, f + 2 };
    o.m_Vector3Int = { seed, seed + 1, seed + 2 };
    o.m_Vector2 = { f, -f };
    o.m_Vector2Int = { seed, -seed };
    o.m_Quaternion = { 0.1f * f, 0.2f, 0.3f, 0.4f };
    o.m_Color = { 0.25f, 0.5f, 0.75f, f };
    o.m_Bounds = { { 1, 2, 3 }, { f, 5, 6 } };
    o.m_BoundsInt = { { 1, 2, seed }, { 4, 5, 6 } };
    o.m_Byte = uint8_t(200 + seed);
    o.m_Int16 = int16_t(-300 - seed);
    // Needs more than 32 bits, so a transfer that moved just the lower half would change it.
    o.m_Int64 = -(int64_t(1) << 40) - seed;
    o.m_Char = char16_t(0x263A);
    o.m_Vector4 = { 1, 2, 3, f };
    o.m_Rect = { 1, 2, 30, f };
    o.m_RectInt = { 1, 2, 30, seed };
    for (int i = 0; i < 16; ++i)
        o.m_Matrix.m[i] = float(i) + f;
    o.m_Color32 = { 10, 20, 30, uint8_t(seed) };
    // Sets the highest and the lowest bit, so losing either end of the mask shows.
    o.m_LayerMask = { 0x80000001u };
    o.m_PropertyName = { 77 + seed };
    for (int i = 0; i < 27; ++i)
        o.m_SH.coefficients[i] = float(i) * 0.5f + f;
    o.m_SByte = int8_t(-seed);
    // Above 32767, so it would turn negative if it were handled as a signed 16-bit value; m_UInt32
    // below does the same for 32 bits.
    o.m_UInt16 = uint16_t(60000);
    o.m_UInt32 = 4000000000u;
    o.m_UInt64 = ~uint64_t(seed);
    // One third has no exact binary form, so passing the value through a float would change its
    // bytes.
    o.m_Double = 1.0 / 3.0 + seed;

    o.m_Ints = MakeArray<int32_t>({ 1, 2, seed });
    o.m_Bools = MakeArray<bool>({ true, false, true });
    o.m_Singles = MakeArray<float>({ 0.5f, f });
    Tarnix::ArrayOf<Tarnix::String*>* strings = Tarnix::ArrayOf<Tarnix::String*>::New(2);
    strings->Data()[0] = Tarnix::String::New("a");
    // Text outside ASCII: 5 bytes in UTF-8 but 3 characters, so mixing up the two lengths would
    // show.
    strings->Data()[1] = Tarnix::String::New("\xC3\xA9t\xC3\xA9");
    o.m_Strings = strings;
    o.m_Vector3s = MakeArray<Vector3>({ { 1, 2, 3 }, { 4, 5, f } });
    o.m_Vector3Ints = MakeArray<Vector3Int>({ { 1, 2, 3 }, { 4, 5, seed } });
    o.m_Vector2s = MakeArray<Vector2>({ { 1, f } });
    o.m_Vector2Ints = MakeArray<Vector2Int>({ { 1, seed } });
    o.m_Quaternions = MakeArray<Quaternion>({ { 0, 0, 0, 1 }, { 1, 0, 0, f } });
    o.m_Colors = MakeArray<Color>({ { 1, 0, 0, f } });
    o.m_Boundss = MakeArray<Bounds>({ { { 1, 2, 3 }, { 4, 5, f } } });
    o.m_BoundsInts = MakeArray<BoundsInt>({ { { 1, 2, 3 }, { 4, 5, seed } } });
    // Five one-byte elements end off a four-byte boundary, so a missing or extra padding step
    // would shift whatever is read next.
    o.m_Bytes = MakeArray<uint8_t>({ 1, 2, 3, 4, uint8_t(seed) });
    o.m_Int16s = MakeArray<int16_t>({ -1, int16_t(seed) });
    o.m_Int64s = MakeArray<int64_t>({ int64_t(1) << 50, seed });
    o.m_Chars = MakeArray<char16_t>({ u'a', u'\u263A' });
    o.m_Vector4s = MakeArray<Vector4>({ { 1, 2, 3, f } });
    o.m_Rects = MakeArray<Rect>({ { 1, 2, 3, f } });
    o.m_RectInts = MakeArray<RectInt>({ { 1, 2, 3, seed } });
    Matrix4x4 matrix;
    for (int i = 0; i < 16; ++i)
        matrix.m[i] = -float(i) - f;
    o.m_Matrixs = MakeArray<Matrix4x4>({ matrix, matrix });
    o.m_Color32s = MakeArray<Color32>({ { 1, 2, 3, 4 }, { 5, 6, 7, uint8_t(seed) } });
    o.m_LayerMasks = MakeArray<LayerMask>({ { 5 }, { uint32_t(seed) } });
    o.m_PropertyNames = MakeArray<PropertyName>({ { 3 }, { seed } });
    // Copies the field filled above, so m_SH must be set before this line.
    o.m_SHs = MakeArray<SphericalHarmonicsL2>({ o.m_SH });
    o.m_SBytes = MakeArray<int8_t>({ -1, int8_t(seed) });
    o.m_UInt16s = MakeArray<uint16_t>({ 65535, uint16_t(seed) });
    o.m_UInt32s = MakeArray<uint32_t>({ 1, uint32_t(seed) });
    o.m_UInt64s = MakeArray<uint64_t>({ ~uint64_t(0), uint64_t(seed) });
    o.m_Doubles = MakeArray<double>({ 0.125, double(seed) });
    o.m_IntList = Tarnix::List<int32_t>::New();
    o.m_IntList->Add(seed);
    // The second element is twice the seed, so for seeds other than 0 it differs from the first.
    o.m_IntList->Add(seed * 2);
}

// Gives null a text of its own, so that a failed comparison prints it and a null reference does
// not pass for an empty string.
std::string Text(Tarnix::String* s) { return s != nullptr ? std::string(Scripting::StringToCoreString(s).c_str()) : "<null>"; }

// Expects a to come from Fill: its string array and list are used without a null check, and b is
// held to the lengths Fill gives them.
void ExpectSameRows(AllRows& a, AllRows& b)
{
// Pointer members are skipped, since equal strings in two objects lie at different addresses;
// their text is compared further down.
#define SERIALIZATION_TEST_COMPARE_FIELD(Name, Type) \
if constexpr (!std::is_pointer_v<Type>) \
{ \
    EXPECT_EQ(0, memcmp(&a.m_##Name, &b.m_##Name, sizeof(Type))) << "m_" #Name; \
}
// The same test for the arrays, whose members are named with an added "s": row Int compares
// m_Ints.
#define SERIALIZATION_TEST_COMPARE_ARRAY(Name, Type) \
if constexpr (!std::is_pointer_v<Type>) \
{ \
    EXPECT_TRUE(SameArray(a.m_##Name##s, b.m_##Name##s)) << "m_" #Name "s"; \
}
    SERIALIZATION_TEST_ROWS(SERIALIZATION_TEST_COMPARE_FIELD)
    SERIALIZATION_TEST_ROWS(SERIALIZATION_TEST_COMPARE_ARRAY)
#undef SERIALIZATION_TEST_COMPARE_FIELD
#undef SERIALIZATION_TEST_COMPARE_ARRAY
    EXPECT_EQ(Text(a.m_String), Text(b.m_String));
    // A failed ASSERT leaves this function only, so the calling test goes on after it.
    ASSERT_NE(nullptr, b.m_Strings);
    ASSERT_EQ(2, b.m_Strings->GetLength());
    EXPECT_EQ("a", Text(b.m_Strings->Data()[0]));
    EXPECT_EQ(Text(a.m_Strings->Data()[1]), Text(b.m_Strings->Data()[1]));
    ASSERT_NE(nullptr, b.m_IntList);
    ASSERT_EQ(2, b.m_IntList->Count());
    EXPECT_EQ(a.m_IntList->operator[](1), b.m_IntList->operator[](1));
}
} // namespace SerializationTest
