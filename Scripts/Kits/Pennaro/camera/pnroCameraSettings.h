#pragma once
// The kit camera's stored settings: its projection and sizing record (pnroViewSetup) and the
// resolution overrides that decide, screen by screen, how the design area is scaled and placed
// (pnroResolutionOverride), with their enums. Plain records serialised inside the camera.
// Main thread.
#include "Scripts/Engine/Core/Rect.h"
#include "Scripts/Engine/Core/VectorTypes.h"

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace Pennaro
{
enum class pnroProjectionKind : int32_t
{
    OrthoView = 0,
    PerspectiveView = 1,
};
TARNIX_ENUM(pnroProjectionKind)

enum class pnroOrthoOrigin : int32_t
{
    LowerLeftOrigin = 0,
    MiddleOrigin = 1,
};
TARNIX_ENUM(pnroOrthoOrigin)

enum class pnroOrthoSizing : int32_t
{
    ByPixelDensity = 0,
    ByHalfHeight = 1,
};
TARNIX_ENUM(pnroOrthoSizing)

enum class pnroOverrideMatch : int32_t
{
    ExactPixels = 0,
    SameAspect = 1,
    AnyScreen = 2,
};
TARNIX_ENUM(pnroOverrideMatch)

enum class pnroOverrideScaling : int32_t
{
    Manual = 0,
    MatchWidth = 1,
    MatchHeight = 2,
    Contain = 3,
    StretchAxes = 4,
    ContainSnapped = 5,
    Unscaled = 6,
    Cover = 7,
};
TARNIX_ENUM(pnroOverrideScaling)

enum class pnroOverridePlacement : int32_t
{
    ManualOffset = 0,
    Centred = 1,
};
TARNIX_ENUM(pnroOverridePlacement)

class pnroViewSetup : public Tarnix::Object
{
    TARNIX_CLASS(pnroViewSetup, Tarnix::Object)
public:
    // Orthographic, 100 pixels per unit from the middle, half height 10, 60 degrees, full view.
    void Ctor();
    static pnroViewSetup* New();

    pnroProjectionKind projection;
    float halfHeight;
    float pixelsPerUnit;
    pnroOrthoOrigin origin;
    pnroOrthoSizing sizing;
    int32_t sortMode;
    float fieldOfView;
    TrelmEngine::Rect viewportRect;
};

class pnroResolutionOverride : public Tarnix::Object
{
    TARNIX_CLASS(pnroResolutionOverride, Tarnix::Object)
public:
    void Ctor();
    static pnroResolutionOverride* New();
    // Any screen, contained and centred: what a new camera holds.
    static pnroResolutionOverride* MakeFallback();

    // ExactPixels: the same size; SameAspect: within 0.05 of the aspect (floats); AnyScreen:
    // always; any other rule: never.
    bool Matches(int32_t screenWidth, int32_t screenHeight);
    // Version 0 had no rule: (0, 0) and (-1, -1) meant any screen, anything else exact pixels.
    void MigrateLegacyData(int32_t version);

    Tarnix::String* label;
    pnroOverrideMatch matchRule;
    int32_t width;
    int32_t height;
    float aspectWidth;
    float aspectHeight;
    float manualScale;
    TrelmEngine::Vector2 manualOffset;
    pnroOverrideScaling scaling;
    pnroOverridePlacement placement;
};

void RegisterCameraSettings(Tarnix::Image* game);
} // namespace Pennaro
