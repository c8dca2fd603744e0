/*
 * Holds the plain data a kit camera is configured with: one view setup, and override entries that
 * each test themselves against a screen size. New allocates an object and then runs Ctor, which
 * supplies the defaults; MakeFallback builds on that to make an entry that accepts every screen.
 * Entries stored under data version 0 get their match rule from their width and height before
 * Matches can be relied on.
 */
#include "Scripts/Kits/Pennaro/camera/pnroCameraSettings.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"

#include <cmath>

namespace Pennaro
{
void pnroViewSetup::Ctor()
{
    projection = pnroProjectionKind::OrthoView;
    halfHeight = 10.0f;
    pixelsPerUnit = 100.0f;
    origin = pnroOrthoOrigin::MiddleOrigin;
    sizing = pnroOrthoSizing::ByPixelDensity;
    sortMode = 0;
    fieldOfView = 60.0f;
    viewportRect = TrelmEngine::Rect{0.0f, 0.0f, 1.0f, 1.0f};
}

pnroViewSetup* pnroViewSetup::New()
{
    auto* setup = static_cast<pnroViewSetup*>(StaticClass()->NewObject());
    setup->Ctor();
    return setup;
}

// A new entry asks for exactly 0 x 0 pixels, so it matches no real screen until a size or another
// rule is set.
void pnroResolutionOverride::Ctor()
{
    label = nullptr;
    matchRule = pnroOverrideMatch::ExactPixels;
    width = 0;
    height = 0;
    aspectWidth = 4.0f;
    aspectHeight = 3.0f;
    manualScale = 1.0f;
    manualOffset = TrelmEngine::Vector2{0.0f, 0.0f};
    scaling = pnroOverrideScaling::Manual;
    placement = pnroOverridePlacement::ManualOffset;
}

pnroResolutionOverride* pnroResolutionOverride::New()
{
    auto* entry = static_cast<pnroResolutionOverride*>(StaticClass()->NewObject());
    entry->Ctor();
    return entry;
}

// The camera takes the first entry that matches, so anything listed after this one is never
// reached.
pnroResolutionOverride* pnroResolutionOverride::MakeFallback()
{
    pnroResolutionOverride* fallback = New();
    Tarnix::Collector::StoreReference(&fallback->label, Tarnix::String::New("Any screen"));
    fallback->matchRule = pnroOverrideMatch::AnyScreen;
    fallback->scaling = pnroOverrideScaling::Contain;
    fallback->placement = pnroOverridePlacement::Centred;
    return fallback;
}

bool pnroResolutionOverride::Matches(int32_t screenWidth, int32_t screenHeight)
{
    switch (matchRule)
    {
    case pnroOverrideMatch::ExactPixels:
        return width == screenWidth && height == screenHeight;
    case pnroOverrideMatch::SameAspect:
        // Scales the screen's height to a width of aspectWidth and compares it with aspectHeight.
        // For 4:3, 1024 x 768 gives 0.75 * 4 = 3 and matches; 1280 x 720 gives 2.25 and does not.
        // The tolerance is in units of aspectHeight, so 40:30 is stricter than 4:3. A zero width
        // gives infinity or NaN, which compares false.
        return std::fabs(float(screenHeight) / float(screenWidth) * aspectWidth - aspectHeight) < 0.05f;
    case pnroOverrideMatch::AnyScreen:
        return true;
    }
    // Reached when the stored rule is none of the known values; such an entry matches nothing.
    return false;
}

void pnroResolutionOverride::MigrateLegacyData(int32_t version)
{
    // Later versions carry a rule of their own, which the lines below would overwrite.
    if (version != 0)
        return;
    // Both sizes must be 0, or both -1, to mean any screen; 1024 x 768 becomes an exact match, and
    // so does a mixed pair such as -1 x 640.
    bool anyScreen = (width == 0 && height == 0) || (width == -1 && height == -1);
    matchRule = anyScreen ? pnroOverrideMatch::AnyScreen : pnroOverrideMatch::ExactPixels;
}

void RegisterCameraSettings(Tarnix::Image* game)
{
    using namespace Tarnix;
    // Both classes are marked serializable, and their fields carry no flags that would keep them
    // out of stored data.
    const uint32_t kRecord = TypeAttributes::Public | TypeAttributes::Serializable;
    ClassBuilder<pnroProjectionKind>(game, "", "pnroProjectionKind");
    ClassBuilder<pnroOrthoOrigin>(game, "", "pnroOrthoOrigin");
    ClassBuilder<pnroOrthoSizing>(game, "", "pnroOrthoSizing");
    ClassBuilder<pnroOverrideMatch>(game, "", "pnroOverrideMatch");
    ClassBuilder<pnroOverrideScaling>(game, "", "pnroOverrideScaling");
    ClassBuilder<pnroOverridePlacement>(game, "", "pnroOverridePlacement");
    ClassBuilder<pnroViewSetup>(game, "", "pnroViewSetup", kRecord)
        .Field("projection", &pnroViewSetup::projection)
        .Field("halfHeight", &pnroViewSetup::halfHeight)
        .Field("pixelsPerUnit", &pnroViewSetup::pixelsPerUnit)
        .Field("origin", &pnroViewSetup::origin)
        .Field("sizing", &pnroViewSetup::sizing)
        .Field("sortMode", &pnroViewSetup::sortMode)
        .Field("fieldOfView", &pnroViewSetup::fieldOfView)
        .Field("viewportRect", &pnroViewSetup::viewportRect)
        .Constructor<&pnroViewSetup::Ctor>();
    ClassBuilder<pnroResolutionOverride>(game, "", "pnroResolutionOverride", kRecord)
        .Field("label", &pnroResolutionOverride::label)
        .Field("matchRule", &pnroResolutionOverride::matchRule)
        .Field("width", &pnroResolutionOverride::width)
        .Field("height", &pnroResolutionOverride::height)
        .Field("aspectWidth", &pnroResolutionOverride::aspectWidth)
        .Field("aspectHeight", &pnroResolutionOverride::aspectHeight)
        .Field("manualScale", &pnroResolutionOverride::manualScale)
        .Field("manualOffset", &pnroResolutionOverride::manualOffset)
        .Field("scaling", &pnroResolutionOverride::scaling)
        .Field("placement", &pnroResolutionOverride::placement)
        .Constructor<&pnroResolutionOverride::Ctor>()
        .Method("MakeFallback", &pnroResolutionOverride::MakeFallback)
        .Method("Matches", &pnroResolutionOverride::Matches)
        .Method("MigrateLegacyData", &pnroResolutionOverride::MigrateLegacyData);
}
} // namespace Pennaro
