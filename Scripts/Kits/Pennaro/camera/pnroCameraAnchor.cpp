/*
 * Each Reposition takes the target camera, looks up the kit camera beside it, picks a rectangle
 * from one of them, and turns the pin and pixel offset into a point on that rectangle. The target
 * has to be resolved first, because get_kitCamera reads the stored targetCamera and does not
 * migrate an older holder itself. The pixel-perfect helper is separate from the anchor: it reduces
 * a measured camera to a straight line over depth and shares one instance across the class.
 */
#include "Scripts/Kits/Pennaro/camera/pnroCameraAnchor.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/Rect.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/camera/pnroCamera.h"
#include "Scripts/Kits/Pennaro/camera/pnroCameraSettings.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"

#include <cmath>

namespace Pennaro
{
using Tarnix::Collector;

// Adding or subtracting 6 changes the row and keeps the column: 2 becomes 8, and 7 becomes 1. The
// middle row and values outside the grid pass through unchanged.
int32_t MigrateLegacyPin(int32_t legacy)
{
    if (legacy >= 0 && legacy <= 2)
        return legacy + 6;
    if (legacy >= 6 && legacy <= 8)
        return legacy - 6;
    return legacy;
}

void pnroCameraAnchor::Ctor()
{
    // -1 marks that there is nothing to migrate; 0 could not, since it is a valid older pin.
    legacyPin = -1;
    pin = pnroPin::TopLeft;
    useDesignArea = false;
    pixelOffset = TE::Vector2{0.0f, 0.0f};
}

pnroPin pnroCameraAnchor::get_pin()
{
    // Migration waits for the first read and overwrites pin, even one set in the meantime.
    if (legacyPin != -1)
    {
        pin = static_cast<pnroPin>(MigrateLegacyPin(legacyPin));
        // Without this reset the older value would replace pin again on each read, and set_pin
        // would have no effect.
        legacyPin = -1;
    }
    return pin;
}

TE::Camera* pnroCameraAnchor::get_targetCamera()
{
    // The holder may be any component; what counts is the engine camera on the same object.
    // Clearing it afterwards makes this a single migration, so a target assigned later stays.
    if (IsLive(legacyCameraHolder))
    {
        Collector::StoreReference(&targetCamera, legacyCameraHolder->GetComponent<TE::Camera>());
        Collector::StoreReference(&legacyCameraHolder, nullptr);
    }
    return targetCamera;
}

void pnroCameraAnchor::set_targetCamera(TE::Camera* camera)
{
    Collector::StoreReference(&targetCamera, camera);
    // Forgetting which camera the cache belongs to forces a new lookup, even when the same camera
    // is set again, for instance after a kit camera was added to its object.
    Collector::StoreReference(&kitCameraFor, nullptr);
}

pnroCamera* pnroCameraAnchor::get_kitCamera()
{
    if (TE::Object::op_Inequality(targetCamera, kitCameraFor))
    {
        pnroCamera* found = IsLive(targetCamera) ? targetCamera->GetComponent<pnroCamera>() : nullptr;
        Collector::StoreReference(&kitCameraCache, IsLive(found) ? found : nullptr);
        // The camera is recorded even when no kit camera was found, so a miss is cached too and
        // LateUpdate does not repeat the component search each frame.
        Collector::StoreReference(&kitCameraFor, targetCamera);
    }
    return kitCameraCache;
}

TE::Transform* pnroCameraAnchor::get_cachedTransform()
{
    if (!IsLive(transformCache))
        Collector::StoreReference(&transformCache, GetTransform());
    return transformCache;
}

void pnroCameraAnchor::Reposition()
{
    TE::Camera* cam = get_targetCamera();
    if (!IsLive(cam))
        return;
    TE::Transform* t = get_cachedTransform();
    const float z = t->GetLocalPosition().z;
    pnroCamera* kit = get_kitCamera();
    // A kit camera without a setup or in perspective is set aside, and the anchor then works from
    // the engine camera's pixel rectangle.
    if (IsLive(kit) && (kit->setup == nullptr || kit->setup->projection == pnroProjectionKind::PerspectiveView))
        kit = nullptr;
    // After this kit is either live or plain null, so the tests below can compare with nullptr.
    if (!IsLive(kit))
        kit = nullptr;

    TE::Rect rect;
    float unit = 1.0f;
    if (kit != nullptr)
    {
        // These areas are in world units, so the pixel offset needs a factor; the screen rectangle
        // is already in pixels and keeps unit at 1. With a right edge at 4.8, 100 pixels per unit
        // and an offset of -10, x becomes 4.7.
        rect = useDesignArea ? kit->designArea : kit->visibleArea;
        unit = kit->WorldUnitsPerPixelAt(1.0f);
    }
    else
        rect = TE::Rect{0.0f, 0.0f, float(cam->GetPixelWidth()), float(cam->GetPixelHeight())};

    TE::Vector3 point{0.0f, 0.0f, 0.0f};
    const int32_t p = int32_t(get_pin());
    // A pin outside the grid, such as 9, skips this block: the point stays at the origin with z 0,
    // and only the offset moves it.
    if (PinColumn(p) >= 0)
    {
        const float xs[] = {rect.x, (rect.x + rect.GetXMax()) * 0.5f, rect.GetXMax()};
        // Rows run from the bottom up, so row 0 takes the lower edge.
        const float ys[] = {rect.y, (rect.y + rect.GetYMax()) * 0.5f, rect.GetYMax()};
        point = TE::Vector3{xs[PinColumn(p)], ys[PinRow(p)], z};
    }
    point = TE::Vector3{point.x + unit * pixelOffset.x, point.y + unit * pixelOffset.y, point.z + 0.0f};

    if (kit == nullptr)
    {
        TE::Vector3 world = cam->ScreenToWorldPoint(point);
        // Comparing first avoids writing the transform on frames where nothing moved.
        if (t->GetPosition() != world)
            t->SetPosition(world);
    }
    else if (t->GetLocalPosition() != point)
        t->SetLocalPosition(point);
}

void pnroPixelPerfectHelper::Ctor()
{
    // Equal to referenceHeight, so the height ratio starts at 1.
    pixelHeight = 640;
    scaleDivisor = 1.0f;
    referenceHeight = 640.0f;
    depthSlope = 0.0f;
    depthIntercept = 0.0f;
}

pnroPixelPerfectHelper* pnroPixelPerfectHelper::get_instance()
{
    StaticClass()->EnsureInitialized();
    if (!IsLive(instance))
    {
        Collector::StoreReference(&instance, TE::Object::FindObjectOfType<pnroPixelPerfectHelper>());
        if (!IsLive(instance))
            return nullptr;
        // A helper found by the search may not have measured a camera yet; one already held is
        // returned without a new measurement.
        instance->RefreshParameters();
    }
    return instance;
}

void pnroPixelPerfectHelper::Awake()
{
    RefreshParameters();
    if (IsLive(this))
        Collector::StoreReference(&instance, this);
}

// The results are a snapshot, so call this again after the camera or the height fields change.
// This object's own camera comes first, then the one already held, then the main camera; with none
// of them it raises.
void pnroPixelPerfectHelper::RefreshParameters()
{
    TE::Camera* own = GetComponent<TE::Camera>();
    if (IsLive(own))
        Collector::StoreReference(&measuredCamera, own);
    if (!IsLive(measuredCamera))
        Collector::StoreReference(&measuredCamera, TE::Camera::GetMain());
    if (!IsLive(measuredCamera))
        RaiseNullReference();
    const float k = float(pixelHeight) / referenceHeight;
    if (measuredCamera->GetOrthographic())
    {
        depthSlope = 0.0f;
        depthIntercept = k * measuredCamera->GetOrthographicSize() / scaleDivisor;
        return;
    }
    // Half the field of view in radians gives the half height of the view per unit of depth.
    // depthSlope * z + depthIntercept then equals s * (z - camera z): with s = 2 and the camera at
    // z = -10, the intercept is 20, and so is the value at z = 0.
    const float s = k * TE::Mathf::Tan(measuredCamera->GetFieldOfView() * 0.017453292f * 0.5f) / scaleDivisor;
    depthSlope = s;
    depthIntercept = -(s * measuredCamera->GetTransform()->GetPosition().z);
}

// Half the view height at a distance, without the helper's height ratio or divisor. The sign of
// the distance does not matter.
float pnroPixelPerfectHelper::PerspectiveUnitsAt(float fieldOfView, float distance)
{
    return std::fabs(TE::Mathf::Tan(fieldOfView * 0.017453292f * 0.5f) * distance);
}

bool pnroPixelPerfectHelper::get_isOrthographic()
{
    if (!IsLive(measuredCamera))
        RaiseNullReference();
    return measuredCamera->GetOrthographic();
}

void RegisterCameraAnchor(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    // The lookup caches are kept out of stored data, while legacyPin and legacyCameraHolder stay
    // in it so that older values can still arrive and be migrated.
    const uint16_t kRunTime = FieldAttributes::Public | FieldAttributes::NotSerialized;
    constexpr uint16_t kMessage = MethodAttributes::Private;
    using Anchor = pnroCameraAnchor;
    ClassBuilder<Anchor>(game, "", "pnroCameraAnchor")
        .Field("legacyPin", &Anchor::legacyPin)
        .Field("pin", &Anchor::pin)
        .Field("useDesignArea", &Anchor::useDesignArea)
        .Field("pixelOffset", &Anchor::pixelOffset)
        .Field("legacyCameraHolder", &Anchor::legacyCameraHolder)
        .Field("targetCamera", &Anchor::targetCamera)
        .Field("kitCameraFor", &Anchor::kitCameraFor, kRunTime)
        .Field("kitCameraCache", &Anchor::kitCameraCache, kRunTime)
        .Field("transformCache", &Anchor::transformCache, kRunTime)
        .Constructor<&Anchor::Ctor>()
        .Method("get_pin", &Anchor::get_pin, RH::kAccessor)
        .Method("set_pin", &Anchor::set_pin, RH::kAccessor)
        .Method("get_pixelOffset", &Anchor::get_pixelOffset, RH::kAccessor)
        .Method("set_pixelOffset", &Anchor::set_pixelOffset, RH::kAccessor)
        .Method("get_useDesignArea", &Anchor::get_useDesignArea, RH::kAccessor)
        .Method("set_useDesignArea", &Anchor::set_useDesignArea, RH::kAccessor)
        .Method("get_targetCamera", &Anchor::get_targetCamera, RH::kAccessor)
        .Method("set_targetCamera", &Anchor::set_targetCamera, RH::kAccessor)
        .Method("get_kitCamera", &Anchor::get_kitCamera, RH::kAccessor)
        .Method("get_cachedTransform", &Anchor::get_cachedTransform, RH::kAccessor)
        .Method("Start", &Anchor::Start, kMessage)
        .Method("LateUpdate", &Anchor::LateUpdate, kMessage)
        .Method("Reposition", &Anchor::Reposition);
    using Helper = pnroPixelPerfectHelper;
    ClassBuilder<Helper>(game, "", "pnroPixelPerfectHelper")
        .Field("measuredCamera", &Helper::measuredCamera)
        .Field("pixelHeight", &Helper::pixelHeight)
        .Field("scaleDivisor", &Helper::scaleDivisor)
        .Field("referenceHeight", &Helper::referenceHeight)
        .Field("depthSlope", &Helper::depthSlope)
        .Field("depthIntercept", &Helper::depthIntercept)
        .StaticField("instance", &Helper::instance, RH::kPrivateStatic)
        .Constructor<&Helper::Ctor>()
        .Method("RefreshParameters", &Helper::RefreshParameters, static_cast<uint16_t>(MethodAttributes::Public | MethodAttributes::Virtual))
        .Method("get_instance", &Helper::get_instance, RH::kAccessor)
        .Method("Awake", &Helper::Awake, kMessage)
        .Method("PerspectiveUnitsAt", &Helper::PerspectiveUnitsAt)
        .Method("get_isOrthographic", &Helper::get_isOrthographic, RH::kAccessor);
}
} // namespace Pennaro
