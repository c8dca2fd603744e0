/*
 * Works out the UI's height in units, scales the root's object from it, and sends messages to the
 * trees of the enabled roots. Update calls ApplyScale, which takes the height from GetUIHeight,
 * which in turn picks its fitting rule through GetConstraint. Awake has to come first, as it
 * caches the transform that ApplyScale writes. OnEnable and OnDisable maintain the shared list
 * that both broadcasts copy before sending. UIOrthoCamera sizes the camera instead of the object,
 * so the two conflict and Start turns the camera's script off.
 */
#include "Scripts/Kits/Oxbel/widgets/UIRoot.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/Rect.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/core/OxbelTexts.h"
#include "Scripts/Kits/Oxbel/tools/OxbelMath.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

namespace Oxbel
{
using Tarnix::Collector;

void UIRoot::Ctor()
{
    // The type initializer creates activeRoots, so the list exists before OnEnable adds this root
    // to it.
    StaticClass()->EnsureInitialized();
    designWidth = 1280;
    designHeight = 720;
    minHeight = 320;
    maxHeight = 1536;
    fitDesignHeight = true;
}

void UIRoot::Cctor()
{
    Collector::StoreReference(&activeRoots, NewObjectList<UIRoot>());
}

int32_t UIRoot::GetConstraint()
{
    if (fitDesignWidth)
        return int32_t(fitDesignHeight ? Constraint::Contain : Constraint::MatchWidth);
    return int32_t(fitDesignHeight ? Constraint::MatchHeight : Constraint::Cover);
}

int32_t UIRoot::GetEffectiveScaling()
{
    return scaling == int32_t(Scaling::DesignSizeOnMobile) ? int32_t(Scaling::DesignSize) : scaling;
}

int32_t UIRoot::GetUIHeight()
{
    const TE::Vector2 screen = OxbelTools::GetScreenSize();
    const float aspect = screen.x / screen.y;
    // The design modes return inside this block, so the height range, the portrait shrink and the
    // density step apply to ScreenHeight alone.
    if (scaling != int32_t(Scaling::ScreenHeight))
    {
        const int32_t fit = GetConstraint();
        if (fit == int32_t(Constraint::MatchHeight))
            return designHeight;
        const float designAspect = float(designWidth) / float(designHeight);
        // The height at which the design's width exactly fills the screen: 1280 units at 2048 x
        // 1536 (aspect 1.333) give 960.
        const int32_t fitted = TE::Mathf::RoundToInt(float(designWidth) / aspect);
        // Takes the larger height, so the whole design stays visible: 960 at 2048 x 1536, but 720
        // at 2400 x 1000, where fitted is only 533.
        if (fit == int32_t(Constraint::Contain))
            return designAspect > aspect ? fitted : designHeight;
        // Takes the smaller height, so the design overfills one direction: 533 at 2400 x 1000.
        if (fit == int32_t(Constraint::Cover))
            return designAspect < aspect ? fitted : designHeight;
        return fitted;
    }
    // width only serves the portrait test below; both clamps rebuild it from aspect to keep the
    // screen's shape.
    float height = screen.y, width = screen.x;
    if (screen.y < float(minHeight))
    {
        height = float(minHeight);
        width = aspect * float(minHeight);
    }
    else if (screen.y > float(maxHeight))
    {
        height = float(maxHeight);
        width = aspect * float(maxHeight);
    }
    // In portrait aspect is below 1, so dividing raises the unit count and the UI is drawn
    // smaller: 750 x 1334 gives 1334 / 0.562, about 2373. This follows the clamp, so the result
    // may exceed maxHeight.
    if (shrinkInPortrait && height > width)
        height /= aspect;
    const int32_t result = TE::Mathf::RoundToInt(height);
    return scaleByDpi ? OxbelMath::ScaleHeightByDpi(float(result)) : result;
}

float UIRoot::GetUnitsPerPixel()
{
    return UnitsPerPixelAt(TE::Mathf::RoundToInt(OxbelTools::GetScreenSize().y));
}

float UIRoot::UnitsPerPixelAt(int32_t height)
{
    // Keeps zero and negative heights out of the divisions below.
    const int32_t h = std::max(2, height);
    // The argument is only the divisor here, as GetUIHeight reads the current screen itself: 960
    // units over 1536 pixels give 0.625.
    if (GetEffectiveScaling() == int32_t(Scaling::DesignSize))
        return float(GetUIHeight()) / float(h);
    // Outside the range the UI height stays at the limit, so the ratio leaves 1: 320 / 270 is
    // about 1.19, and 1536 / 1600 is 0.96.
    if (h < minHeight)
        return float(minHeight) / float(h);
    if (h > maxHeight)
        return float(maxHeight) / float(h);
    return 1.0f;
}

float UIRoot::UnitsPerPixelFor(TE::GameObject* gameObject)
{
    UIRoot* root = IsLive(gameObject) ? OxbelTools::FindInParents<UIRoot>(gameObject->GetTransform()) : nullptr;
    return root != nullptr ? root->GetUnitsPerPixel() : 1.0f;
}

void UIRoot::ApplyScale(bool notify)
{
    // There is nothing to scale before Awake has cached the transform.
    if (!IsLive(cachedTransform))
        return;
    const int32_t height = GetUIHeight();
    if (height <= 0)
        return;
    const float s = 2.0f / float(height);
    const TE::Vector3 scale = cachedTransform->GetLocalScale();
    // FLT_MIN is far below the spacing of floats of this size, so this amounts to an exact match
    // on all three axes. Without the return, the transform would be written and the tree notified
    // every frame.
    if (std::fabs(scale.x - s) <= FLT_MIN && std::fabs(scale.y - s) <= FLT_MIN && std::fabs(scale.z - s) <= FLT_MIN)
        return;
    cachedTransform->SetLocalScale(TE::Vector3{s, s, s});
    if (notify)
        BroadcastMessage(Tarnix::String::New(Texts::kRootScaleChanged), nullptr, TE::SendMessageOptions::DontRequireReceiver);
}

namespace
{
// The roots active as a broadcast starts: a receiver that destroys or disables a root takes it out
// of the active list, which would move the later roots past the loop's index.
Tarnix::ArrayOf<Tarnix::Object*>* ActiveRootsNow()
{
    const int32_t count = UIRoot::activeRoots->size;
    auto* roots = Tarnix::ArrayOf<Tarnix::Object*>::New(count);
    if (roots == nullptr)
        throw std::bad_alloc();
    for (int32_t i = 0; i < count; ++i)
        Collector::StoreReference(&roots->Data()[i], static_cast<Tarnix::Object*>(ItemOf<UIRoot>(UIRoot::activeRoots, i)));
    return roots;
}
} // namespace

void UIRoot::BroadcastToRoots(Tarnix::String* message)
{
    // A static call can come before any root was constructed, and ActiveRootsNow reads the list's
    // size at once.
    StaticClass()->EnsureInitialized();
    // Receivers may destroy roots: each is checked before its turn.
    Tarnix::ArrayOf<Tarnix::Object*>* roots = ActiveRootsNow();
    // A root enabled during the loop misses this message.
    for (int32_t i = 0; i < roots->GetLength(); ++i)
        if (auto* root = static_cast<UIRoot*>(roots->Data()[i]); IsLive(root))
            root->BroadcastMessage(message, nullptr, TE::SendMessageOptions::DontRequireReceiver);
}

void UIRoot::BroadcastToRoots(Tarnix::String* message, Tarnix::Object* parameter)
{
    if (parameter == nullptr)
    {
        TE::Debug::LogError(Tarnix::String::New(Texts::kBroadcastWithoutParameter));
        return;
    }
    StaticClass()->EnsureInitialized();
    Tarnix::ArrayOf<Tarnix::Object*>* roots = ActiveRootsNow();
    for (int32_t i = 0; i < roots->GetLength(); ++i)
        if (auto* root = static_cast<UIRoot*>(roots->Data()[i]); IsLive(root))
            root->BroadcastMessage(message, parameter, TE::SendMessageOptions::DontRequireReceiver);
}

void UIRoot::Awake()
{
    Collector::StoreReference(&cachedTransform, GetTransform());
}

void UIRoot::OnEnable()
{
    // Balanced by OnDisable, which keeps disabled roots out of later broadcasts.
    activeRoots->Add(AsItem(this));
}

void UIRoot::OnDisable()
{
    activeRoots->Remove(AsItem(this));
}

void UIRoot::Start()
{
    auto* ortho = GetComponentInChildren<UIOrthoCamera>();
    if (!IsLive(ortho))
    {
        // The first scale is set silently; changes that Update finds later are announced.
        ApplyScale(false);
        return;
    }
    TE::Debug::LogWarning(Tarnix::String::New(Texts::kOrthoCameraBelowRoot), ortho);
    // Left enabled, its Update would put the pixel-based size back over the 1 set below.
    ortho->SetEnabled(false);
    auto* camera = ortho->GetComponent<TE::Camera>();
    // Size 1 shows 2 world units from bottom to top, which matches the 2 / uiHeight scale that
    // Update applies.
    if (IsLive(camera))
        camera->SetOrthographicSize(1.0f);
}

void UIRoot::Update()
{
    ApplyScale(true);
}

void UIOrthoCamera::Start()
{
    Collector::StoreReference(&cachedCamera, GetComponent<TE::Camera>());
    Collector::StoreReference(&cachedTransform, GetTransform());
    if (IsLive(cachedCamera))
        cachedCamera->SetOrthographic(true);
}

void UIOrthoCamera::Update()
{
    if (!IsLive(cachedCamera) || !IsLive(cachedTransform))
        return;
    const TE::Rect viewport = cachedCamera->GetRect();
    const float screenHeight = OxbelTools::GetScreenSize().y;
    // An orthographic size is half the visible height: a full viewport on a screen 1080 pixels
    // high at scale 1 gives 540, one world unit per pixel.
    const float size = ((viewport.y + viewport.height) * screenHeight - viewport.y * screenHeight) * 0.5f * cachedTransform->GetLossyScale().y;
    if (!TE::Mathf::Approximately(cachedCamera->GetOrthographicSize(), size))
        cachedCamera->SetOrthographicSize(size);
}

void RegisterUIRoot(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = UIRoot;
    // The cached transform is not serialized, since Awake fills it again. BroadcastToRoots is
    // overloaded, so each registration spells out its signature to select one.
    ClassBuilder<Self>(game, "", "UIRoot")
        .StaticField("activeRoots", &Self::activeRoots, RH::kPrivateStatic)
        .Field("scaling", &Self::scaling)
        .Field("designWidth", &Self::designWidth)
        .Field("designHeight", &Self::designHeight)
        .Field("minHeight", &Self::minHeight)
        .Field("maxHeight", &Self::maxHeight)
        .Field("fitDesignWidth", &Self::fitDesignWidth)
        .Field("fitDesignHeight", &Self::fitDesignHeight)
        .Field("scaleByDpi", &Self::scaleByDpi)
        .Field("shrinkInPortrait", &Self::shrinkInPortrait)
        .Field("cachedTransform", &Self::cachedTransform, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .TypeInitializer<&Self::Cctor>()
        .Constructor<&Self::Ctor>()
        .Method("get_constraint", &Self::GetConstraint, RH::kAccessor)
        .Method("get_effectiveScaling", &Self::GetEffectiveScaling, RH::kAccessor)
        .Method("get_uiHeight", &Self::GetUIHeight, RH::kAccessor)
        .Method("get_unitsPerPixel", &Self::GetUnitsPerPixel, RH::kAccessor)
        .Method("UnitsPerPixelAt", &Self::UnitsPerPixelAt)
        .Method("UnitsPerPixelFor", &Self::UnitsPerPixelFor)
        .Method("ApplyScale", &Self::ApplyScale)
        .Method("BroadcastToRoots", RH::Static<void(Tarnix::String*)>(&Self::BroadcastToRoots))
        .Method("BroadcastToRoots", RH::Static<void(Tarnix::String*, Tarnix::Object*)>(&Self::BroadcastToRoots))
        .Method("Awake", &Self::Awake, MethodAttributes::Private)
        .Method("OnEnable", &Self::OnEnable, MethodAttributes::Private)
        .Method("OnDisable", &Self::OnDisable, MethodAttributes::Private)
        .Method("Start", &Self::Start, MethodAttributes::Private)
        .Method("Update", &Self::Update, MethodAttributes::Private);
    ClassBuilder<UIOrthoCamera>(game, "", "UIOrthoCamera")
        .Field("cachedCamera", &UIOrthoCamera::cachedCamera, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Field("cachedTransform", &UIOrthoCamera::cachedTransform, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Method("Start", &UIOrthoCamera::Start, MethodAttributes::Private)
        .Method("Update", &UIOrthoCamera::Update, MethodAttributes::Private);
}
} // namespace Oxbel
