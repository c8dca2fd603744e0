#pragma once
// pnroCollectionSize: how large a collection's or a font's pixels are in world units, either a
// fixed orthographic view (its size and the reference screen it was made for) or a pixel
// density. Collections store 1 / EffectiveOrthoSize and EffectiveHeight / 2; their product is the
// pixels-per-unit factor of pixel-exact sprites. Main thread.
#include "Platform/Tarnix/Object.h"

namespace Tarnix
{
class Image;
}

namespace Pennaro
{
class pnroCamera;

enum class pnroSizeKind : int32_t
{
    FixedOrtho = 0,
    PixelDensity = 1,
};
TARNIX_ENUM(pnroSizeKind)

class pnroCollectionSize : public Tarnix::Object
{
    TARNIX_CLASS(pnroCollectionSize, Tarnix::Object)
public:
    // PixelDensity at 100 pixels per unit; ortho 10 over a 960 x 640 reference screen.
    void Ctor();
    static pnroCollectionSize* New();

    static pnroCollectionSize* ForOrtho(float orthoSize, float height) { return ForOrtho(orthoSize, height, height); }
    static pnroCollectionSize* ForOrtho(float orthoSize, float width, float height);
    static pnroCollectionSize* ForPixelDensity(float pixelsPerUnit);
    static pnroCollectionSize* UnitDensity() { return ForPixelDensity(1.0f); }
    static pnroCollectionSize* DefaultDensity() { return ForPixelDensity(100.0f); }
    // The size of the camera's settings source: a density (100 in perspective) or, for a half
    // height, that ortho size over the passed camera's own design height. Null raises
    // NullReferenceException.
    static pnroCollectionSize* FromCamera(pnroCamera* camera);

    // Old stored settings: a density flag means one pixel per unit; else the ortho size and
    // height (the other fields stay).
    void SetFromLegacy(bool densityFlag, float orthoSize, float height);
    void CopySizeFrom(pnroCollectionSize* other);

    // 0.5 for PixelDensity, else viewOrthoSize.
    float get_EffectiveOrthoSize();
    // pixelsPerUnit for PixelDensity, else referenceHeight (pixels).
    float get_EffectiveHeight();
    // Pixels per world unit: EffectiveHeight / 2 over EffectiveOrthoSize.
    float get_PixelScale();

    pnroSizeKind sizeKind;
    float viewOrthoSize;
    float pixelsPerUnit;
    float referenceWidth;
    float referenceHeight;
};

void RegisterCollectionSize(Tarnix::Image* game);
} // namespace Pennaro
