/*
 * Runs a pointer pass in two stages. The cameras are walked first to fill the current-hit array,
 * without sending anything; then each channel's hit is compared with two further arrays, holding
 * the previous pass's hit and the hit that was pressed, and the differences become messages. The
 * arrays and the message names exist only after the type initialiser has run, so the calls that
 * start a pass or set the mouse flag ensure that first. References kept in these arrays are
 * written through the collector.
 */
#include "Scripts/Engine/Core/SendMouseEvents.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Display.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/GUILayer.h"
#include "Scripts/Engine/Core/Input.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/Ray.h"
#include "Scripts/Engine/Core/Rect.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Screen.h"

#include <cmath>
#include <limits>

namespace TrelmEngine
{
namespace
{
using HitInfo = SendMouseEvents::HitInfo;
using Hits = Tarnix::ArrayOf<HitInfo>;

// The values index both the name table below and the script strings made from it, so the three
// must keep the same order.
enum Message
{
    kMouseDown,
    kMouseUpAsButton,
    kMouseUp,
    kMouseDrag,
    kMouseOver,
    kMouseExit,
    kMouseEnter,
    kMessageCount,
};
const char* const kMessageNames[kMessageCount] = {"OnMouseDown", "OnMouseUpAsButton", "OnMouseUp", "OnMouseDrag",
                                                  "OnMouseOver", "OnMouseExit", "OnMouseEnter"};
// The names as script strings, made by the type initialiser.
Tarnix::ArrayOf<Tarnix::String*>* s_MessageNames = nullptr;

// Channel numbers index the hit arrays and must stay below kChannelCount. They also set the
// sending order, as the pass sends from 0 upwards.
constexpr int32_t kGUILayerChannel = 0;
constexpr int32_t kPhysicsChannel = 1;
constexpr int32_t kPhysics2DChannel = 2;

void Store(HitInfo& slot, const HitInfo& value)
{
    Tarnix::Collector::Store(&slot.target, value.target);
    Tarnix::Collector::Store(&slot.camera, value.camera);
}

Hits* NewHits()
{
    Hits* hits = Hits::New(SendMouseEvents::kChannelCount);
    if (hits == nullptr)
        Tarnix::Raise(Tarnix::GetOutOfMemoryException());
    return hits;
}

// Sends the message when the hit still is one: an earlier message may have destroyed its target
// or camera.
void Send(const HitInfo& hit, Message message)
{
    // SendMessage is not const, so it runs on a copy of the hit.
    if (HitInfo::op_Implicit(hit))
        HitInfo(hit).SendMessage(s_MessageNames->Data()[message]);
}

// The camera's screen size for the pointer: its target display's system size when that display
// exists beyond the main one, else the screen's.
void TargetSize(Camera* camera, float& width, float& height)
{
    width = float(Screen::GetWidth());
    height = float(Screen::GetHeight());
    const int32_t target = camera->GetTargetDisplay();
    Tarnix::ArrayOf<Display*>* displays = Display::GetDisplays();
    // With two displays, target 1 takes that display's size, while targets 0 and 2 keep the
    // screen's.
    if (target > 0 && target < displays->GetLength())
    {
        width = float(displays->Data()[target]->GetSystemWidth());
        height = float(displays->Data()[target]->GetSystemHeight());
    }
}

// The camera's event position for the pointer, or false when the pointer is not on its display.
bool EventPosition(Camera* camera, Vector3 mousePosition, Vector3& position)
{
    const Vector3 relative = Display::RelativeMouseAt(mousePosition);
    // A zero vector is taken to mean there is no per-display position: the plain pointer position
    // is used and no display is compared. Otherwise z holds the display's index.
    if (relative == Vector3{0.0f, 0.0f, 0.0f})
    {
        position = mousePosition;
        return true;
    }
    if (int32_t(relative.z) != camera->GetTargetDisplay())
        return false;
    float width, height;
    TargetSize(camera, width, height);
    // Scaled so that the display spans 0 to 1 on both axes, edges included. At a width of 1920, an
    // x of 2000 gives about 1.04 and is rejected.
    const float x = relative.x / width, y = relative.y / height;
    if (x > 1.0f || x < 0.0f || y > 1.0f || y < 0.0f)
        return false;
    position = relative;
    return true;
}

void HitTestPhysics(Camera* camera, Vector3 position, HitInfo* current)
{
    const Ray ray = camera->ScreenPointToRay(position);
    const float z = ray.GetDirection().z;
    // The depth between the clip planes is turned into a length along the ray: planes at 1 and 101
    // with a direction z of -0.8 give 125. A z near 0 would divide by almost nothing, so the ray
    // is then unlimited.
    const float distance = Mathf::Approximately(0.0f, z) ? std::numeric_limits<float>::infinity()
                                                          : std::fabs((camera->GetFarClipPlane() - camera->GetNearClipPlane()) / z);
    // A layer must be in both masks to be hit.
    const int32_t layers = camera->GetCullingMask() & camera->GetEventMask();
    const CameraClearFlags clear = camera->GetClearFlags();
    // A camera that clears to skybox or colour empties a channel when its ray misses. With other
    // clear flags a miss keeps what an earlier camera hit.
    const bool erases = clear == CameraClearFlags::Skybox || clear == CameraClearFlags::Color;

    GameObject* hit3D = camera->RaycastTry(ray, distance, layers);
    if (TrelmEngine::Object::op_Inequality(hit3D, nullptr))
        Store(current[kPhysicsChannel], HitInfo{hit3D, camera});
    else if (erases)
        Store(current[kPhysicsChannel], HitInfo{});

    GameObject* hit2D = camera->RaycastTry2D(ray, distance, layers);
    if (TrelmEngine::Object::op_Inequality(hit2D, nullptr))
        Store(current[kPhysics2DChannel], HitInfo{hit2D, camera});
    else if (erases)
        Store(current[kPhysics2DChannel], HitInfo{});
}
} // namespace

void SendMouseEvents::HitInfo::SendMessage(Tarnix::String* name)
{
    if (target == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "");
    target->SendMessage(name, nullptr, SendMessageOptions::DontRequireReceiver);
}

bool SendMouseEvents::HitInfo::op_Implicit(HitInfo exists)
{
    return TrelmEngine::Object::op_Implicit(exists.target) && TrelmEngine::Object::op_Implicit(exists.camera);
}

bool SendMouseEvents::HitInfo::Compare(HitInfo lhs, HitInfo rhs)
{
    // Two empty hits compare equal, so a channel that stays empty gets neither exit nor enter.
    return TrelmEngine::Object::op_Equality(lhs.target, rhs.target) && TrelmEngine::Object::op_Equality(lhs.camera, rhs.camera);
}

void SendMouseEvents::SetMouseMoved()
{
    // Must come before the flag is set: the type initialiser resets the flag and would otherwise
    // undo this call later.
    StaticClass()->EnsureInitialized();
    s_MouseUsed = true;
}

void SendMouseEvents::DoSendMouseEvents(int32_t skipRTCameras)
{
    StaticClass()->EnsureInitialized();
    const Vector3 mousePosition = Input::GetMousePosition();
    const int32_t cameraCount = Camera::GetAllCamerasCount();
    // The array is reused while the number of cameras stays the same. It is still refilled on
    // every pass, because the cameras themselves may have changed.
    if (m_Cameras == nullptr || m_Cameras->GetLength() != cameraCount)
    {
        auto* cameras = Tarnix::ArrayOf<Camera*>::New(cameraCount);
        if (cameras == nullptr)
            Tarnix::Raise(Tarnix::GetOutOfMemoryException());
        Tarnix::Collector::Store(&m_Cameras, cameras);
    }
    Camera::GetAllCameras(m_Cameras);

    HitInfo* current = m_CurrentHit->Data();
    // Emptied even when the hit tests are skipped, so that a pass after the GUI used the mouse
    // sends exit to whatever was under the pointer before.
    for (int32_t i = 0; i < kChannelCount; ++i)
        Store(current[i], HitInfo{});

    if (!s_MouseUsed)
    {
        for (int32_t c = 0; c < m_Cameras->GetLength(); ++c)
        {
            Camera* camera = m_Cameras->Data()[c];
            if (TrelmEngine::Object::op_Equality(camera, nullptr) || (skipRTCameras != 0 && TrelmEngine::Object::op_Inequality(camera->GetTargetTexture(), nullptr)))
                continue;
            Vector3 position;
            if (!EventPosition(camera, mousePosition, position))
                continue;
            if (!camera->GetPixelRect().Contains(position))
                continue;
            // Tested before the event mask is checked, so a camera with mask 0 still takes part in
            // the GUI channel.
            HitTestLegacyGUI(camera, position, current[kGUILayerChannel]);
            if (camera->GetEventMask() == 0)
                continue;
            HitTestPhysics(camera, position, current);
        }
    }

    // Messages run scripts: each channel's hit is read again from the array.
    for (int32_t i = 0; i < kChannelCount; ++i)
        SendEvents(i, m_CurrentHit->Data()[i]);
    // Reset after the messages, so a SetMouseMoved call made by a script during them does not
    // carry over to the next pass.
    s_MouseUsed = false;
}

void SendMouseEvents::HitTestLegacyGUI(Camera* camera, Vector3 position, HitInfo& hit)
{
    if (camera == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "");
    // Without a layer the channel keeps what an earlier camera's layer found.
    GUILayer* layer = camera->GetComponent<GUILayer>();
    if (!TrelmEngine::Object::op_Implicit(layer))
        return;
    GUIElement* element = layer->HitTest(position);
    if (TrelmEngine::Object::op_Implicit(element))
        Store(hit, HitInfo{element->GetGameObject(), camera});
    else
        Store(hit, HitInfo{});
}

// Handles the button first and the hover second, so down, drag and up go out before exit, enter
// and over. The hit is passed by value and stays the same whatever the scripts run by these
// messages do to the arrays.
void SendMouseEvents::SendEvents(int32_t i, HitInfo hit)
{
    const bool pressed = Input::GetMouseButtonDown(0);
    const bool held = Input::GetMouseButton(0);
    HitInfo& down = m_MouseDownHit->Data()[i];
    // Tested before held, so the frame of the press sends down and no drag. A press over nothing
    // leaves the slot alone; after a completed release it is already empty, and no drag or up
    // follows.
    if (pressed)
    {
        if (HitInfo::op_Implicit(hit))
        {
            Store(down, hit);
            Send(hit, kMouseDown);
        }
    }
    else if (held)
    {
        // Drag goes to the object that was pressed, wherever the pointer is now.
        Send(down, kMouseDrag);
    }
    else
    {
        // Copied so that both release messages concern the same pressed hit. If its object or
        // camera has gone since the press, the test below fails and neither is sent.
        const HitInfo wasDown = down;
        if (HitInfo::op_Implicit(wasDown))
        {
            if (HitInfo::Compare(hit, wasDown))
                Send(wasDown, kMouseUpAsButton);
            Send(wasDown, kMouseUp);
            // Without this, each later pass with the button up would send up again.
            Store(m_MouseDownHit->Data()[i], HitInfo{});
        }
    }

    const HitInfo last = m_LastHit->Data()[i];
    // From A to B: exit to A, then enter and over to B. From A to nothing: exit only. Still on A:
    // over only.
    if (!HitInfo::Compare(hit, last))
    {
        Send(last, kMouseExit);
        if (HitInfo::op_Implicit(hit))
        {
            Send(hit, kMouseEnter);
            Send(hit, kMouseOver);
        }
    }
    else if (HitInfo::op_Implicit(hit))
    {
        Send(hit, kMouseOver);
    }
    // Stored even when empty, so that an exit is sent once and a return to the same object counts
    // as an enter.
    Store(m_LastHit->Data()[i], hit);
}

// Replaces the hit arrays with empty ones, so a further call forgets earlier hits and any press in
// progress.
void SendMouseEvents::InitializeType()
{
    s_MouseUsed = false;
    Tarnix::Collector::Store(&m_LastHit, NewHits());
    Tarnix::Collector::Store(&m_MouseDownHit, NewHits());
    Tarnix::Collector::Store(&m_CurrentHit, NewHits());
    Tarnix::Collector::Store(&m_Cameras, static_cast<Tarnix::ArrayOf<Camera*>*>(nullptr));
    auto* names = Tarnix::ArrayOf<Tarnix::String*>::New(kMessageCount);
    if (names == nullptr)
        Tarnix::Raise(Tarnix::GetOutOfMemoryException());
    for (int32_t m = 0; m < kMessageCount; ++m)
        Tarnix::Collector::Store(&names->Data()[m], Tarnix::String::New(kMessageNames[m]));
    Tarnix::Collector::Store(&s_MessageNames, names);
}

void RegisterSendMouseEvents(Tarnix::Image* coreModule)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    using Self = SendMouseEvents;
    // The outer class is built first because HitInfo is registered as nested in it.
    ClassBuilder<Self> sendMouseEvents(coreModule, "TrelmEngine", "SendMouseEvents", TypeAttributes::NotPublic);
    ClassBuilder<HitInfo>(sendMouseEvents.Get(), "HitInfo", TypeAttributes::NestedPrivate | TypeAttributes::SequentialLayout | TypeAttributes::Sealed)
        .Field("target", &HitInfo::target)
        .Field("camera", &HitInfo::camera)
        .Method("SendMessage", &HitInfo::SendMessage)
        .Method("op_Implicit", &HitInfo::op_Implicit)
        .Method("Compare", &HitInfo::Compare);
    sendMouseEvents.StaticField("s_MouseUsed", &Self::s_MouseUsed, kPrivateStatic)
        .StaticField("m_LastHit", &Self::m_LastHit, kPrivateStatic)
        .StaticField("m_MouseDownHit", &Self::m_MouseDownHit, kPrivateStatic)
        .StaticField("m_CurrentHit", &Self::m_CurrentHit, kPrivateStatic)
        .StaticField("m_Cameras", &Self::m_Cameras, kPrivateStatic)
        .TypeInitializer<&Self::InitializeType>()
        .Method("SetMouseMoved", &Self::SetMouseMoved, kInternal)
        .Method("DoSendMouseEvents", &Self::DoSendMouseEvents, kInternal)
        .Method("HitTestLegacyGUI", &Self::HitTestLegacyGUI, kInternal)
        .Method("SendEvents", &Self::SendEvents, kInternal);
}
} // namespace TrelmEngine
