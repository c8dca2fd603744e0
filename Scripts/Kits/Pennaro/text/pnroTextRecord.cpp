/*
 * Gives a text record its starting values and describes its fields to the script runtime. New
 * allocates a record and runs Ctor on it, and the registration names the same Ctor, so both ways
 * of making one start alike.
 */
#include "Scripts/Kits/Pennaro/text/pnroTextRecord.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Kits/Pennaro/text/pnroFontData.h"

namespace Pennaro
{
void pnroTextRecord::Ctor()
{
    // The content is a managed reference and is stored through the collector; the plain values
    // below are assigned directly. Fields not named here, such as layoutVersion and fontAsset,
    // keep the zero they were allocated with.
    Tarnix::Collector::StoreReference(&content, Tarnix::String::Empty());
    tintTop = {1.0f, 1.0f, 1.0f, 1.0f};
    tintBottom = {1.0f, 1.0f, 1.0f, 1.0f};
    // Has to be set, because a zero would mean top left.
    alignment = pnroTextAlignment::AlignBottomLeft;
    glyphScale = {1.0f, 1.0f, 1.0f};
    characterLimit = 16;
}

pnroTextRecord* pnroTextRecord::New()
{
    // NewObject only allocates, so Ctor must follow before the record is used.
    auto* record = static_cast<pnroTextRecord*>(StaticClass()->NewObject());
    record->Ctor();
    return record;
}

void RegisterTextRecord(Tarnix::Image* game)
{
    using namespace Tarnix;
    using Self = pnroTextRecord;
    // The enum is registered first because the alignment field below has that type.
    ClassBuilder<pnroTextAlignment>(game, "", "pnroTextAlignment");
    ClassBuilder<Self>(game, "", "pnroTextRecord", TypeAttributes::Public | TypeAttributes::Serializable)
        .Field("layoutVersion", &Self::layoutVersion)
        .Field("fontAsset", &Self::fontAsset)
        .Field("content", &Self::content)
        .Field("tintTop", &Self::tintTop)
        .Field("tintBottom", &Self::tintBottom)
        .Field("tintGradient", &Self::tintGradient)
        .Field("gradientIndex", &Self::gradientIndex)
        .Field("alignment", &Self::alignment)
        .Field("renderOrder", &Self::renderOrder)
        .Field("glyphScale", &Self::glyphScale)
        .Field("applyKerning", &Self::applyKerning)
        .Field("characterLimit", &Self::characterLimit)
        .Field("colourCodes", &Self::colourCodes)
        .Field("wrapEnabled", &Self::wrapEnabled)
        .Field("wrapWidth", &Self::wrapWidth)
        .Field("letterGap", &Self::letterGap)
        .Field("lineGap", &Self::lineGap)
        .Constructor<&Self::Ctor>();
}
} // namespace Pennaro
