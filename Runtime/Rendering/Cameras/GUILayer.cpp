/*
 * Draws and hit-tests the registered GUI elements, each time from a fresh copy of their instance
 * IDs. Drawing goes up in local z, so a greater z lands on top, and the hit test prefers the
 * greater z to match. Calls into an element may destroy objects, so pointers are not kept across
 * them: the ID is kept and resolved again.
 */
#include "Runtime/Rendering/Cameras/GUILayer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Cameras/GUIElement.h"
#include "Runtime/Rendering/Cameras/ScreenManager.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>

TRELM_IMPLEMENT_OBJECT_CLASS(GUILayer)

namespace GUILayerDetail
{
    // Layer 2 ("Ignore Raycast") is drawn but never hit.
    constexpr uint32_t kIgnoreRaycastLayerMask = 1u << 2;

    // Null for an ID whose object is gone or is not a GUI element, so stale IDs can be passed in.
    GUIElement* Resolve(int32_t id)
    {
        Object* object = Object::IDToPointer(id);
        return object != nullptr && object->IsDerivedFrom(GUIElement::GetTypeStatic()) ? static_cast<GUIElement*>(object) : nullptr;
    }

    bool OnLayer(const GUIElement& element, uint32_t mask)
    {
        const GameObject* gameObject = element.GetGameObjectPtr();
        return gameObject != nullptr && (gameObject->GetLayerMask() & mask) != 0;
    }

    // An element without a game object or transform counts as z 0.
    float LocalZ(const GUIElement& element)
    {
        Transform* transform = element.GetGameObjectPtr() != nullptr ? element.GetGameObject().GetTransformPtr() : nullptr;
        return transform != nullptr ? transform->GetLocalPosition().z : 0.0f;
    }

    struct ZEntry
    {
        float z;
        int32_t id;
    };
}

void GUILayer::RegisterClass(const char* module)
{
    TypeRegistration registration = MakeObjectTypeRegistration<GUILayer>("GUILayer", "", module, kClassID, kTypeIsSealed);
    registration.initCallback = &CreateGUIElementRegistry;
    registration.cleanupCallback = &DestroyGUIElementRegistry;
    GetTypeManager().RegisterType(registration);
}

void GUILayer::RenderGUILayer(uint32_t cullingMask, ShaderPassContext& context, const Rectf& viewport)
{
    using namespace GUILayerDetail;
    dynamic_array<int32_t> ids(kMemTempAlloc);
    GetRegisteredGUIElements(ids);
    if (ids.empty())
        return;
    dynamic_array<ZEntry> order(kMemTempAlloc);
    order.reserve(ids.size());
    for (int32_t id : ids)
        if (GUIElement* element = Resolve(id))
            order.push_back(ZEntry{LocalZ(*element), id});
    // Stable, so elements of equal z keep the ascending ID order of the registry and draw in the
    // same order each frame.
    std::stable_sort(order.begin(), order.end(), [](const ZEntry& a, const ZEntry& b) { return a.z < b.z; });
    // Each element is found again: an earlier one's draw may have destroyed it.
    for (const ZEntry& entry : order)
        if (GUIElement* element = Resolve(entry.id))
            if (OnLayer(*element, cullingMask))
                element->RenderGUIElement(viewport, context);
}

GUIElement* GUILayer::HitTest(const Vector2f& screenPosition)
{
    using namespace GUILayerDetail;
    GameObject* gameObject = GetGameObjectPtr();
    Camera* camera = gameObject != nullptr ? static_cast<Camera*>(gameObject->FindComponentByExactType(Camera::GetTypeStatic())) : nullptr;
    if (camera == nullptr)
        return nullptr;
    const Vector3f viewport = camera->ScreenToViewportPoint(Vector3f(screenPosition.x, screenPosition.y, camera->GetNear()));
    // Written so that NaN is outside too.
    if (!(viewport.x >= 0.0f && viewport.x < 1.0f && viewport.y >= 0.0f && viewport.y < 1.0f))
        return nullptr;
    const ScreenManager& screen = GetScreenManager();
    // The viewport fraction is scaled by the whole screen, not the camera's rect: on a screen 1136
    // wide, 0.5 becomes pixel 568.
    const Vector2f pixel(viewport.x * float(screen.GetWidth()), viewport.y * float(screen.GetHeight()));
    const uint32_t mask = camera->GetCullingMask() & ~kIgnoreRaycastLayerMask;
    const Rectf cameraViewport = camera->GetPixelRect();

    dynamic_array<int32_t> ids(kMemTempAlloc);
    GetRegisteredGUIElements(ids);
    // An ID of 0 means no hit yet, so the first hit is taken whatever its z, negative ones
    // included.
    int32_t bestID = 0;
    float bestZ = 0.0f;
    for (int32_t id : ids)
    {
        GUIElement* element = Resolve(id);
        if (element == nullptr || !OnLayer(*element, mask))
            continue;
        const Rectf rect = element->GetScreenRect(cameraViewport);
        // Near edges are inside and far edges outside: a rect at x 100, 200 wide, takes 100 up to
        // but not including 300. A rect of zero width or height is never hit.
        if (!(pixel.x >= rect.x && pixel.x < rect.x + rect.width && pixel.y >= rect.y && pixel.y < rect.y + rect.height))
            continue;
        // The query may have destroyed the element itself.
        element = Resolve(id);
        if (element == nullptr)
            continue;
        const float z = LocalZ(*element);
        // Strictly greater, because IDs arrive in ascending order: an equal z later on leaves the
        // lower ID in place.
        if (bestID == 0 || z > bestZ)
        {
            bestID = id;
            bestZ = z;
        }
    }
    // Found again: a later element's rect query may have destroyed it.
    return bestID != 0 ? Resolve(bestID) : nullptr;
}
