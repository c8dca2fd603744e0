/*
 * Compares two sets of layout parameters and registers the record with the script class system.
 * The text generator reuses its last layout when Equals returns true, so this comparison decides
 * when a text is laid out again.
 */
#include "Scripts/Engine/TextRendering/TextGenerationSettings.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/TextRendering/Font.h"

namespace TrelmEngine
{
bool TextGenerationSettings::ColorsClose(Color left, Color right)
{
    // Alpha counts like the other channels, and one channel that differs is enough to make the
    // colours differ.
    return Mathf::Approximately(left.r, right.r) && Mathf::Approximately(left.g, right.g) && Mathf::Approximately(left.b, right.b) &&
           Mathf::Approximately(left.a, right.a);
}

bool TextGenerationSettings::VectorsClose(Vector2 left, Vector2 right)
{
    return Mathf::Approximately(left.x, right.x) && Mathf::Approximately(left.y, right.y);
}

// Floats are compared approximately; integers, switches and enumerations exactly. Approximate
// equality does not chain: A may match B and B match C while A and C differ. The generator
// compares with the settings it last laid out, not those last asked for, so small drifts add up
// until a new layout is made.
bool TextGenerationSettings::Equals(const TextGenerationSettings& other) const
{
    // The fonts are compared as engine objects, not by pointer. That test stands last, so it runs
    // only when the other compared fields already match.
    return ColorsClose(color, other.color) && fontSize == other.fontSize && Mathf::Approximately(scaleFactor, other.scaleFactor) &&
           bestFitMinSize == other.bestFitMinSize && bestFitMaxSize == other.bestFitMaxSize && Mathf::Approximately(lineSpacing, other.lineSpacing) &&
           fontStyle == other.fontStyle && richText == other.richText && textAnchor == other.textAnchor &&
           alignToGlyphBounds == other.alignToGlyphBounds && bestFit == other.bestFit && boundsFromText == other.boundsFromText &&
           widthOverflow == other.widthOverflow && heightOverflow == other.heightOverflow && VectorsClose(layoutSize, other.layoutSize) &&
           VectorsClose(pivot, other.pivot) && Object::op_Equality(font, other.font);
}

void RegisterTextGenerationSettings(Tarnix::Image* module)
{
    using S = TextGenerationSettings;
    // The two helper comparisons are registered as internal, and Equals by its exact signature.
    Tarnix::ClassBuilder<S>(module, "TrelmEngine", "TextGenerationSettings", RegistrationHelpers::kValueType)
        .Field("font", &S::font)
        .Field("color", &S::color)
        .Field("fontSize", &S::fontSize)
        .Field("lineSpacing", &S::lineSpacing)
        .Field("richText", &S::richText)
        .Field("scaleFactor", &S::scaleFactor)
        .Field("fontStyle", &S::fontStyle)
        .Field("textAnchor", &S::textAnchor)
        .Field("alignToGlyphBounds", &S::alignToGlyphBounds)
        .Field("bestFit", &S::bestFit)
        .Field("bestFitMinSize", &S::bestFitMinSize)
        .Field("bestFitMaxSize", &S::bestFitMaxSize)
        .Field("boundsFromText", &S::boundsFromText)
        .Field("heightOverflow", &S::heightOverflow)
        .Field("widthOverflow", &S::widthOverflow)
        .Field("layoutSize", &S::layoutSize)
        .Field("pivot", &S::pivot)
        .Field("keepLinesOutsideBox", &S::keepLinesOutsideBox)
        .Method("ColorsClose", &S::ColorsClose, RegistrationHelpers::kInternal)
        .Method("VectorsClose", &S::VectorsClose, RegistrationHelpers::kInternal)
        .Method("Equals", RegistrationHelpers::Member<S, bool(const S&) const>(&S::Equals));
}
} // namespace TrelmEngine
