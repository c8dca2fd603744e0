#pragma once
// pnroTextRecord: a text mesh's stored settings (also read by the static batcher for its text
// entries), and pnroTextAlignment, the nine anchors of a text block (row = value / 3 from the
// top, column = value % 3 from the left). Main thread.
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Platform/Tarnix/Object.h"

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace Pennaro
{
namespace TE = TrelmEngine;
class pnroFontData;

enum class pnroTextAlignment : int32_t
{
    AlignTopLeft = 0,
    AlignTopCentre = 1,
    AlignTopRight = 2,
    AlignMiddleLeft = 3,
    AlignMiddleCentre = 4,
    AlignMiddleRight = 5,
    AlignBottomLeft = 6,
    AlignBottomCentre = 7,
    AlignBottomRight = 8,
};
TARNIX_ENUM(pnroTextAlignment)

class pnroTextRecord : public Tarnix::Object
{
    TARNIX_CLASS(pnroTextRecord, Tarnix::Object)
public:
    // Version 0, no font, empty text, white tints, bottom-left, scale 1, 16 characters.
    void Ctor();
    static pnroTextRecord* New();

    int32_t layoutVersion;
    pnroFontData* fontAsset;
    Tarnix::String* content;
    TE::Color tintTop;
    TE::Color tintBottom;
    bool tintGradient;
    int32_t gradientIndex;
    pnroTextAlignment alignment;
    int32_t renderOrder;
    TE::Vector3 glyphScale;
    bool applyKerning;
    int32_t characterLimit;
    bool colourCodes;
    bool wrapEnabled;
    int32_t wrapWidth;
    float letterGap;
    float lineGap;
};

void RegisterTextRecord(Tarnix::Image* game);
} // namespace Pennaro
