/*
 * Carries one set of sample members and passes them, in declaration order, to whichever transfer
 * object the caller brings. With a writer the members become JSON, and with a reader the same
 * calls fill them again by name. No version is set and no enclosing object is opened here, so the
 * names land directly at the transfer's current level.
 */
#pragma once
// One field of every JSON value form, transferred under one name each: the value-form round trip
// and the JSON read fuzz target both go through this list, so a new form joins both at once.
// Test and fuzz code only.

#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/BoundsInt.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/RectInt.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Math/Vector2Int.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Utilities/BitField.h"

struct JSONValueFormFields
{
    Vector2f vector2 { 0.0f, 0.0f };
    Vector3f vector3 { 0.0f, 0.0f, 0.0f };
    Vector4f vector4 { 0.0f, 0.0f, 0.0f, 0.0f };
    // Identity rotation: x, y and z are zero and w is one.
    Quaternionf rotation { 0.0f, 0.0f, 0.0f, 1.0f };
    ColorRGBAf color { 0.0f, 0.0f, 0.0f, 0.0f };
    ColorRGBA32 color32 { 0, 0, 0, 0 };
    Rectf rect { 0.0f, 0.0f, 0.0f, 0.0f };
    AABB bounds;
    Vector2Int cell2 { 0, 0 };
    Vector3Int cell3 { 0, 0, 0 };
    BoundsInt area {};
    RectInt rectInt {};
    Matrix4x4f matrix {};
    AnimationCurve curve;
    Gradient gradient;
    BitField mask;
    RectOffset offset;
    FastPropertyName property;
    SphericalHarmonicsL2 sh {};
    GUIStyle style;
    // The two arrays exercise the element path, once with a plain vector and once with a whole
    // style. Both take their memory from the kMemTempAlloc label.
    dynamic_array<Vector3f> points { kMemTempAlloc };
    dynamic_array<GUIStyle> styles { kMemTempAlloc };

    // The name string is what ties written text to the member read back. Two members under one
    // name would read the same value, so each name must stay unique. Renaming one changes both
    // directions together, which a round trip alone does not reveal.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(vector2, "vector2");
        transfer.Transfer(vector3, "vector3");
        transfer.Transfer(vector4, "vector4");
        transfer.Transfer(rotation, "rotation");
        transfer.Transfer(color, "color");
        transfer.Transfer(color32, "color32");
        transfer.Transfer(rect, "rect");
        transfer.Transfer(bounds, "bounds");
        transfer.Transfer(cell2, "cell2");
        transfer.Transfer(cell3, "cell3");
        transfer.Transfer(area, "area");
        transfer.Transfer(rectInt, "rectInt");
        transfer.Transfer(matrix, "matrix");
        transfer.Transfer(curve, "curve");
        transfer.Transfer(gradient, "gradient");
        transfer.Transfer(mask, "mask");
        transfer.Transfer(offset, "offset");
        transfer.Transfer(property, "property");
        transfer.Transfer(sh, "sh");
        transfer.Transfer(style, "style");
        transfer.Transfer(points, "points");
        transfer.Transfer(styles, "styles");
    }
};
