/*
 * Keeps a line's width, colour and shape settings in a reference-counted block and gives them copy
 * on write, limits, start and end shortcuts and serialization. A width is a curve key's value
 * times widthMultiplier, so the getters multiply and the single-width setters divide. The setters
 * write in place without looking at the reference count, so a holder of a shared block calls
 * MakeUnique first. Transfer also turns older data, which had two widths and two colours, into the
 * curve and the gradient.
 */
#include "Runtime/Graphics/Renderer/LineParameters.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Serialize/KeyframeSerializeTraits.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include <algorithm>
#include <type_traits>

LineParameters::LineParameters(MemLabelId label)
    : SharedObject(label)
{
    SetDefaults();
}

// The base is built from the label alone, so the copy does not take over the other block's
// reference count. A new field has to be added to this list, or copies made by MakeUnique lose its
// value.
LineParameters::LineParameters(MemLabelId label, const LineParameters& other)
    : SharedObject(label)
    , widthMultiplier(other.widthMultiplier)
    , widthCurve(other.widthCurve)
    , colorGradient(other.colorGradient)
    , numCornerVertices(other.numCornerVertices)
    , numCapVertices(other.numCapVertices)
    , alignment(other.alignment)
    , textureMode(other.textureMode)
    , shadowBias(other.shadowBias)
    , generateLightingData(other.generateLightingData)
{
}

// Uses up the caller's reference to a shared block, so the caller must go on with the returned
// pointer. A block with a count of 1 comes back unchanged.
LineParameters* LineParameters::MakeUnique(LineParameters* parameters)
{
    if (parameters->GetRefCount() == 1)
        return parameters;
    LineParameters* copy = TRELM_NEW(LineParameters, parameters->GetMemoryLabel())(parameters->GetMemoryLabel(), *parameters);
    // Released only after the copy has read it, since this may turn out to be the last reference.
    SharedObject::Release(parameters);
    return copy;
}

void LineParameters::SetDefaults()
{
    widthMultiplier = 1.0f;
    widthCurve = AnimationCurve();
    // One key is enough for both ends: the start and end getters read the same key and answer 1.
    widthCurve.AddKey(Keyframe(0.0f, 1.0f));
    colorGradient = Gradient();
    numCornerVertices = 0;
    numCapVertices = 0;
    alignment = 0;
    textureMode = 0;
    shadowBias = 0.5f;
    generateLightingData = false;
}

void LineParameters::Validate()
{
    // The negated tests also catch NaN.
    if (!(widthMultiplier > 0.0f))
        widthMultiplier = 0.0f;
    if (!(shadowBias > 0.0f))
        shadowBias = 0.0f;
    // Out-of-range counts move to the nearest limit: -3 becomes 0 and 120 becomes 90.
    numCornerVertices = std::clamp(numCornerVertices, 0, 90);
    numCapVertices = std::clamp(numCapVertices, 0, 90);
}

namespace LineParametersDetail
{
    // Undoes the getters' multiplication: width 3 under multiplier 2 is stored as 1.5 and reads
    // back as 3. Under multiplier 0 the width is stored undivided, which avoids a division by
    // zero, and the getters answer 0.
    float StoredWidth(float width, float multiplier) { return multiplier != 0.0f ? width / multiplier : width; }

    // Edits a copy of the keys and assigns the whole set back, leaving the key's other members as
    // they were. The index must name an existing key; both callers check the count first.
    void SetKeyValue(AnimationCurve& curve, int index, float value)
    {
        AnimationCurve::KeyArray keys(curve.GetKeys());
        keys[index].value = value;
        curve.Assign(keys.begin(), keys.end());
    }
}

float LineParameters::GetStartWidth() const
{
    return widthCurve.GetKeyCount() > 0 ? widthCurve.GetKey(0).value * widthMultiplier : 0.0f;
}

float LineParameters::GetEndWidth() const
{
    const int count = widthCurve.GetKeyCount();
    return count > 0 ? widthCurve.GetKey(count - 1).value * widthMultiplier : 0.0f;
}

void LineParameters::SetStartWidth(float width)
{
    const float value = LineParametersDetail::StoredWidth(width, widthMultiplier);
    if (widthCurve.GetKeyCount() == 0)
        widthCurve.AddKey(Keyframe(0.0f, value));
    else
        LineParametersDetail::SetKeyValue(widthCurve, 0, value);
    widthCurve.InvalidateCache();
}

void LineParameters::SetEndWidth(float width)
{
    const float value = LineParametersDetail::StoredWidth(width, widthMultiplier);
    const int count = widthCurve.GetKeyCount();
    // With a single key, the first and last are the same, so overwriting it would change the start
    // width too; a second key is added instead.
    if (count > 1)
        LineParametersDetail::SetKeyValue(widthCurve, count - 1, value);
    else
        widthCurve.AddKey(Keyframe(1.0f, value)); // nothing when a key at 1 exists
    widthCurve.InvalidateCache();
}

void LineParameters::SetWidthsFromTwoValues(float startWidth, float endWidth)
{
    const float widest = std::max(startWidth, endWidth);
    // Keeps the key values at 1 or below and the divisor at 1 or above. Widths 4 and 2 give
    // multiplier 4 with keys 1 and 0.5; widths 0.5 and 0.25 keep multiplier 1 and are stored as
    // they are.
    widthMultiplier = widest > 1.0f ? widest : 1.0f;
    const Keyframe keys[] = {Keyframe(0.0f, startWidth / widthMultiplier), Keyframe(1.0f, endWidth / widthMultiplier)};
    widthCurve.Assign(keys, keys + 2);
}

void LineParameters::SetStartColor(const ColorRGBAf& color)
{
    // The round trip through 8-bit channels leaves each stored value a multiple of 1/255.
    const ColorRGBA32 c = ToColorRGBA32(color);
    Gradient& g = colorGradient;
    g.keys[0].r = c.r / 255.0f;
    g.keys[0].g = c.g / 255.0f;
    g.keys[0].b = c.b / 255.0f;
    g.keys[0].a = c.a / 255.0f;
}

void LineParameters::SetEndColor(const ColorRGBAf& color)
{
    const ColorRGBA32 c = ToColorRGBA32(color);
    Gradient& g = colorGradient;
    // Gives the end a key of its own, so that the write below does not land on keys[0], which
    // holds the start colour.
    if (g.m_NumColorKeys < 2)
    {
        g.m_NumColorKeys = 2;
        g.ctime[1] = 65535;
    }
    if (g.m_NumAlphaKeys < 2)
    {
        g.m_NumAlphaKeys = 2;
        g.atime[1] = 65535;
    }
    // Colour and alpha keys share the array but are counted separately: with 3 colour keys and 2
    // alpha keys, the RGB goes into keys[2] and the alpha into keys[1].
    ColorRGBAf& lastColor = g.keys[g.m_NumColorKeys - 1];
    lastColor.r = c.r / 255.0f;
    lastColor.g = c.g / 255.0f;
    lastColor.b = c.b / 255.0f;
    g.keys[g.m_NumAlphaKeys - 1].a = c.a / 255.0f;
}

void LineParameters::SetColorsFromTwoValues(ColorRGBA32 startColor, ColorRGBA32 endColor)
{
    const ColorRGBAf start(startColor.r / 255.0f, startColor.g / 255.0f, startColor.b / 255.0f, startColor.a / 255.0f);
    const ColorRGBAf end(endColor.r / 255.0f, endColor.g / 255.0f, endColor.b / 255.0f, endColor.a / 255.0f);
    const GradientColorKey colors[2] = {{start, 0.0f}, {end, 1.0f}};
    const GradientAlphaKey alphas[2] = {{start.a, 0.0f}, {end.a, 1.0f}};
    colorGradient.SetColorKeys(colors, 2);
    colorGradient.SetAlphaKeys(alphas, 2);
}

// Reading and writing run through the same statements, so a field added or moved here changes both
// directions at once.
template<class TransferFunction>
void LineParameters::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    transfer.Transfer(widthMultiplier, "widthMultiplier");
    transfer.Transfer(widthCurve, "widthCurve");
    transfer.Transfer(colorGradient, "colorGradient");
    transfer.Transfer(numCornerVertices, "numCornerVertices");
    transfer.Transfer(numCapVertices, "numCapVertices");
    transfer.Transfer(alignment, "alignment");
    transfer.Transfer(textureMode, "textureMode");
    transfer.Transfer(shadowBias, "shadowBias");
    transfer.Transfer(generateLightingData, "generateLightingData");
    transfer.Align();
    // The upgrade steps are compiled only into the SafeBinaryRead version. Version 1 data takes
    // both steps, version 2 data only the second.
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            float startWidth = 1.0f, endWidth = 1.0f;
            transfer.Transfer(startWidth, "startWidth");
            transfer.Transfer(endWidth, "endWidth");
            SetWidthsFromTwoValues(startWidth, endWidth);
            ColorRGBA32 startColor(255, 255, 255, 255), endColor(255, 255, 255, 255);
            transfer.Transfer(startColor, "m_StartColor");
            transfer.Transfer(endColor, "m_EndColor");
            SetColorsFromTwoValues(startColor, endColor);
        }
        // Replaces the default bias of 0.5 set by SetDefaults, so data from before version 3 ends
        // up with no bias.
        if (transfer.IsVersionSmallerOrEqual(2))
            shadowBias = 0.0f;
    }
}
// The template's body is visible only in this file, so each transfer type used elsewhere needs its
// instantiation here to link.
template void LineParameters::Transfer(BinaryStreamWrite&);
template void LineParameters::Transfer(BinaryStreamRead&);
template void LineParameters::Transfer(PPtrRemapper&);
template void LineParameters::Transfer(TypeTreeBuilder&);
template void LineParameters::Transfer(SafeBinaryRead&);
