/*
 * Checks the JSON value forms from both sides: what the writer produces, and what the reader makes
 * of complete, partial, older and oddly typed text. Most tests use the Write and Read helpers,
 * which place one value under the name "v" in a top-level object. The round-trip test instead
 * transfers a filled AllForms directly, so that each form passes through one document. Read keeps
 * whatever the target held before, and many tests rely on this by giving it a starting value that
 * the expected result can be told apart from.
 */
#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/JSONSerialize/Public/JSONValueFormFields.h"
#include "Modules/JSONSerialize/Public/JSONWrite.h"

#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/BoundsInt.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/RectInt.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Math/Vector2Int.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Utilities/BitField.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
    // Returns the JSON text of one value without line breaks or spaces, so tests can compare it
    // literally. The text is copied into a std::string because the temporary string ends with this
    // function.
    template<class T>
    std::string Write(T& value, const char* name = "v")
    {
        JSONWrite writer(0);
        writer.Transfer(value, name);
        core::string text(kMemTempAlloc);
        writer.OutputToString(text, false);
        return std::string(text.c_str(), text.size());
    }

    // The value is changed in place, and parts the text does not mention keep their contents. A
    // fatal assertion needs a void function and leaves only this helper: after a parse error the
    // calling test goes on with an unread value.
    template<class T>
    void Read(const std::string& text, T& value, const char* name = "v")
    {
        JSONRead reader(text.c_str(), 0, kMemTempAlloc);
        ASSERT_FALSE(reader.HasParseError()) << text;
        reader.Transfer(value, name);
    }

    // Compares representation, not value: 0.0f and -0.0f differ here, and a change in the last bit
    // of a float shows. Padding bytes would be compared too, so it suits types made only of their
    // members.
    template<class T>
    bool SameBytes(const T& a, const T& b) { return memcmp(&a, &b, sizeof(T)) == 0; }

    // Every form in one value, with distinct finite values (not exactly representable in
    // decimal, so a lossy round trip shows).
    struct AllForms : JSONValueFormFields
    {
        // Fills the inherited members; Transfer comes from the base, so a form added there also
        // needs a value here and a comparison in the round-trip test.
        AllForms()
        {
            vector2 = Vector2f(0.1f, -2.3f);
            vector3 = Vector3f(1.0f / 3.0f, 4.5f, -6e-7f);
            vector4 = Vector4f(7.1f, 8.2f, 9.3f, 1e30f);
            rotation = Quaternionf(0.1f, 0.2f, 0.3f, 0.9f);
            color = ColorRGBAf(0.25f, 0.7f, 0.123f, 1.0f);
            color32 = ColorRGBA32(1, 128, 254, 255);
            rect = Rectf(-1.5f, 2.25f, 100.1f, 0.001f);
            bounds = AABB(Vector3f(1.1f, 2.2f, 3.3f), Vector3f(0.4f, 0.5f, 0.6f));
            // The smallest int, spelled as a subtraction because 2147483648 does not fit an int
            // literal before the minus sign applies. Together with 2147483647 below it covers both
            // ends of the range.
            cell2 = Vector2Int(-2147483647 - 1, 7);
            cell3 = Vector3Int(3, -4, 2147483647);
            area = BoundsInt { Vector3Int(-1, 2, -3), Vector3Int(4, 5, 6) };
            rectInt = RectInt { -10, 20, 30, 2000000000 };
            // Bits are set in both halves, including the topmost, so a loss of the upper 16 bits
            // or a signed conversion would show.
            mask.m_Bits = 0xF00DFACEu;
            offset = RectOffset { -1, 2, -3, 4 };
            for (int i = 0; i < 16; ++i)
                matrix.m_Data[i] = 0.1f * float(i) - 0.7f;
            // Runs from 1/3 down to 1/29, a different value for each coefficient, so two swapped
            // names would be noticed.
            for (int i = 0; i < 27; ++i)
                sh.GetPtr()[i] = 1.0f / float(i + 3);
            property.index = 0x40000007;
            // The first key sets each member away from its default, while the second keeps the
            // constructor's slopes and weights.
            Keyframe a(0.5f, 1.7f);
            a.inSlope = -0.3f;
            a.outSlope = 2.9f;
            a.weightedMode = kKeyframeWeightedBoth;
            a.inWeight = 0.2f;
            a.outWeight = 0.45f;
            curve.AddKey(a);
            curve.AddKey(Keyframe(2.5f, -0.9f));
            curve.SetPreInfinityInternal(kInternalWrapModePingPong);
            curve.SetPostInfinityInternal(kInternalWrapModeRepeat);
            curve.SetRotationOrder(1);
            // Fills all eight slots although the counts below are 5 and 3, because the form
            // transfers unused slots as well. Colour times rise from 7 to 7007 and alpha times
            // fall from 65535 to 58542, so the two sets cannot be confused.
            for (int i = 0; i < Gradient::kMaxKeys; ++i)
            {
                gradient.keys[i] = ColorRGBAf(0.1f * float(i), 0.3f, 0.7f, 1.0f - 0.1f * float(i));
                gradient.ctime[i] = uint16_t(1000 * i + 7);
                gradient.atime[i] = uint16_t(65535 - 999 * i);
            }
            // Both counts are at least 2, so the repair after reading has no reason to change
            // them.
            gradient.m_NumColorKeys = 5;
            gradient.m_NumAlphaKeys = 3;
            gradient.m_Mode = kGradientModeFixed;
            style.m_Name.assign("button");
            style.m_Hover.m_Background = 1234;
            style.m_Hover.m_TextColor = ColorRGBAf(0.9f, 0.8f, 0.7f, 0.6f);
            // A negative id checks that references keep their sign.
            style.m_OnFocused.m_Background = -5;
            style.m_Padding = RectOffset { 1, 2, 3, 4 };
            style.m_Overflow = RectOffset { -4, -3, -2, -1 };
            style.m_Font = 77;
            style.m_Alignment = 4;
            style.m_WordWrap = true;
            style.m_RichText = false;
            style.m_TextClipping = 1;
            style.m_ImagePosition = 2;
            style.m_ContentOffset = Vector2f(0.3f, -0.6f);
            style.m_FixedWidth = 64.5f;
            style.m_FixedHeight = 0.1f;
            style.m_FontSize = 13;
            style.m_FontStyle = 2;
            style.m_StretchWidth = false;
            style.m_StretchHeight = true;
            points.push_back(Vector3f(0.1f, 0.2f, 0.3f));
            points.push_back(Vector3f(-1e-20f, 3e20f, 0.0f));
            // Added after the style is filled in, so the first element carries all the values
            // above and the second one the defaults.
            styles.push_back(style);
            styles.push_back(GUIStyle());
        }
    };

    // Compares member by member, so a failure names the field that differs.
    void ExpectSameStyle(const GUIStyle& a, const GUIStyle& b)
    {
        EXPECT_STREQ(a.m_Name.c_str(), b.m_Name.c_str());
        // Treats the eight states as an array that starts at m_Normal. This holds only while they
        // are declared one after another with nothing between them; the printed index tells which
        // state differs.
        const GUIStyleState* statesA = &a.m_Normal;
        const GUIStyleState* statesB = &b.m_Normal;
        for (int i = 0; i < 8; ++i)
        {
            EXPECT_EQ(statesA[i].m_Background, statesB[i].m_Background) << i;
            EXPECT_EQ(statesA[i].m_TextColor, statesB[i].m_TextColor) << i;
        }
        EXPECT_TRUE(SameBytes(a.m_Border, b.m_Border) && SameBytes(a.m_Margin, b.m_Margin) && SameBytes(a.m_Padding, b.m_Padding) && SameBytes(a.m_Overflow, b.m_Overflow));
        EXPECT_EQ(a.m_Font, b.m_Font);
        EXPECT_EQ(a.m_Alignment, b.m_Alignment);
        EXPECT_EQ(a.m_WordWrap, b.m_WordWrap);
        EXPECT_EQ(a.m_RichText, b.m_RichText);
        EXPECT_EQ(a.m_TextClipping, b.m_TextClipping);
        EXPECT_EQ(a.m_ImagePosition, b.m_ImagePosition);
        EXPECT_EQ(a.m_ContentOffset, b.m_ContentOffset);
        EXPECT_EQ(a.m_FixedWidth, b.m_FixedWidth);
        EXPECT_EQ(a.m_FixedHeight, b.m_FixedHeight);
        EXPECT_EQ(a.m_FontSize, b.m_FontSize);
        EXPECT_EQ(a.m_FontStyle, b.m_FontStyle);
        EXPECT_EQ(a.m_StretchWidth, b.m_StretchWidth);
        EXPECT_EQ(a.m_StretchHeight, b.m_StretchHeight);
    }
}

TEST(JSONValueFormsTests, EveryFormReadsBackUnchanged)
{
    AllForms written;
    JSONWrite writer(0);
    // Transfers the members straight into the writer with no name around them, so the reader
    // further down must call Transfer in the same way.
    written.Transfer(writer);
    core::string text(kMemTempAlloc);
    writer.OutputToString(text, true);

    // Read into values that differ everywhere from what was written.
    AllForms read;
    read.vector2 = Vector2f(9.0f, 9.0f);
    read.vector3 = Vector3f(9.0f, 9.0f, 9.0f);
    read.vector4 = Vector4f(9.0f, 9.0f, 9.0f, 9.0f);
    read.rotation = Quaternionf(9.0f, 9.0f, 9.0f, 9.0f);
    read.color = ColorRGBAf(9.0f, 9.0f, 9.0f, 9.0f);
    read.color32 = ColorRGBA32(9, 9, 9, 9);
    read.rect = Rectf(9.0f, 9.0f, 9.0f, 9.0f);
    read.bounds = AABB();
    read.cell2 = Vector2Int(9, 9);
    read.cell3 = Vector3Int(9, 9, 9);
    read.area = BoundsInt { Vector3Int(9, 9, 9), Vector3Int(9, 9, 9) };
    read.rectInt = RectInt { 9, 9, 9, 9 };
    read.matrix = Matrix4x4f();
    read.curve = AnimationCurve();
    read.gradient = Gradient();
    read.mask.m_Bits = 0;
    read.offset = RectOffset();
    read.property.index = -1;
    read.sh.SetZero();
    read.style = GUIStyle();
    // The constructor has already put two elements in each array. Without clearing them, a read
    // that skipped the arrays would still pass.
    read.points.clear();
    read.styles.clear();

    JSONRead reader(text.c_str(), 0, kMemTempAlloc);
    ASSERT_FALSE(reader.HasParseError());
    read.Transfer(reader);

    EXPECT_EQ(read.vector2, written.vector2);
    EXPECT_EQ(read.vector3, written.vector3);
    EXPECT_TRUE(SameBytes(read.vector4, written.vector4));
    EXPECT_TRUE(SameBytes(read.rotation, written.rotation));
    EXPECT_EQ(read.color, written.color);
    EXPECT_EQ(read.color32, written.color32);
    EXPECT_TRUE(SameBytes(read.rect, written.rect));
    EXPECT_TRUE(SameBytes(read.bounds, written.bounds));
    EXPECT_EQ(read.cell2, written.cell2);
    EXPECT_EQ(read.cell3, written.cell3);
    EXPECT_EQ(read.area, written.area);
    EXPECT_EQ(read.rectInt, written.rectInt);
    EXPECT_TRUE(SameBytes(read.matrix, written.matrix));
    EXPECT_TRUE(read.curve == written.curve);
    EXPECT_TRUE(read.gradient == written.gradient);
    // Looks at the bytes of all eight colour slots, including the three past the colour count of
    // 5.
    EXPECT_TRUE(SameBytes(read.gradient.keys, written.gradient.keys));
    EXPECT_EQ(read.mask.m_Bits, written.mask.m_Bits);
    EXPECT_TRUE(SameBytes(read.offset, written.offset));
    EXPECT_EQ(read.property.index, written.property.index);
    EXPECT_TRUE(SameBytes(read.sh, written.sh));
    ExpectSameStyle(read.style, written.style);
    // The size check is fatal because the lines after it index into the array.
    ASSERT_EQ(read.points.size(), 2u);
    EXPECT_EQ(read.points[0], written.points[0]);
    EXPECT_EQ(read.points[1], written.points[1]);
    ASSERT_EQ(read.styles.size(), 2u);
    ExpectSameStyle(read.styles[0], written.styles[0]);
    ExpectSameStyle(read.styles[1], written.styles[1]);
}

// Pins the exact text: member names, their order, where the version appears and how numbers look.
// A round trip cannot catch a change made to writer and reader alike, but these literals can.
TEST(JSONValueFormsTests, WrittenShapes)
{
    Rectf rect(1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_EQ(Write(rect), "{\"v\":{\"serializedVersion\":\"2\",\"x\":1.0,\"y\":2.0,\"width\":3.0,\"height\":4.0}}");
    ColorRGBA32 color32(1, 2, 3, 4);
    EXPECT_EQ(Write(color32), "{\"v\":{\"r\":1,\"g\":2,\"b\":3,\"a\":4}}");
    // The mask is written as stored, with bit 5 set and no upper bits added, since the version
    // beside it marks it as current data.
    BitField mask { 32 };
    EXPECT_EQ(Write(mask), "{\"v\":{\"serializedVersion\":\"2\",\"m_Bits\":32}}");
    FastPropertyName property;
    property.index = 7;
    EXPECT_EQ(Write(property), "{\"v\":{\"id\":7}}");
    AABB bounds(Vector3f(1.0f, 2.0f, 3.0f), Vector3f(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(Write(bounds), "{\"v\":{\"m_Center\":{\"x\":1.0,\"y\":2.0,\"z\":3.0},\"m_Extent\":{\"x\":0.5,\"y\":0.5,\"z\":0.5}}}");
    Vector2Int cell2(-1, 2);
    EXPECT_EQ(Write(cell2), "{\"v\":{\"x\":-1,\"y\":2}}");
    BoundsInt area { Vector3Int(1, -2, 3), Vector3Int(4, 5, 6) };
    EXPECT_EQ(Write(area), "{\"v\":{\"m_Position\":{\"x\":1,\"y\":-2,\"z\":3},\"m_Size\":{\"x\":4,\"y\":5,\"z\":6}}}");
    RectInt rectInt { 1, 2, 3, -4 };
    EXPECT_EQ(Write(rectInt), "{\"v\":{\"x\":1,\"y\":2,\"width\":3,\"height\":-4}}");
    AnimationCurve curve;
    curve.AddKey(Keyframe(1.0f, 2.0f));
    // 0.3333333432674408 is the float closest to one third, printed with the digits of a double.
    // The key carries its own version 3 inside the curve's version 2.
    EXPECT_EQ(Write(curve), "{\"v\":{\"serializedVersion\":\"2\",\"m_Curve\":[{\"serializedVersion\":\"3\",\"time\":1.0,\"value\":2.0,"
                            "\"inSlope\":0.0,\"outSlope\":0.0,\"weightedMode\":0,\"inWeight\":0.3333333432674408,"
                            "\"outWeight\":0.3333333432674408}],\"m_PreInfinity\":2,\"m_PostInfinity\":2,\"m_RotationOrder\":4}}");
    Matrix4x4f matrix;
    memset(matrix.m_Data, 0, sizeof(matrix.m_Data));
    // Row 0, column 1 must appear as "e01", which shows that the names run row by row.
    matrix.Get(0, 1) = 5.0f;
    const std::string text = Write(matrix);
    // Thirty characters reach just into the third name, enough to see the first two elements and
    // the order.
    EXPECT_EQ(text.substr(0, 30), "{\"v\":{\"e00\":0.0,\"e01\":5.0,\"e02");
    GUIStyle style;
    const std::string styleText = Write(style);
    // Only stretches of the long style text are compared, and the whole text is printed on
    // failure.
    EXPECT_NE(styleText.find("\"m_Overflow\":{\"m_Left\":0,\"m_Right\":0,\"m_Top\":0,\"m_Bottom\":0},\"m_Font\":{\"instanceID\":0},"
                             "\"m_FontSize\":0,\"m_FontStyle\":0,\"m_Alignment\":0,\"m_WordWrap\":false,\"m_RichText\":true,"),
              std::string::npos) << styleText;
    EXPECT_NE(styleText.find("\"m_Normal\":{\"m_Background\":{\"instanceID\":0},\"m_TextColor\":{\"r\":0.0,\"g\":0.0,\"b\":0.0,\"a\":1.0}}"),
              std::string::npos) << styleText;
}

TEST(JSONValueFormsTests, AbsentMembersKeepTheirParts)
{
    Vector3f vector(7.0f, 8.0f, 9.0f);
    Read("{\"v\":{\"x\":1,\"z\":3}}", vector);
    EXPECT_EQ(vector, Vector3f(1.0f, 8.0f, 3.0f));

    Matrix4x4f matrix;
    for (int i = 0; i < 16; ++i)
        matrix.m_Data[i] = float(i);
    // Element "e01" lands at index 4, not 1, because the matrix stores its columns one after
    // another: 1 * 4 + 0.
    Read("{\"v\":{\"e01\":5}}", matrix);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(matrix.m_Data[i], i == 4 ? 5.0f : float(i)) << i;

    AABB bounds(Vector3f(1.0f, 1.0f, 1.0f), Vector3f(2.0f, 2.0f, 2.0f));
    // A plain number where an object belongs counts as absent, so the extent stays at 2. Within
    // the centre only y changes.
    Read("{\"v\":{\"m_Center\":{\"y\":5},\"m_Extent\":3}}", bounds);
    EXPECT_EQ(bounds.m_Center, Vector3f(1.0f, 5.0f, 1.0f));
    EXPECT_EQ(bounds.m_Extent, Vector3f(2.0f, 2.0f, 2.0f));

    ColorRGBA32 color32(1, 2, 3, 4);
    // 300 does not fit a byte and keeps its low eight bits, 300 - 256 = 44. The string "7" is
    // converted to a number, and g and b stay.
    Read("{\"v\":{\"r\":300,\"a\":\"7\"}}", color32);
    EXPECT_EQ(color32, ColorRGBA32(44, 2, 3, 7));

    SphericalHarmonicsL2 sh;
    sh.SetZero();
    // "sh[10]" is a real name, but "sh[1]" lacks the space of "sh[ 1]" and is ignored, so
    // coefficient 1 remains zero.
    Read("{\"v\":{\"sh[10]\":2.5,\"sh[1]\":9}}", sh);
    for (int i = 0; i < 27; ++i)
        EXPECT_EQ(sh.GetPtr()[i], i == 10 ? 2.5f : 0.0f) << i;

    FastPropertyName property;
    property.index = 3;
    Read("{\"v\":{}}", property);
    EXPECT_EQ(property.index, 3);
    Read("{\"v\":{\"id\":7}}", property);
    EXPECT_EQ(property.index, 7);
}

TEST(JSONValueFormsTests, GradientVersionsAndRepairs)
{
    Gradient gradient;
    // No version means byte colours, so 255 is scaled to 1.0. The next read has the same numbers
    // under version 2 and takes them as floats.
    Read("{\"v\":{\"key0\":{\"r\":255,\"g\":0,\"b\":0,\"a\":255}}}", gradient);
    EXPECT_EQ(gradient.keys[0], ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    Read("{\"v\":{\"serializedVersion\":\"2\",\"key0\":{\"r\":255,\"g\":0,\"b\":0,\"a\":255}}}", gradient);
    EXPECT_EQ(gradient.keys[0], ColorRGBAf(255.0f, 0.0f, 0.0f, 255.0f));

    Gradient empty;
    // Counts below 2 with equal, nonzero times, so that each repaired field differs from its
    // start.
    empty.m_NumColorKeys = 0;
    empty.m_NumAlphaKeys = 1;
    empty.ctime[0] = empty.ctime[1] = 7;
    empty.atime[0] = empty.atime[1] = 9;
    empty.keys[0] = ColorRGBAf(0.2f, 0.4f, 0.6f, 0.8f);
    // The text holds only a version, hence every change checked below comes from the repair and
    // not from data.
    Read("{\"v\":{\"serializedVersion\":\"2\"}}", empty);
    EXPECT_EQ(empty.m_NumColorKeys, 2);
    EXPECT_EQ(empty.m_NumAlphaKeys, 2);
    EXPECT_EQ(empty.ctime[0], 0);
    EXPECT_EQ(empty.ctime[1], 65535);
    EXPECT_EQ(empty.atime[0], 0);
    EXPECT_EQ(empty.atime[1], 65535);
    // The second key has taken over red and alpha from the first.
    EXPECT_EQ(empty.keys[1].r, 0.2f);
    EXPECT_EQ(empty.keys[1].a, 0.8f);

    Gradient counts;
    Read("{\"v\":{}}", counts);
    EXPECT_GE(counts.m_NumColorKeys, 2);
    EXPECT_GE(counts.m_NumAlphaKeys, 2);
}

TEST(JSONValueFormsTests, BitFieldVersions)
{
    BitField mask;
    Read("{\"v\":{\"m_Bits\":32}}", mask);
    EXPECT_EQ(mask.m_Bits, 0xFFFF0020u);
    // The mask still holds 0xFFFF0020 here, so getting 32 also proves that reading replaces the
    // old bits.
    Read("{\"v\":{\"serializedVersion\":\"2\",\"m_Bits\":32}}", mask);
    EXPECT_EQ(mask.m_Bits, 32u);
    Read("{\"v\":{\"m_Bits\":16}}", mask);
    EXPECT_EQ(mask.m_Bits, 16u);

    // Each element of an array is read under its own version.
    dynamic_array<BitField> masks(kMemTempAlloc);
    // The third element has no version and follows one that does; it must be treated as version 1
    // again.
    Read("{\"v\":[{\"m_Bits\":32},{\"serializedVersion\":\"2\",\"m_Bits\":32},{\"m_Bits\":32}]}", masks);
    ASSERT_EQ(masks.size(), 3u);
    EXPECT_EQ(masks[0].m_Bits, 0xFFFF0020u);
    EXPECT_EQ(masks[1].m_Bits, 32u);
    EXPECT_EQ(masks[2].m_Bits, 0xFFFF0020u);
}

TEST(JSONValueFormsTests, CurveKeysGrowWithOneThirdWeights)
{
    AnimationCurve curve;
    // The curve starts empty, so the reader has to create the key, and everything except the time
    // comes from NewArrayElement.
    Read("{\"v\":{\"m_Curve\":[{\"time\":1}]}}", curve);
    ASSERT_EQ(curve.GetKeyCount(), 1);
    const Keyframe& key = curve.GetKey(0);
    EXPECT_EQ(key.time, 1.0f);
    EXPECT_EQ(key.value, 0.0f);
    EXPECT_EQ(key.inSlope, 0.0f);
    EXPECT_EQ(key.outSlope, 0.0f);
    EXPECT_EQ(key.weightedMode, 0);
    EXPECT_EQ(key.inWeight, 1.0f / 3.0f);
    EXPECT_EQ(key.outWeight, 1.0f / 3.0f);

    // Reading replaces the keys behind the evaluation cache.
    AnimationCurve evaluated;
    evaluated.AddKey(Keyframe(0.0f, 1.0f));
    evaluated.AddKey(Keyframe(1.0f, 1.0f));
    // This evaluation comes before the read on purpose: it gives the curve a chance to cache the
    // old keys. Both curves are flat, so the middle is 1 before and must be 3 afterwards; a stale
    // cache would still answer 1.
    EXPECT_EQ(evaluated.Evaluate(0.5f), 1.0f);
    Read("{\"v\":{\"m_Curve\":[{\"time\":0,\"value\":3},{\"time\":1,\"value\":3}]}}", evaluated);
    EXPECT_EQ(evaluated.Evaluate(0.5f), 3.0f);
}

TEST(JSONValueFormsTests, StyleBooleansAndReferences)
{
    GUIStyle style;
    style.m_Font = 12;
    style.m_Normal.m_Background = 5;
    // Shows the loose conversions to bool: "TRUE" matches in capitals, any fraction such as 0.5 is
    // nonzero and thus true, and null gives false. The empty font object clears id 12, while the
    // background takes the new id 9.
    Read("{\"v\":{\"m_WordWrap\":\"TRUE\",\"m_StretchWidth\":0.5,\"m_RichText\":null,\"m_Font\":{},\"m_Normal\":{\"m_Background\":{\"instanceID\":9}}}}", style);
    EXPECT_TRUE(style.m_WordWrap);
    EXPECT_TRUE(style.m_StretchWidth);
    EXPECT_FALSE(style.m_RichText);
    EXPECT_EQ(style.m_Font, 0);
    EXPECT_EQ(style.m_Normal.m_Background, 9);
    // m_WordWrap is true from the previous read, so false here comes from the unrecognized word
    // and not from a skipped member.
    Read("{\"v\":{\"m_WordWrap\":\"yes\"}}", style);
    EXPECT_FALSE(style.m_WordWrap);
}

TEST(JSONValueFormsTests, FormerNamesHoldInsideValuesNotAtTheTop)
{
    // Lets "m_X" stand for "x" inside a Vector3f. It has to be registered before the reads that
    // depend on it.
    RegisterAllowNameConversion("Vector3f", "m_X", "x");
    Vector3f vector(0.0f, 0.0f, 0.0f);
    Read("{\"v\":{\"m_X\":4,\"y\":5}}", vector);
    EXPECT_EQ(vector, Vector3f(4.0f, 5.0f, 0.0f));
    float x = 1.0f;
    // The float sits at the top level, outside any Vector3f, so the old name is not accepted and x
    // keeps its 1.0.
    Read("{\"m_X\":4}", x, "x");
    EXPECT_EQ(x, 1.0f);
}
