#pragma once
// LineParameters: the drawing settings line and trail renderers share with the geometry work
// that reads them (width along the line, colour, corner and cap vertices, alignment, texture
// mode, shadow bias, lighting data). One reference-counted block, copy on write: a writer first
// calls MakeUnique, which copies a block someone else still holds.
//
// Main thread for every write; readers holding a reference may be on any thread.

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Threads/SharedObject.h"

#include <cstdint>

class LineParameters : public SharedObject
{
public:
    // The defaults: multiplier 1, one width key (0, 1), white opaque colour, no corner or cap
    // vertices, camera-facing, stretched texture, shadow bias 0.5, no lighting data.
    explicit LineParameters(MemLabelId label);
    LineParameters(MemLabelId label, const LineParameters& other);

    // The block itself while nobody else holds it; otherwise a private copy, the caller's
    // reference to the old block dropped.
    static LineParameters* MakeUnique(LineParameters* parameters);

    void SetDefaults();
    // Multiplier and shadow bias not above 0 become 0; corner and cap counts into 0..90.
    void Validate();

    // The first and last width key times the multiplier; 0 without keys.
    float GetStartWidth() const;
    float GetEndWidth() const;
    // Each stores width / multiplier (the width itself under a zero multiplier, which has no
    // finite quotient). The start goes into the first key (a key at 0 on an empty curve); the
    // end into the last key when there are two or more, else a new key at time 1.
    void SetStartWidth(float width);
    void SetEndWidth(float width);
    // The older stored forms' two widths: the multiplier becomes the wider one when above 1
    // (else 1), the curve two keys at 0 and 1 relative to it.
    void SetWidthsFromTwoValues(float startWidth, float endWidth);
    // The colour at the start: the first colour key's red, green and blue and the first alpha
    // key's alpha, through 8 bits (clamped, x 255, + 0.5, truncated).
    void SetStartColor(const ColorRGBAf& color);
    // The colour at the end, likewise into the last keys; a gradient of fewer than two colour
    // (or alpha) keys first gets a second one at its end.
    void SetEndColor(const ColorRGBAf& color);
    // The older stored forms' two 8-bit colours: colour and alpha keys at 0 and 1.
    void SetColorsFromTwoValues(ColorRGBA32 startColor, ColorRGBA32 endColor);

    // Version 3; a read of version 1 turns its two widths into the multiplier and two keys and its
    // two colours into the gradient's keys, and a read of version 2 or older leaves the shadow
    // bias at 0.
    static const char* GetTypeString() { return "LineParameters"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    float widthMultiplier;
    AnimationCurve widthCurve;
    Gradient colorGradient;
    int32_t numCornerVertices;
    int32_t numCapVertices;
    int32_t alignment;   // 0 faces the camera, else the transform's Z axis
    int32_t textureMode; // 0 stretch, 1 tile per unit, 2 per point, 3 per segment
    float shadowBias;
    bool generateLightingData;
};
