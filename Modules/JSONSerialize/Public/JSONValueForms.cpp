/*
 * Defines how each engine value type lists its members to a JSON writer or reader. Most types have
 * one body template that serves both directions, and the macro below wraps it into the traits
 * entries. BitField and Gradient have separate read and write functions, because older data needs
 * converting after or during the read. Style references go through a small wrapper that turns a
 * plain id into an object of its own. The order of the transfer calls is the order of the members
 * in the written text.
 */
#include "Modules/JSONSerialize/Public/JSONValueForms.h"

#include "Runtime/IMGUI/GUIStyle.h"
#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/BoundsInt.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/RectInt.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Math/Vector2Int.h"
#include "Runtime/Math/Vector3Int.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Utilities/BitField.h"

namespace
{
    // Meta flags the forms give their members; they do not change the JSON.
    const uint32_t kColorMemberMetaFlags = 1;
    const uint32_t kBitsMetaFlags = 0x400001;

    // A style's reference to a texture or a font: {"instanceID": id}. Reading starts from 0, so
    // a present member without "instanceID" clears the reference.
    template<class Reference>
    struct StyleReference
    {
        // Bound to the style's own field, so an assignment through the wrapper changes the style
        // itself.
        int32_t& instanceID;
    };
}

// Stands outside the unnamed namespace because a specialization has to be declared in a namespace
// that encloses its primary template.
template<class Reference>
struct JSONSerializeTraits<StyleReference<Reference>>
{
    static const char* GetTypeString() { return Reference::kTypeName; }
    template<class TransferFunction>
    static void Transfer(StyleReference<Reference>& value, TransferFunction& transfer)
    {
        // The id goes through a local so that a read does not see the old one. A style with font
        // 12 that reads "m_Font":{} ends with 0, while {"instanceID":9} gives 9.
        int32_t instanceID = TransferFunction::kIsWriting ? value.instanceID : 0;
        transfer.Transfer(instanceID, "instanceID");
        value.instanceID = instanceID;
    }
};

namespace
{
    // Shared base of the reader and writer specializations below. It wraps the id for the duration
    // of one call, so the reference member never outlives the field it is bound to.
    template<class TransferFunction>
    struct JSONStyleReferenceTransfer
    {
        template<class Reference>
        static void Transfer(TransferFunction& transfer, int32_t& instanceID, const char* name)
        {
            StyleReference<Reference> reference { instanceID };
            transfer.Transfer(reference, name);
        }
    };
}
// Both specializations must be declared before anything instantiates the template for these two
// transfers, so they stay above the GUIStyle forms.
template<>
struct GUIStyleReferenceTransfer<JSONRead> : JSONStyleReferenceTransfer<JSONRead>
{
};
template<>
struct GUIStyleReferenceTransfer<JSONWrite> : JSONStyleReferenceTransfer<JSONWrite>
{
};

namespace
{
    // The channels are bytes, so a larger number in the text wraps: 300 is read as 300 - 256 = 44.
    template<class TransferFunction>
    void TransferColor32(ColorRGBA32& value, TransferFunction& transfer)
    {
        transfer.Transfer(value.r, "r");
        transfer.Transfer(value.g, "g");
        transfer.Transfer(value.b, "b");
        transfer.Transfer(value.a, "a");
    }

    // Each part is a nested Vector3f object, so a text may change a single coordinate of the
    // centre and leave the other two alone.
    template<class TransferFunction>
    void TransferBounds(AABB& value, TransferFunction& transfer)
    {
        transfer.Transfer(value.m_Center, "m_Center");
        transfer.Transfer(value.m_Extent, "m_Extent");
    }

    template<class TransferFunction>
    void TransferVector2Int(Vector2Int& value, TransferFunction& transfer)
    {
        transfer.Transfer(value.x, "x");
        transfer.Transfer(value.y, "y");
    }

    template<class TransferFunction>
    void TransferVector3Int(Vector3Int& value, TransferFunction& transfer)
    {
        transfer.Transfer(value.x, "x");
        transfer.Transfer(value.y, "y");
        transfer.Transfer(value.z, "z");
    }

    template<class TransferFunction>
    void TransferBoundsInt(BoundsInt& value, TransferFunction& transfer)
    {
        transfer.Transfer(value.m_Position, "m_Position");
        transfer.Transfer(value.m_Size, "m_Size");
    }

    template<class TransferFunction>
    void TransferRectInt(RectInt& value, TransferFunction& transfer)
    {
        transfer.Transfer(value.x, "x");
        transfer.Transfer(value.y, "y");
        transfer.Transfer(value.width, "width");
        transfer.Transfer(value.height, "height");
    }

    // The version is set before the first member, which puts "serializedVersion":"3" at the front
    // of every written key.
    template<class TransferFunction>
    void TransferKeyframe(Keyframe& value, TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        transfer.Transfer(value.time, "time");
        transfer.Transfer(value.value, "value");
        transfer.Transfer(value.inSlope, "inSlope");
        transfer.Transfer(value.outSlope, "outSlope");
        transfer.Transfer(value.weightedMode, "weightedMode");
        transfer.Transfer(value.inWeight, "inWeight");
        transfer.Transfer(value.outWeight, "outWeight");
    }

    // The script API's PropertyName: its identifier as it is in memory (type name "string").
    template<class TransferFunction>
    void TransferPropertyName(FastPropertyName& value, TransferFunction& transfer)
    {
        // Only the number is stored, no text of the name: index 7 becomes {"id":7}.
        transfer.Transfer(value.index, "id");
    }

    // Pairs the float at position i with the name at position i, so the name table must follow
    // memory order. Single-digit names contain a space, as in "sh[ 1]"; a text that says "sh[1]"
    // matches nothing and leaves that coefficient as it was.
    template<class TransferFunction>
    void TransferSphericalHarmonics(SphericalHarmonicsL2& value, TransferFunction& transfer)
    {
        float* coefficients = value.GetPtr();
        for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
            transfer.Transfer(coefficients[i], kSphericalHarmonicsFieldNames[i]);
    }

    // The GUI's values transfer themselves (their stored layout, Modules/IMGUI/GUIStyle.h).
    template<class T, class TransferFunction>
    void TransferOwnLayout(T& value, TransferFunction& transfer)
    {
        value.Transfer(transfer);
    }

    // Common to both gradient directions and called after the colour keys, which keeps the written
    // order at keys, colour times, alpha times, mode, counts. All kMaxKeys slots are transferred
    // whatever the counts say, so unused slots survive a round trip.
    template<class TransferFunction>
    void TransferGradientTimesAndCounts(Gradient& value, TransferFunction& transfer)
    {
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
            transfer.Transfer(value.ctime[i], Gradient::kColorTimeNames[i], kColorMemberMetaFlags);
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
            transfer.Transfer(value.atime[i], Gradient::kAlphaTimeNames[i], kColorMemberMetaFlags);
        transfer.Transfer(value.m_Mode, "m_Mode", kColorMemberMetaFlags);
        transfer.Transfer(value.m_NumColorKeys, "m_NumColorKeys", kColorMemberMetaFlags);
        transfer.Transfer(value.m_NumAlphaKeys, "m_NumAlphaKeys", kColorMemberMetaFlags);
    }
}

// --- The forms, one pair of entries each -------------------------------------------------------

#define TRELM_JSON_VALUE_FORM_BODY(Type, TypeText, Body) \
    const char* JSONSerializeTraits<Type>::GetTypeString() { return TypeText; } \
    void JSONSerializeTraits<Type>::Transfer(Type& value, JSONWrite& transfer) { Body(value, transfer); } \
    void JSONSerializeTraits<Type>::Transfer(Type& value, JSONRead& transfer) { Body(value, transfer); }

// Each line yields the type name and the two Transfer overloads, with the body template
// instantiated once for JSONWrite and once for JSONRead. The quoted type name can differ from the
// C++ one, as with ColorRGBA32 and "ColorRGBA".
TRELM_JSON_VALUE_FORM_BODY(ColorRGBA32, "ColorRGBA", TransferColor32)
TRELM_JSON_VALUE_FORM_BODY(AABB, "AABB", TransferBounds)
TRELM_JSON_VALUE_FORM_BODY(Vector2Int, "int2_storage", TransferVector2Int)
TRELM_JSON_VALUE_FORM_BODY(Vector3Int, "int3_storage", TransferVector3Int)
TRELM_JSON_VALUE_FORM_BODY(BoundsInt, "BoundsInt", TransferBoundsInt)
TRELM_JSON_VALUE_FORM_BODY(RectInt, "RectInt", TransferRectInt)
TRELM_JSON_VALUE_FORM_BODY(RectOffset, "RectOffset", TransferOwnLayout)
TRELM_JSON_VALUE_FORM_BODY(FastPropertyName, "string", TransferPropertyName)
TRELM_JSON_VALUE_FORM_BODY(SphericalHarmonicsL2, "SphericalHarmonicsL2", TransferSphericalHarmonics)
TRELM_JSON_VALUE_FORM_BODY(GUIStyleState, "GUIStyleState", TransferOwnLayout)
TRELM_JSON_VALUE_FORM_BODY(GUIStyle, "GUIStyle", TransferOwnLayout)
TRELM_JSON_VALUE_FORM_BODY(Keyframe, "Keyframe", TransferKeyframe)
#undef TRELM_JSON_VALUE_FORM_BODY

Keyframe JSONSerializeTraits<Keyframe>::NewArrayElement()
{
    // Members absent from the text keep the value the element starts with, so this decides what a
    // short key means: {"time":1} becomes a key at time 1 with value 0, flat slopes and weights of
    // one third.
    return Keyframe(0.0f, 0.0f);
}

// Version 2. Data of version 1 stored the layer bits below 16 only; bit 5 set there meant
// every upper layer too.
const char* JSONSerializeTraits<BitField>::GetTypeString() { return "BitField"; }

void JSONSerializeTraits<BitField>::Transfer(BitField& value, JSONWrite& transfer)
{
    // Must precede the bits: without the version, a written 32 would be taken for version 1 on
    // reading and gain the upper half.
    transfer.SetVersion(2);
    transfer.Transfer(value.m_Bits, "m_Bits", kBitsMetaFlags);
}

void JSONSerializeTraits<BitField>::Transfer(BitField& value, JSONRead& transfer)
{
    transfer.Transfer(value.m_Bits, "m_Bits", kBitsMetaFlags);
    // Data without a version counts as version 1. There 0x20 becomes 0xFFFF0020, while 0x10 stays
    // as it is because bit 5 is clear. Under version 2 a stored 0x20 is kept unchanged.
    if (transfer.GetDataVersion() == 1 && (value.m_Bits & 0x20) != 0)
        value.m_Bits |= 0xFFFF0000u;
}

// Version 2: float colour keys. Version 1 (or no version) stored byte colours.
const char* JSONSerializeTraits<Gradient>::GetTypeString() { return "Gradient"; }

// Writes the keys as float colours and exactly as stored; counts are repaired only when reading.
void JSONSerializeTraits<Gradient>::Transfer(Gradient& value, JSONWrite& transfer)
{
    transfer.SetVersion(2);
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
        transfer.Transfer(value.keys[i], Gradient::kKeyNames[i], kColorMemberMetaFlags);
    TransferGradientTimesAndCounts(value, transfer);
}

void JSONSerializeTraits<Gradient>::Transfer(Gradient& value, JSONRead& transfer)
{
    // The version decides the scale of a channel. A red of 255 becomes 1.0 in version-1 data, but
    // stays 255.0 when the text says version 2.
    if (transfer.GetDataVersion() >= 2)
    {
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
            transfer.Transfer(value.keys[i], Gradient::kKeyNames[i], kColorMemberMetaFlags);
    }
    else
    {
        // Keys the text leaves out are stored from the key's own colour as bytes.
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
        {
            // Starting from the current colour lets a partly given key keep its other channels,
            // though these too pass through byte precision on the way.
            ColorRGBA32 bytes = ToColorRGBA32(value.keys[i]);
            transfer.Transfer(bytes, Gradient::kKeyNames[i], kColorMemberMetaFlags);
            value.keys[i] = ColorFromBytes(bytes);
        }
    }
    TransferGradientTimesAndCounts(value, transfer);
    // Both repairs need the counts and times just read, so they come last. A gradient left with a
    // colour count of 0 gets 2 keys at times 0 and 65535, the second with the first one's colour.
    value.ValidateColorKeys();
    value.ValidateAlphaKeys();
}
