/*
 * Reduces a fixed orthographic view or a pixel density to one pair, an ortho size and a height,
 * from which the pixels per world unit follow. sizeKind decides which fields the Effective getters
 * read; the fields of the other kind keep their values unread. The factories start from New, so
 * whatever they do not set holds the defaults of Ctor. SetFromLegacy and CopySizeFrom change an
 * existing object in place, and the registration at the end exposes fields and methods to the
 * runtime by name.
 */
#include "Scripts/Kits/Pennaro/sprites/pnroCollectionSize.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Kits/Pennaro/camera/pnroCamera.h"
#include "Scripts/Kits/Pennaro/camera/pnroCameraSettings.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"

namespace Pennaro
{
// Fills the fields of both kinds, so switching sizeKind on a fresh object still gives a usable
// scale: as FixedOrtho it would be 640 / 2 / 10 = 32.
void pnroCollectionSize::Ctor()
{
    sizeKind = pnroSizeKind::PixelDensity;
    viewOrthoSize = 10.0f;
    pixelsPerUnit = 100.0f;
    referenceWidth = 960.0f;
    referenceHeight = 640.0f;
}

pnroCollectionSize* pnroCollectionSize::New()
{
    // NewObject is followed by an explicit Ctor call, which supplies the defaults that the
    // factories build on.
    pnroCollectionSize* size = static_cast<pnroCollectionSize*>(StaticClass()->NewObject());
    size->Ctor();
    return size;
}

// orthoSize is stored unchecked and get_PixelScale divides by it, so it must not be zero.
// pixelsPerUnit stays at 100, unread in this kind.
pnroCollectionSize* pnroCollectionSize::ForOrtho(float orthoSize, float width, float height)
{
    pnroCollectionSize* size = New();
    size->sizeKind = pnroSizeKind::FixedOrtho;
    size->viewOrthoSize = orthoSize;
    size->referenceWidth = width;
    size->referenceHeight = height;
    return size;
}

pnroCollectionSize* pnroCollectionSize::ForPixelDensity(float ppu)
{
    pnroCollectionSize* size = New();
    size->sizeKind = pnroSizeKind::PixelDensity;
    size->pixelsPerUnit = ppu;
    return size;
}

pnroCollectionSize* pnroCollectionSize::FromCamera(pnroCamera* camera)
{
    if (camera == nullptr)
        RaiseNullReference();
    pnroCamera* source = camera->ResolveSource();
    pnroViewSetup* setup = source->setup;
    if (setup == nullptr)
        RaiseNullReference();
    // A projection or sizing that no branch below matches leaves the defaults of New: a density of
    // 100.
    pnroCollectionSize* size = New();
    if (setup->projection == pnroProjectionKind::PerspectiveView)
    {
        size->sizeKind = pnroSizeKind::PixelDensity;
        size->pixelsPerUnit = 100.0f;
    }
    else if (setup->projection == pnroProjectionKind::OrthoView)
    {
        if (setup->sizing == pnroOrthoSizing::ByPixelDensity)
        {
            size->sizeKind = pnroSizeKind::PixelDensity;
            size->pixelsPerUnit = setup->pixelsPerUnit;
        }
        else if (setup->sizing == pnroOrthoSizing::ByHalfHeight)
        {
            size->sizeKind = pnroSizeKind::FixedOrtho;
            size->viewOrthoSize = setup->halfHeight;
            // The setup comes from the resolved source but the height from the camera passed in,
            // and the two may be different cameras. A half height of 5 with a design height of 640
            // gives 640 / 2 / 5 = 64 pixels per unit. referenceWidth keeps its default.
            size->referenceHeight = float(camera->designHeight);
        }
    }
    return size;
}

void pnroCollectionSize::SetFromLegacy(bool densityFlag, float orthoSize, float height)
{
    if (densityFlag)
    {
        sizeKind = pnroSizeKind::PixelDensity;
        pixelsPerUnit = 1.0f;
        // With the flag set, orthoSize and height are ignored.
        return;
    }
    sizeKind = pnroSizeKind::FixedOrtho;
    viewOrthoSize = orthoSize;
    referenceHeight = height;
}

// Takes the fields of both kinds, so a later switch of sizeKind gives the same result on the copy
// as on the source.
void pnroCollectionSize::CopySizeFrom(pnroCollectionSize* other)
{
    if (other == nullptr)
        RaiseNullReference();
    sizeKind = other->sizeKind;
    viewOrthoSize = other->viewOrthoSize;
    pixelsPerUnit = other->pixelsPerUnit;
    referenceWidth = other->referenceWidth;
    referenceHeight = other->referenceHeight;
}

float pnroCollectionSize::get_EffectiveOrthoSize()
{
    // The 0.5 cancels the halving of the height in get_PixelScale, so a density of 32 comes out as
    // 1 / 0.5 x 16 = 32.
    return sizeKind == pnroSizeKind::PixelDensity ? 0.5f : viewOrthoSize;
}

float pnroCollectionSize::get_EffectiveHeight()
{
    return sizeKind == pnroSizeKind::PixelDensity ? pixelsPerUnit : referenceHeight;
}

float pnroCollectionSize::get_PixelScale()
{
    return 1.0f / get_EffectiveOrthoSize() * (get_EffectiveHeight() * 0.5f);
}

void RegisterCollectionSize(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TrelmEngine::RegistrationHelpers;
    using RH::Static;
    ClassBuilder<pnroSizeKind>(game, "", "pnroSizeKind");
    // ForOrtho has two overloads, so Static names the signature of each; the bare address would be
    // ambiguous.
    ClassBuilder<pnroCollectionSize>(game, "", "pnroCollectionSize", TypeAttributes::Public | TypeAttributes::Serializable)
        .Field("sizeKind", &pnroCollectionSize::sizeKind)
        .Field("viewOrthoSize", &pnroCollectionSize::viewOrthoSize)
        .Field("pixelsPerUnit", &pnroCollectionSize::pixelsPerUnit)
        .Field("referenceWidth", &pnroCollectionSize::referenceWidth)
        .Field("referenceHeight", &pnroCollectionSize::referenceHeight)
        .Constructor<&pnroCollectionSize::Ctor>()
        .Method("ForOrtho", Static<pnroCollectionSize*(float, float)>(&pnroCollectionSize::ForOrtho))
        .Method("ForOrtho", Static<pnroCollectionSize*(float, float, float)>(&pnroCollectionSize::ForOrtho))
        .Method("ForPixelDensity", &pnroCollectionSize::ForPixelDensity)
        .Method("get_UnitDensity", &pnroCollectionSize::UnitDensity, RH::kAccessor)
        .Method("get_DefaultDensity", &pnroCollectionSize::DefaultDensity, RH::kAccessor)
        .Method("FromCamera", &pnroCollectionSize::FromCamera)
        .Method("SetFromLegacy", &pnroCollectionSize::SetFromLegacy)
        .Method("CopySizeFrom", &pnroCollectionSize::CopySizeFrom)
        .Method("get_EffectiveOrthoSize", &pnroCollectionSize::get_EffectiveOrthoSize, RH::kAccessor)
        .Method("get_EffectiveHeight", &pnroCollectionSize::get_EffectiveHeight, RH::kAccessor)
        .Method("get_PixelScale", &pnroCollectionSize::get_PixelScale, RH::kAccessor);
}
} // namespace Pennaro
