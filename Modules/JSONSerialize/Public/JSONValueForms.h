#pragma once
// JSON forms of the engine value types whose JSON shape is not (only) their SerializeTraits walk.
// Every form is one object; its members are listed in JSONValueForms.cpp in the order they are
// written. Reading looks members up by name, and absent members leave their part unchanged.
//
//   ColorRGBA32 ........ "ColorRGBA": "r", "g", "b", "a" bytes
//   AABB ............... "AABB": "m_Center", "m_Extent" (Vector3f)
//   Vector2Int ......... "int2_storage": "x", "y"
//   Vector3Int ......... "int3_storage": "x", "y", "z"
//   BoundsInt .......... "BoundsInt": "m_Position", "m_Size" (int3_storage)
//   RectInt ............ "RectInt": "x", "y", "width", "height"
//   Keyframe ........... "Keyframe", version 3: "time", "value", "inSlope", "outSlope",
//                        "weightedMode", "inWeight", "outWeight"
//   Gradient ........... "Gradient", version 2: "key0".."key7" (float colours; version-1 data:
//                        byte colours), "ctime0".."ctime7", "atime0".."atime7", "m_Mode",
//                        "m_NumColorKeys", "m_NumAlphaKeys"; counts below 2 repaired
//   BitField ........... "BitField", version 2: "m_Bits" (version-1 data with bit 5 set gets
//                        the upper 16 bits)
//   RectOffset ......... "RectOffset": "m_Left", "m_Right", "m_Top", "m_Bottom" (its own layout)
//   FastPropertyName ... "string": "id", the identifier as it is (the script PropertyName)
//   SphericalHarmonicsL2 "SphericalHarmonicsL2": "sh[ 0]".."sh[26]", floats in memory order
//   GUIStyleState ...... "GUIStyleState": "m_Background" {"instanceID"}, "m_TextColor"
//   GUIStyle ........... "GUIStyle": 26 members, its own layout (Runtime/IMGUI/GUIStyle.h)
//
// Vectors, quaternions, float colours, rectangles (version 2) and matrices (row-wise "e00" ..
// "e33") are their SerializeTraits walks (Runtime/Serialize/MathSerializeTraits.h), the
// animation curve its own Transfer ("AnimationCurve", version 2: "m_Curve", the keyframes, then
// "m_PreInfinity", "m_PostInfinity", "m_RotationOrder").

#include "Modules/JSONSerialize/Public/JSONSerializeTraits.h"

class Gradient;
class GUIStyle;
class JSONRead;
class JSONWrite;
class SphericalHarmonicsL2;
struct AABB;
struct BitField;
struct BoundsInt;
struct ColorRGBA32;
struct FastPropertyName;
struct GUIStyleState;
struct RectInt;
struct RectOffset;
struct Vector2Int;
struct Vector3Int;
template<class T> struct KeyframeTpl;

#define TRELM_JSON_VALUE_FORM(Type) \
    template<> \
    struct JSONSerializeTraits<Type> \
    { \
        static const char* GetTypeString(); \
        static void Transfer(Type& value, JSONWrite& transfer); \
        static void Transfer(Type& value, JSONRead& transfer); \
    };

TRELM_JSON_VALUE_FORM(ColorRGBA32)
TRELM_JSON_VALUE_FORM(AABB)
TRELM_JSON_VALUE_FORM(Vector2Int)
TRELM_JSON_VALUE_FORM(Vector3Int)
TRELM_JSON_VALUE_FORM(BoundsInt)
TRELM_JSON_VALUE_FORM(RectInt)
TRELM_JSON_VALUE_FORM(Gradient)
TRELM_JSON_VALUE_FORM(BitField)
TRELM_JSON_VALUE_FORM(RectOffset)
TRELM_JSON_VALUE_FORM(FastPropertyName)
TRELM_JSON_VALUE_FORM(SphericalHarmonicsL2)
TRELM_JSON_VALUE_FORM(GUIStyleState)
TRELM_JSON_VALUE_FORM(GUIStyle)
#undef TRELM_JSON_VALUE_FORM

template<>
struct JSONSerializeTraits<KeyframeTpl<float>>
{
    static const char* GetTypeString();
    static void Transfer(KeyframeTpl<float>& value, JSONWrite& transfer);
    static void Transfer(KeyframeTpl<float>& value, JSONRead& transfer);
    // Keys a read adds: zero time, value and slopes, not weighted, weights one third.
    static KeyframeTpl<float> NewArrayElement();
};
