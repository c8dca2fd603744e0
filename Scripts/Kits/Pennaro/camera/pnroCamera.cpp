/*
 * Keeps an engine camera's rect and projection in step with a design size, a magnification and the
 * screen. Awake upgrades old data and lists the camera, OnEnable computes the first projection,
 * and OnPreCull recomputes it before each culling. RefreshProjection drives the work: it resolves
 * the camera whose settings apply, measures the output, picks a resolution override and has
 * ComputeOrthoProjection build the matrix. Cameras may inherit settings through parentView, and
 * ResolveSource caches the end of that chain. The static list and current camera are shared by all
 * instances and need the class initialised first.
 */
#include "Scripts/Kits/Pennaro/camera/pnroCamera.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Kits/Pennaro/camera/OrthoProjectionKernels.h"
#include "Scripts/Kits/Pennaro/camera/pnroCameraSettings.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/core/ScriptArrays.h"
#include "Scripts/Kits/Pennaro/core/pnroUpdateHub.h"

#include <cmath>
#include <vector>

namespace Pennaro
{
using Tarnix::Collector;

namespace
{
// Cctor creates allCameras, so methods call this before touching the static fields; without it the
// list could still be null.
void EnsureCameraClassInitialised()
{
    pnroCamera::StaticClass()->EnsureInitialized();
}

// A missing setup raises the script world's null reference error instead of crashing natively.
pnroViewSetup* SetupOf(pnroCamera* camera)
{
    if (camera->setup == nullptr)
        RaiseNullReference();
    return camera->setup;
}

// Gives an empty name when there is no game object, so log messages can still be built.
std::string ObjectName(pnroCamera* camera)
{
    TE::GameObject* gameObject = camera->GetGameObject();
    return gameObject != nullptr ? Utf8(gameObject->GetName()) : std::string();
}
} // namespace

// Version 0 marks data as not yet upgraded, so a camera without a stored version goes through
// MigrateLegacyData. A new camera has one fallback override, a design size of 960 x 640 and no
// magnification.
void pnroCamera::Ctor()
{
    dataVersion = 0;
    Collector::StoreReference(&setup, pnroViewSetup::New());
    auto* fallback = Tarnix::ArrayOf<pnroResolutionOverride*>::New(1);
    Collector::StoreReference(&(*fallback)[0], pnroResolutionOverride::MakeFallback());
    Collector::StoreReference(&overrides, fallback);
    parentView = nullptr;
    designWidth = 960;
    designHeight = 640;
    engineCameraRef = nullptr;
    clipToRegion = false;
    regionPixels = TE::Vector4{0.0f, 0.0f, 100.0f, 100.0f};
    outputSize = TE::Vector2{0.0f, 0.0f};
    magnification = 1.0f;
    authoringSwitch = 0;
    previewSize = TE::Vector2{960.0f, 640.0f};
    visibleArea = TE::Rect{0.0f, 0.0f, 0.0f, 0.0f};
    designArea = TE::Rect{0.0f, 0.0f, 0.0f, 0.0f};
    fullScreenRect = TE::Rect{0.0f, 0.0f, 1.0f, 1.0f};
    sourceCache = nullptr;
}

void pnroCamera::Cctor()
{
    currentVersion = 1;
    Collector::StoreReference(&current, nullptr);
    Collector::StoreReference(&allCameras, Tarnix::List<pnroCamera*>::New());
}

// Awake and OnEnable both come here, so the check keeps a camera from being listed twice.
void pnroCamera::Register()
{
    EnsureCameraClassInitialised();
    if (!allCameras->Contains(this))
        allCameras->Add(this);
}

void pnroCamera::Awake()
{
    MigrateLegacyData();
    // A camera without an engine camera joins nothing; OnEnable reports it.
    if (!IsLive(GetComponent<TE::Camera>()))
        return;
    Register();
    pnroCamera* source = ResolveSource();
    // The sort mode matters only for a perspective source; the camera's own setup is not consulted
    // when it inherits.
    if (SetupOf(source)->projection == pnroProjectionKind::PerspectiveView)
        get_engineCamera()->SetTransparencySortMode(static_cast<TE::TransparencySortMode>(SetupOf(source)->sortMode));
}

void pnroCamera::OnEnable()
{
    if (get_engineCamera() == nullptr)
        return;
    RefreshProjection();
    // The refresh calls into the engine, so the camera is checked again before it becomes current
    // or joins the list.
    if (!IsLive(this))
        return;
    EnsureCameraClassInitialised();
    // A camera clipped to a region shows only part of the screen, so it does not become the
    // current one.
    if (!clipToRegion)
        Collector::StoreReference(&current, this);
    Register();
}

void pnroCamera::OnDisable()
{
    EnsureCameraClassInitialised();
    allCameras->Remove(this);
}

// Pending sprite changes are committed first, so that the frame about to be culled has both fresh
// meshes and a fresh projection.
void pnroCamera::OnPreCull()
{
    pnroUpdateHub::FlushPending();
    // A commit may have destroyed this camera.
    if (IsLive(this))
        RefreshProjection();
}

// The cached source was found through the old parent, so it is dropped and ResolveSource walks the
// chain again on next use.
void pnroCamera::set_parentView(pnroCamera* camera)
{
    if (TE::Object::op_Inequality(camera, parentView))
    {
        Collector::StoreReference(&parentView, camera);
        Collector::StoreReference(&sourceCache, nullptr);
    }
}

// Looks the component up once and again only when the cached one has died. A dead find is stored
// as null, so callers can use a plain null test. Each failed call logs an error.
TE::Camera* pnroCamera::get_engineCamera()
{
    if (!IsLive(engineCameraRef))
    {
        TE::Camera* found = GetComponent<TE::Camera>();
        Collector::StoreReference(&engineCameraRef, IsLive(found) ? found : nullptr);
        if (engineCameraRef == nullptr)
        {
            LogError("pnroCamera on '" + ObjectName(this) + "' has no engine Camera on its object");
            return nullptr;
        }
    }
    return engineCameraRef;
}

// Walks parentView upwards until a camera has no live parent or names itself. With A under B under
// C, asking A yields C, and all three cache C.
pnroCamera* pnroCamera::ResolveSource()
{
    if (IsLive(sourceCache))
        return sourceCache;
    // Followed iteratively: cameras naming each other in a cycle would never end.
    std::vector<pnroCamera*> chain{this};
    pnroCamera* source = nullptr;
    while (source == nullptr)
    {
        pnroCamera* node = chain.back();
        // A parent that already knows its source ends the walk early.
        if (node != this && IsLive(node->sourceCache))
        {
            source = node->sourceCache;
            break;
        }
        pnroCamera* parent = node->parentView;
        if (!IsLive(parent) || parent == node)
        {
            source = node;
            break;
        }
        for (pnroCamera* seen : chain)
            if (seen == parent)
            {
                LogError("pnroCamera on '" + ObjectName(this) + "': its parentView chain comes back on itself; it uses its own settings");
                // In a cycle only this camera settles on itself; the others on the chain keep
                // their caches unset and report when asked.
                Collector::StoreReference(&sourceCache, this);
                return this;
            }
        chain.push_back(parent);
    }
    for (pnroCamera* node : chain)
        Collector::StoreReference(&node->sourceCache, source);
    return source;
}

// A clipped camera's own rect covers just its region, so its pixel size would be too small to
// scale by. The parent stands in, but only when its rect is the full screen.
TE::Camera* pnroCamera::get_sizingCamera()
{
    if (clipToRegion && IsLive(parentView))
    {
        TE::Camera* parentCamera = parentView->get_engineCamera();
        if (parentCamera != nullptr && parentCamera->GetRect() == fullScreenRect)
            return parentCamera;
    }
    return get_engineCamera();
}

// Without a sizing camera the output is 0 x 0.
TE::Vector2 pnroCamera::MeasureOutput()
{
    TE::Camera* sizing = get_sizingCamera();
    if (sizing == nullptr)
        return {0.0f, 0.0f};
    return {float(sizing->GetPixelWidth()), float(sizing->GetPixelHeight())};
}

// The floor of 0.01 keeps the value positive, so later divisions by it hold.
void pnroCamera::set_magnification(float value)
{
    magnification = TE::Mathf::Max(0.01f, value);
}

float pnroCamera::get_inverseMagnification()
{
    return 1.0f / TE::Mathf::Max(0.001f, magnification);
}

// Goes through the setter, so both limits apply: 0 gives 1 / 0.001 = 1000, while 200 gives 0.005,
// which is raised to 0.01.
void pnroCamera::set_inverseMagnification(float value)
{
    set_magnification(1.0f / TE::Mathf::Max(0.001f, value));
}

// The first entry that matches wins, so the order of the array is its priority. Entries come from
// the source camera, the pixel size from this camera's sizing camera. Null entries are skipped,
// and null means no override applies.
pnroResolutionOverride* pnroCamera::FindActiveOverride()
{
    pnroCamera* source = ResolveSource();
    TE::Camera* sizing = get_sizingCamera();
    if (sizing == nullptr)
        return nullptr;
    int32_t W = sizing->GetPixelWidth();
    int32_t H = sizing->GetPixelHeight();
    Tarnix::ArrayOf<pnroResolutionOverride*>* list = source->overrides;
    for (int32_t i = 0; i < LengthOf(list); ++i)
    {
        pnroResolutionOverride* candidate = (*list)[i];
        if (candidate != nullptr && candidate->Matches(W, H))
            return candidate;
    }
    return nullptr;
}

// Besides returning the matrix, this sets the camera's rect, visibleArea and designArea. S
// supplies the settings, while the region, viewport and magnification are this camera's own. Edges
// are worked out in output pixels first and turned into world units at the end.
TE::Matrix4x4 pnroCamera::ComputeOrthoProjection(TE::Camera* cam, pnroCamera* S, pnroResolutionOverride* O, bool allowHalfTexel, float W,
                                                 float H)
{
    (void)allowHalfTexel; // see the half-texel shift below
    pnroViewSetup* sourceSetup = SetupOf(S);
    const float nw = float(S->designWidth);
    const float nh = float(S->designHeight);
    const bool middle = sourceSetup->origin == pnroOrthoOrigin::MiddleOrigin;

    TE::Vector2 scale = O == nullptr ? TE::Vector2{1.0f, 1.0f} : OverrideScale(O->scaling, O->manualScale, nw, nh, W, H);
    float sx = scale.x, sy = scale.y;
    TE::Vector2 offset{0.0f, 0.0f};
    if (O != nullptr)
    {
        // Centring needs an offset only for a lower-left origin; a middle origin is already
        // centred by the half-size shifts below.
        if (O->placement == pnroOverridePlacement::Centred)
        {
            if (sourceSetup->origin == pnroOrthoOrigin::LowerLeftOrigin)
                offset = CentredOffset(sx, sy, nw, nh, W, H);
        }
        else
            offset = TE::Vector2{-O->manualOffset.x, -O->manualOffset.y};
    }
    const float ox = offset.x, oy = offset.y;
    TE::Vector2 originShift{0.0f, 0.0f};
    float left, right, bottom, top;
    bool inRegion = false;
    float fw = 0.0f, fh = 0.0f;

    if (clipToRegion && IsLive(parentView))
    {
        // Iw and Ih are the output size in design pixels. With W = 1920 and sx = 2, Iw is 960, so
        // a region 480 wide from x = 100 gets a rect width of 0.5 and, without an offset, starts
        // at about 0.104.
        const float Iw = W / sx, Ih = H / sy;
        const float rx = std::trunc(regionPixels.x), ry = std::trunc(regionPixels.y);
        const float rw = std::trunc(regionPixels.z), rh = std::trunc(regionPixels.w);
        float px = rx / Iw - ox / W;
        float py = ry / Ih - oy / H;
        if (middle)
        {
            // With a middle origin the design area sits centred on screen, so half of the unused
            // share moves the region.
            px += ((W - sx * nw) / W) * 0.5f;
            py += ((H - sy * nh) / H) * 0.5f;
        }
        TE::Rect view{px, py, rw / Iw, rh / Ih};
        TE::Rect current = cam->GetRect();
        // The rect is written only when it differs, which spares the engine needless changes.
        if (current.x != view.x || current.y != view.y || current.width != view.width || current.height != view.height)
            cam->SetRect(view);
        // Only the part on screen counts: a view at 0.75 that is 0.5 wide keeps 0.25.
        fw = TE::Mathf::Min(1.0f - view.x, view.width);
        fh = TE::Mathf::Min(1.0f - view.y, view.height);
        float qx = sx * rx - ox;
        float qy = sy * ry - oy;
        if (middle)
        {
            qx += sx * nw * -0.5f;
            qy += sy * nh * -0.5f;
        }
        // A region starting left of the screen loses that part: at x = -0.25 and width 0.5, the
        // edge moves right by a quarter of W and fw becomes 0.25.
        if (view.x < 0.0f)
        {
            qx -= view.x * W;
            fw = view.x + view.width;
        }
        if (view.y < 0.0f)
        {
            qy -= view.y * H;
            fh = view.y + view.height;
        }
        // The offset subtracted in qx and qy is added back here, so it shifts the rect but not the
        // content inside the region.
        left = ox + qx;
        bottom = oy + qy;
        right = qx + (ox + fw * W);
        top = qy + (oy + fh * H);
        inRegion = true;
    }
    else
    {
        if (cam->GetRect() != SetupOf(this)->viewportRect)
            cam->SetRect(SetupOf(this)->viewportRect);
        left = ox;
        right = W + ox;
        bottom = oy;
        top = H + oy;
        if (middle)
        {
            // Moves the edges by half their span, so 0..960 becomes -480..480.
            const float hw = (right - left) * 0.5f, hh = (top - bottom) * 0.5f;
            left -= hw;
            right -= hw;
            bottom -= hh;
            top -= hh;
            originShift = TE::Vector2{-float(designWidth) * 0.5f, -float(designHeight) * 0.5f};
        }
    }

    const float z = magnification;
    // The half-texel shift belongs to desktop Windows players on old shader levels; this player
    // is never one.
    const float h = 0.0f;
    // World units per design pixel. By half height, 5 on a design 640 high gives 10 / 640 =
    // 0.015625; in the last case halfHeight is used directly as the factor.
    float u;
    if (sourceSetup->sizing == pnroOrthoSizing::ByPixelDensity)
        u = 1.0f / sourceSetup->pixelsPerUnit;
    else if (sourceSetup->sizing == pnroOrthoSizing::ByHalfHeight)
        u = sourceSetup->halfHeight * 2.0f / nh;
    else
        u = sourceSetup->halfHeight;

    if (!inRegion)
    {
        TE::Rect viewport = cam->GetRect();
        fw = TE::Mathf::Min(viewport.width, 1.0f - viewport.x);
        fh = TE::Mathf::Min(viewport.height, 1.0f - viewport.y);
        // An empty viewport would divide by zero, so it leaves the scale as it is. Regions skip
        // this block because fw and fh already went into their edges.
        if (fw > 0.0f && fh > 0.0f)
        {
            sx = sx / fw;
            sy = sy / fh;
        }
    }

    // Magnification divides: at 2 the visible area is half as wide and high, so things look twice
    // as large.
    const float d = (1.0f / z) * u;
    visibleArea = TE::Rect{left * d / sx, bottom * d / sy, (right - left) * d / sx, (top - bottom) * d / sy};
    designArea = TE::Rect{d * originShift.x, d * originShift.y, d * float(designWidth), d * float(designHeight)};
    return BuildOrthoMatrix(sx, sy, (1.0f / z) * ((left + h) * u), (1.0f / z) * ((right + h) * u), (1.0f / z) * ((bottom - h) * u),
                            (1.0f / z) * ((top - h) * u), cam->GetNearClipPlane(), cam->GetFarClipPlane());
}

// Runs on enabling and before each culling, so it rewrites engine state mostly when a value has
// changed. Without an engine camera it stops before touching anything but the data version.
void pnroCamera::RefreshProjection()
{
    MigrateLegacyData();
    TE::Camera* cam = get_engineCamera();
    if (cam == nullptr)
        return;
    EnsureCameraClassInitialised();
    if (!clipToRegion)
        Collector::StoreReference(&current, this);
    pnroCamera* source = ResolveSource();
    pnroViewSetup* sourceSetup = SetupOf(source);
    // The last refresh may have left a region's rect on the camera. It is put back before
    // measuring, because the pixel size follows the rect.
    if (cam->GetRect() != SetupOf(this)->viewportRect)
        cam->SetRect(SetupOf(this)->viewportRect);
    outputSize = MeasureOutput();
    if (sourceSetup->projection == pnroProjectionKind::PerspectiveView)
    {
        if (cam->GetOrthographic())
            cam->SetOrthographic(false);
        // A field of view of 60 at magnification 2 becomes 30; the cap keeps small magnifications
        // below 180 degrees.
        float fov = TE::Mathf::Min(179.9f, sourceSetup->fieldOfView / TE::Mathf::Max(0.001f, magnification));
        if (cam->GetFieldOfView() != fov)
            cam->SetFieldOfView(fov);
        float a = cam->GetAspect();
        visibleArea = TE::Rect{-a, -1.0f, 2.0f * a, 2.0f};
        designArea = visibleArea;
        // Drops any orthographic matrix set earlier, so the field of view takes effect again.
        cam->ResetProjectionMatrix();
        return;
    }
    if (!cam->GetOrthographic())
        cam->SetOrthographic(true);
    // The source looks for the override, so its own sizing camera decides the match, while the
    // projection uses the size measured here.
    pnroResolutionOverride* active = source->FindActiveOverride();
    // The landscape rotation belongs to universal Windows players; this player is never one.
    TE::Matrix4x4 projection = ComputeOrthoProjection(cam, source, active, true, outputSize.x, outputSize.y);
    if (cam->GetProjectionMatrix() != projection)
        cam->SetProjectionMatrix(projection);
}

// In perspective the size grows with distance: 60 degrees at distance 10 over a design height of
// 640 gives about 0.018. Orthographic results ignore distance.
float pnroCamera::WorldUnitsPerPixelAt(float distance)
{
    pnroCamera* source = ResolveSource();
    pnroViewSetup* sourceSetup = SetupOf(source);
    if (sourceSetup->projection == pnroProjectionKind::PerspectiveView)
        return 2.0f * TE::Mathf::Tan(SetupOf(this)->fieldOfView * 0.017453292f * 0.5f) * distance / float(source->designHeight);
    if (sourceSetup->projection == pnroProjectionKind::OrthoView)
    {
        if (sourceSetup->sizing == pnroOrthoSizing::ByPixelDensity)
            return 1.0f / sourceSetup->pixelsPerUnit;
        return sourceSetup->halfHeight * 2.0f / float(source->designHeight);
    }
    return 1.0f;
}

// Returns at once when the version is current. Version 0 gets the old defaults and takes over the
// engine camera's rect; any other version is only logged and marked current.
void pnroCamera::MigrateLegacyData()
{
    EnsureCameraClassInitialised();
    if (dataVersion == currentVersion)
        return;
    if (dataVersion == 0)
    {
        pnroViewSetup* own = SetupOf(this);
        own->pixelsPerUnit = 1.0f;
        own->sizing = pnroOrthoSizing::ByPixelDensity;
        own->origin = pnroOrthoOrigin::LowerLeftOrigin;
        own->projection = pnroProjectionKind::OrthoView;
        for (int32_t i = 0; i < LengthOf(overrides); ++i)
            if (pnroResolutionOverride* entry = (*overrides)[i])
                entry->MigrateLegacyData(0);
        TE::Camera* cam = GetComponent<TE::Camera>();
        if (IsLive(cam))
        {
            own->viewportRect = cam->GetRect();
            if (!cam->GetOrthographic())
            {
                own->projection = pnroProjectionKind::PerspectiveView;
                // RefreshProjection divides by magnification, so multiplying here keeps the
                // picture: 60 at magnification 2 is stored as 120 and comes out as 60.
                own->fieldOfView = cam->GetFieldOfView() * magnification;
            }
            cam->SetHideFlags(static_cast<TE::HideFlags>(3));
        }
    }
    // Logged before the version changes, so the message names the old one.
    TE::Debug::Log(Text("pnroCamera on '" + ObjectName(this) + "': stored data upgraded from version " + std::to_string(dataVersion)));
    dataVersion = currentVersion;
}

// Returns the first listed camera whose culling mask has the layer's bit, or null. The layer wraps
// at 32, so 33 tests the same bit as 1.
pnroCamera* pnroCamera::CameraSeeingLayer(int32_t layer)
{
    EnsureCameraClassInitialised();
    const int32_t count = allCameras->Count();
    const int32_t bit = 1 << (layer & 31);
    // The count is read again on each pass, in case the list shrinks during the loop.
    for (int32_t i = 0; i < count && i < allCameras->Count(); ++i)
    {
        pnroCamera* candidate = (*allCameras)[i];
        if (!IsLive(candidate))
            continue;
        TE::Camera* cam = candidate->get_engineCamera();
        if (cam != nullptr && (cam->GetCullingMask() & bit) != 0)
            return candidate;
    }
    return nullptr;
}

pnroCamera* pnroCamera::get_current()
{
    EnsureCameraClassInitialised();
    return current;
}

// The strings are the names scripts and stored data use, so renaming a C++ member must not change
// them. get_visibleMax is registered under two names.
void RegisterCamera(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = pnroCamera;
    // These fields are public to scripts but not saved, since they are caches or are computed at
    // run time.
    const uint16_t kRunTime = FieldAttributes::Public | FieldAttributes::NotSerialized;
    constexpr uint16_t kMessage = MethodAttributes::Private;
    ClassBuilder<Self>(game, "", "pnroCamera")
        .Field("dataVersion", &Self::dataVersion)
        .Field("setup", &Self::setup)
        .Field("overrides", &Self::overrides)
        .Field("parentView", &Self::parentView)
        .Field("designWidth", &Self::designWidth)
        .Field("designHeight", &Self::designHeight)
        .Field("engineCameraRef", &Self::engineCameraRef, kRunTime)
        .Field("clipToRegion", &Self::clipToRegion)
        .Field("regionPixels", &Self::regionPixels)
        .Field("outputSize", &Self::outputSize, kRunTime)
        .Field("magnification", &Self::magnification)
        .Field("authoringSwitch", &Self::authoringSwitch)
        .Field("previewSize", &Self::previewSize)
        .Field("visibleArea", &Self::visibleArea, kRunTime)
        .Field("designArea", &Self::designArea, kRunTime)
        .Field("fullScreenRect", &Self::fullScreenRect, kRunTime)
        .Field("sourceCache", &Self::sourceCache, kRunTime)
        .StaticField("currentVersion", &Self::currentVersion)
        .StaticField("current", &Self::current, RH::kPrivateStatic)
        .StaticField("allCameras", &Self::allCameras)
        .Constructor<&Self::Ctor>()
        .TypeInitializer<&Self::Cctor>()
        .Method("Awake", &Self::Awake, kMessage)
        .Method("OnEnable", &Self::OnEnable, kMessage)
        .Method("OnDisable", &Self::OnDisable, kMessage)
        .Method("OnPreCull", &Self::OnPreCull, kMessage)
        .Method("get_setup", &Self::get_setup, RH::kAccessor)
        .Method("get_parentView", &Self::get_parentView, RH::kAccessor)
        .Method("set_parentView", &Self::set_parentView, RH::kAccessor)
        .Method("get_engineCamera", &Self::get_engineCamera, RH::kAccessor)
        .Method("ResolveSource", &Self::ResolveSource)
        .Method("get_sizingCamera", &Self::get_sizingCamera, RH::kAccessor)
        .Method("MeasureOutput", &Self::MeasureOutput)
        .Method("get_outputSize", &Self::get_outputSize, RH::kAccessor)
        .Method("get_designSize", &Self::get_designSize, RH::kAccessor)
        .Method("get_visibleArea", &Self::get_visibleArea, RH::kAccessor)
        .Method("get_designArea", &Self::get_designArea, RH::kAccessor)
        .Method("get_visibleSize", &Self::get_visibleSize, RH::kAccessor)
        .Method("get_visibleMax", &Self::get_visibleMax, RH::kAccessor)
        .Method("get_visibleTopRight", &Self::get_visibleMax, RH::kAccessor)
        .Method("get_visibleOffset", &Self::get_visibleOffset, RH::kAccessor)
        .Method("get_magnification", &Self::get_magnification, RH::kAccessor)
        .Method("set_magnification", &Self::set_magnification, RH::kAccessor)
        .Method("get_inverseMagnification", &Self::get_inverseMagnification, RH::kAccessor)
        .Method("set_inverseMagnification", &Self::set_inverseMagnification, RH::kAccessor)
        .Method("FindActiveOverride", &Self::FindActiveOverride)
        .Method("RefreshProjection", &Self::RefreshProjection)
        .Method("WorldUnitsPerPixelAt", &Self::WorldUnitsPerPixelAt)
        .Method("MigrateLegacyData", &Self::MigrateLegacyData)
        .Method("CameraSeeingLayer", &Self::CameraSeeingLayer)
        .Method("get_current", &Self::get_current, RH::kAccessor);
}
} // namespace Pennaro
