/*
 * Routes mouse and touch input to the UI items under it through one shared manager. Each enabled
 * Update sorts the registered cameras by depth, casts the pointers through them and passes press,
 * move, release and hover calls to the items hit. Single-pointer mode tracks one heldItem with its
 * heldTouch; multi-touch mode tracks the heldItems list, with touchBuffer and touchHitItems as
 * parallel arrays for the frame. FindItemAt reads the sorted list, so OrderCameras has to run
 * before it. Item callbacks may destroy items or the manager or switch dispatch off, which is why
 * liveness is tested again after them.
 */
#include "Scripts/Kits/Pennaro/ui/pnroUIManager.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Input.h"
#include "Scripts/Engine/Core/Ray.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/ui/UICastCalls.h"
#include "Scripts/Kits/Pennaro/ui/pnroUICamera.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIClock.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIItem.h"

namespace Pennaro
{
using Tarnix::Collector;

namespace UIManagerInput
{
constexpr int32_t kCameraCapacity = 8;

// Turns a reference to a destroyed item into a plain null, so callers can go on with simple
// pointer tests.
pnroUIItem* LiveOrNull(pnroUIItem* item)
{
    return IsLive(item) ? item : nullptr;
}

TE::Vector2 MousePosition()
{
    const TE::Vector3 mouse = TE::Input::GetMousePosition();
    return TE::Vector2{mouse.x, mouse.y};
}

// The fixed pointer id lets a held mouse press be matched from frame to frame in the same way as a
// finger.
pnroTouchRecord MouseRecord(TE::TouchPhase stage, TE::Vector2 position, TE::Vector2 offset, float seconds)
{
    pnroTouchRecord record{};
    record.stage = stage;
    record.pointerId = kMousePointerId;
    record.screenPos = position;
    record.pointerOffset = offset;
    record.frameSeconds = seconds;
    return record;
}

// Stage 3 when the button went up, else 2 when the pointer is where it went down, else 1.
TE::TouchPhase HeldStage(bool wentUp, TE::Vector2 offset)
{
    // The release is tested first, so a pointer that moved in the frame of its release still
    // counts as ended.
    if (wentUp)
        return TE::TouchPhase::Ended;
    // The offset is the press position minus the current one: pressed at (100, 50) and now at
    // (110, 50) gives (-10, 0), a move. Both dispatch modes store the press position at the begin
    // stage, so the offset is the total since the press, and a pointer that returns to its exact
    // start counts as stationary.
    return offset.x == 0.0f && offset.y == 0.0f ? TE::TouchPhase::Stationary : TE::TouchPhase::Moved;
}

// Needs a live camera with a live host; OrderCameras admits no others to the list it sorts with
// this.
float CameraDepth(pnroUICamera* camera)
{
    return camera->HostCamera()->GetDepth();
}
} // namespace UIManagerInput

void pnroUIManager::Ctor()
{
    // As a layer mask, -1 has its 32 bits set, so no layer is left out.
    legacyCameraLayers = -1;
    dispatchEnabled = true;
    trackHover = true;
    hoverActive = true;
    Collector::StoreReference(&orderedCameras, Tarnix::List<pnroUICamera*>::New(UIManagerInput::kCameraCapacity));
    // touchBuffer and touchHitItems have the same length, and index j in one belongs to index j in
    // the other.
    Collector::StoreReference(&touchBuffer, Tarnix::ArrayOf<pnroTouchRecord>::New(kMaxBufferedTouches));
    Collector::StoreReference(&heldItems, Tarnix::List<pnroUIItem*>::New(kMaxBufferedTouches));
    Collector::StoreReference(&touchHitItems, Tarnix::ArrayOf<pnroUIItem*>::New(kMaxBufferedTouches));
}

void pnroUIManager::Cctor()
{
    // The statics exist once this has run, so the static methods call EnsureInitialized before
    // they touch them.
    Collector::StoreReference(&registeredCameras, Tarnix::List<pnroUICamera*>::New(UIManagerInput::kCameraCapacity));
    // Made once: the dispatch allocates nothing per frame.
    Collector::StoreReference(&scrollWheelAxis, Text(kScrollWheelAxis));
}

pnroUIManager* pnroUIManager::Shared()
{
    StaticClass()->EnsureInitialized();
    // A destroyed manager leaves a reference that is not null, so liveness is tested. The search
    // comes before the creation, so a manager already in the scene is used and no second one is
    // made.
    if (!IsLive(sharedManager))
        Collector::StoreReference(&sharedManager, TE::Object::FindObjectOfType<pnroUIManager>());
    if (!IsLive(sharedManager))
    {
        TE::GameObject* holder = TE::GameObject::New(Text(kUIManagerObjectName));
        // Its Awake makes it the shared manager; stored again in case that did not happen.
        pnroUIManager* made = holder->AddComponent<pnroUIManager>();
        Collector::StoreReference(&sharedManager, made);
    }
    return sharedManager;
}

pnroUIManager* pnroUIManager::SharedIfPresent()
{
    StaticClass()->EnsureInitialized();
    // Neither searches nor creates. The result may be null or a manager that has since been
    // destroyed, so the caller has to test it.
    return sharedManager;
}

void pnroUIManager::AddUICamera(pnroUICamera* camera)
{
    StaticClass()->EnsureInitialized();
    // No check for duplicates: a camera added twice is also cast through twice. The change reaches
    // the casts at the next OrderCameras.
    registeredCameras->Add(camera);
}

void pnroUIManager::RemoveUICamera(pnroUICamera* camera)
{
    StaticClass()->EnsureInitialized();
    registeredCameras->Remove(camera);
}

void pnroUIManager::SetHeldItem(pnroUIItem* item)
{
    Collector::StoreReference(&heldItem, item);
}

void pnroUIManager::SetHoveredItem(pnroUIItem* item)
{
    Collector::StoreReference(&hoveredItem, item);
}

void pnroUIManager::SetFrameHitItem(pnroUIItem* item)
{
    Collector::StoreReference(&frameHitItem, item);
}

void pnroUIManager::set_LegacyCamera(TE::Camera* camera)
{
    Collector::StoreReference(&legacyCamera, camera);
}

// The first manager to wake becomes the shared one, and a later one removes itself. If Shared
// already found this manager before its Awake, neither branch applies and just the clock and the
// hover setting are handled.
void pnroUIManager::Awake()
{
    StaticClass()->EnsureInitialized();
    if (!IsLive(sharedManager))
    {
        Collector::StoreReference(&sharedManager, this);
        if (GetTransform()->GetChildCount() > 0)
            LogError("pnroUIManager " + Utf8(GetName()) + ": the UI manager's object must not have children");
        if (TE::Application::GetIsPlaying())
            TE::Object::DontDestroyOnLoad(GetGameObject());
    }
    else if (sharedManager != this)
    {
        TE::Debug::Log(Text("pnroUIManager " + Utf8(GetName()) + ": a second UI manager is removed"));
        if (IsLive(legacyCamera))
        {
            // The duplicate hands on its camera before it goes, so that camera still becomes a UI
            // camera. Clearing the field afterwards keeps it from being converted a second time.
            ConvertLegacyCamera(legacyCamera);
            set_LegacyCamera(nullptr);
        }
        // Destroys the component and leaves its game object in place. The return then keeps the
        // duplicate from starting the shared clock again.
        TE::Object::Destroy(this);
        return;
    }
    pnroUIClock::Begin();
    ApplyHoverSetting();
}

void pnroUIManager::ApplyHoverSetting()
{
    // Works in one direction: it can switch hoverActive off but not on again, so setting
    // trackHover back to true later does not restore hovering through this method.
    if (!trackHover)
        hoverActive = false;
}

void pnroUIManager::Start()
{
    // The conversion comes before the count below, so that a camera registered through it is
    // included.
    if (IsLive(legacyCamera))
    {
        TE::Debug::Log(Text("pnroUIManager " + Utf8(GetName()) + ": the legacy camera becomes a UI camera"));
        ConvertLegacyCamera(legacyCamera);
        set_LegacyCamera(nullptr);
    }
    if (registeredCameras->Count() == 0)
        LogError("pnroUIManager " + Utf8(GetName()) + ": no UI camera exists");
}

void pnroUIManager::ConvertLegacyCamera(TE::Camera* camera)
{
    if (!IsLive(camera))
        RaiseNullReference();
    TE::GameObject* object = camera->GetGameObject();
    // An object that already has a UI camera is left as it is, with its own layers;
    // legacyCameraLayers goes to a newly made one.
    if (object->GetComponent<pnroUICamera>() != nullptr)
        return;
    pnroUICamera* made = object->AddComponent<pnroUICamera>();
    if (IsLive(made))
        made->SetRayCastLayers(legacyCameraLayers);
}

void pnroUIManager::Update()
{
    // The clock ticks before the test of dispatchEnabled, so its time goes on while input is
    // switched off.
    pnroUIClock::Tick();
    if (!dispatchEnabled)
        return;
    // Rebuilt each enabled frame, so changed depths and cameras added, removed or destroyed take
    // effect without a notice to the manager.
    OrderCameras();
    if (multiTouchMode)
        DispatchTouches();
    else
        DispatchPointer();
    // A callback of the dispatch may have destroyed the manager or switched dispatch off.
    if (!IsLive(this) || !dispatchEnabled)
        return;
    UIEvents::Raise(FrameInputDone, nullptr);
    // The event just raised may have destroyed the manager. The axis is read only when someone
    // listens, and a wheel value of 0 raises nothing.
    if (IsLive(this) && TE::ReadEventHandler(WheelScrolled) != nullptr)
    {
        float wheel = TE::Input::GetAxis(scrollWheelAxis);
        void* arguments[] = {&wheel};
        if (wheel != 0.0f)
            UIEvents::Raise(WheelScrolled, arguments);
    }
}

void pnroUIManager::OrderCameras()
{
    orderedCameras->Clear();
    for (int32_t i = 0; i < registeredCameras->Count(); ++i)
    {
        pnroUICamera* camera = (*registeredCameras)[i];
        // A UI camera whose engine camera went is dropped like a destroyed one.
        if (IsLive(camera) && IsLive(camera->HostCamera()))
            orderedCameras->Add(camera);
    }
    // Highest depth first; an insertion sort in place allocates nothing.
    for (int32_t i = 1; i < orderedCameras->Count(); ++i)
    {
        // The comparison is strict, so cameras of equal depth keep their order of registration.
        // Depths 0, 5, 5 for A, B, C become B, A, C after the first step and B, C, A after the
        // second.
        pnroUICamera* moving = (*orderedCameras)[i];
        const float depth = UIManagerInput::CameraDepth(moving);
        int32_t j = i;
        for (; j > 0 && UIManagerInput::CameraDepth((*orderedCameras)[j - 1]) < depth; --j)
            (*orderedCameras)[j] = (*orderedCameras)[j - 1];
        (*orderedCameras)[j] = moving;
    }
}

pnroUIItem* pnroUIManager::FindItemAt(TE::Vector2 screenPos)
{
    for (int32_t i = 0; i < orderedCameras->Count(); ++i)
    {
        pnroUICamera* camera = (*orderedCameras)[i];
        // Tested again although OrderCameras filtered the list, because a callback may have
        // destroyed a camera since then.
        if (!IsLive(camera))
            continue;
        TE::Camera* host = camera->HostCamera();
        if (!IsLive(host))
            continue;
        TE::Component* hit = nullptr;
        const TE::Vector3 point{screenPos.x, screenPos.y, 0.0f};
        switch (camera->RayCastKind())
        {
            case pnroRayCastKind::PhysicsRay3D:
            {
                const TE::Ray ray = host->ScreenPointToRay(point);
                // The ray starts on the near plane, so far minus near ends it on the far plane:
                // 0.3 and 1000 give a length of 999.7.
                hit = UICast::Raycast(ray, host->GetFarClipPlane() - host->GetNearClipPlane(), camera->FilteredLayers());
                break;
            }
            case pnroRayCastKind::PhysicsPoint2D:
            {
                const TE::Vector3 world = host->ScreenToWorldPoint(point);
                hit = UICast::OverlapPoint(TE::Vector2{world.x, world.y}, camera->FilteredLayers());
                break;
            }
            default:
                // Inside the switch this continues the camera loop, so a camera of another ray
                // cast kind is passed over and blocks nothing.
                continue;
        }
        // The first camera that hits anything decides: a bare collider blocks what lies behind.
        if (IsLive(hit))
            return hit->GetGameObject()->GetComponent<pnroUIItem>();
    }
    return nullptr;
}

void pnroUIManager::AbandonHeldPress()
{
    if (pnroUIItem* held = UIManagerInput::LiveOrNull(heldItem))
    {
        // The item first hears that the pointer left it, then that the press ends. The first call
        // may destroy the item, hence the test before the second.
        held->TouchMovedTo(nullptr);
        if (IsLive(held))
            held->FinishPress();
    }
    SetHeldItem(nullptr);
}

// Gathers at most one record for the frame, casts it, runs the press stages and then hovering. It
// is also called with dispatch switched off: then nothing is gathered, the held press is abandoned
// and the hovered item is left.
void pnroUIManager::DispatchPointer()
{
    using UIManagerInput::LiveOrNull;
    newTouch = pnroTouchRecord{};
    matchedTouch = pnroTouchRecord{};
    frameTouch = pnroTouchRecord{};
    SetFrameHitItem(nullptr);
    bool began = false;
    bool active = false;
    bool gathered = false;
    if (dispatchEnabled)
    {
        const int32_t touchCount = TE::Input::GetTouchCount();
        if (touchCount < 1)
        {
            const TE::Vector2 mouse = UIManagerInput::MousePosition();
            // The press is tested before the held state, because the button also reads as held in
            // the frame it goes down.
            if (TE::Input::GetMouseButtonDown(0))
            {
                newTouch = UIManagerInput::MouseRecord(TE::TouchPhase::Began, mouse, TE::Vector2{0.0f, 0.0f}, 0.0f);
                frameTouch = newTouch;
                began = true;
                gathered = true;
            }
            else
            {
                const bool wentUp = TE::Input::GetMouseButtonUp(0);
                if (TE::Input::GetMouseButton(0) || wentUp)
                {
                    TE::Vector2 offset{0.0f, 0.0f};
                    // Without a held item there is no press position to measure from, so the
                    // offset stays zero and the record is stationary or ended.
                    if (LiveOrNull(heldItem) != nullptr)
                        offset = TE::Vector2{heldTouch.screenPos.x - mouse.x, heldTouch.screenPos.y - mouse.y};
                    matchedTouch = UIManagerInput::MouseRecord(UIManagerInput::HeldStage(wentUp, offset), mouse, offset, pnroUIClock::FrameSeconds());
                    frameTouch = matchedTouch;
                    gathered = true;
                }
            }
        }
        else
        {
            bool matched = false;
            for (int32_t i = 0; i < touchCount; ++i)
            {
                const TE::Touch touch = TE::Input::GetTouch(i);
                // When several fingers land in one frame, the last one in the list is kept.
                // Fingers that neither land nor match heldTouch are ignored.
                if (touch.m_Phase == TE::TouchPhase::Began)
                {
                    newTouch = pnroTouchRecord::FromTouch(touch);
                    began = true;
                }
                else if (LiveOrNull(heldItem) != nullptr && touch.m_FingerId == heldTouch.pointerId)
                {
                    matchedTouch = pnroTouchRecord::FromTouch(touch);
                    matched = true;
                }
            }
            // A device with touches gets no hover from then on.
            hoverActive = false;
            // A landing finger takes precedence over the one that holds the item, so a second
            // finger takes over the press.
            if (began)
                frameTouch = newTouch;
            else if (matched)
                frameTouch = matchedTouch;
            // If the holding finger is gone and none has landed, nothing counts as gathered even
            // while other fingers stay down, and the held press is abandoned below.
            gathered = began || matched;
        }
    }

    if (gathered)
    {
        SetFrameHitItem(FindItemAt(frameTouch.screenPos));
        active = true;
        pnroUIItem* hit = frameHitItem;
        switch (frameTouch.stage)
        {
            case TE::TouchPhase::Began:
                // An item still held here never got its end stage. On a hit elsewhere its press is
                // finished before the new one starts; on the same item the press is simply begun
                // again.
                if (pnroUIItem* held = LiveOrNull(heldItem))
                {
                    held->TouchMovedTo(hit);
                    if (held != hit)
                    {
                        if (IsLive(held))
                            held->FinishPress();
                        SetHeldItem(nullptr);
                    }
                    else
                    {
                        heldTouch = frameTouch;
                    }
                }
                if (pnroUIItem* target = LiveOrNull(hit))
                    target->BeginPress(frameTouch);
                // The hit is held whatever BeginPress returns, unlike in DispatchTouches. A press
                // on empty space stores null, so later stages of that touch reach no item.
                SetHeldItem(hit);
                heldTouch = frameTouch;
                break;
            case TE::TouchPhase::Ended:
                if (pnroUIItem* held = LiveOrNull(heldItem))
                {
                    // The order is move, refresh, finish, so the item knows where the pointer was
                    // released before its press ends. Each call may destroy it, so it is tested
                    // between them.
                    held->TouchMovedTo(hit);
                    if (IsLive(held))
                        held->RefreshTouch(frameTouch);
                    if (IsLive(held))
                        held->FinishPress();
                }
                SetHeldItem(nullptr);
                break;
            default:
                // Neither heldItem nor heldTouch changes here, which keeps later offsets counted
                // from the press.
                if (pnroUIItem* held = LiveOrNull(heldItem))
                {
                    held->TouchMovedTo(hit);
                    if (IsLive(held))
                        held->RefreshTouch(frameTouch);
                }
                break;
        }
    }
    else
    {
        began = false;
        AbandonHeldPress();
    }

    if (!IsLive(this))
        return;
    if (hoverActive)
        DispatchPointerHover(active);
    // Raised after the item has had its press, and also when the press hit nothing.
    if (began && IsLive(this))
        UIEvents::Raise(AnyTouchBegan, nullptr);
}

void pnroUIManager::DispatchPointerHover(bool active)
{
    using UIManagerInput::LiveOrNull;
    // With dispatch off or the button down there is no hover candidate, so the hovered item gets
    // its leave. In the frame of a release the hit found by DispatchPointer is used again; without
    // a record the mouse position is cast here.
    if (!dispatchEnabled)
        SetFrameHitItem(nullptr);
    else if (TE::Input::GetMouseButton(0))
        SetFrameHitItem(nullptr);
    else if (!active)
        SetFrameHitItem(FindItemAt(UIManagerInput::MousePosition()));

    pnroUIItem* candidate = LiveOrNull(frameHitItem);
    if (candidate != nullptr && candidate->reactsToHover)
    {
        // The new item is entered before the old one is left, and its return value tells whether
        // the old one stays hovered. If entering destroyed the candidate, the old item is told
        // null as its successor.
        const bool keepsPrevious = candidate->PointerEnter(LiveOrNull(hoveredItem));
        if (!keepsPrevious)
            if (pnroUIItem* previous = LiveOrNull(hoveredItem))
                previous->PointerLeave(LiveOrNull(candidate));
        SetHoveredItem(candidate);
    }
    else if (pnroUIItem* previous = LiveOrNull(hoveredItem))
    {
        // hoveredItem keeps its value: the items are no longer hovered, later leaves fire nothing.
        previous->PointerLeave(nullptr);
    }
}

void pnroUIManager::DispatchTouches()
{
    // With dispatch off the count stays 0, so ResolveHeldItems finds no record for a held item and
    // finishes its press.
    bufferedTouchCount = 0;
    bool began = false;
    if (dispatchEnabled)
    {
        pnroTouchRecord* records = touchBuffer->Data();
        if (TE::Input::GetTouchCount() > 0)
        {
            Tarnix::ArrayOf<TE::Touch>* touches = TE::Input::GetTouches();
            // Touches beyond kMaxBufferedTouches are dropped for the frame, which keeps the index
            // within both arrays.
            for (int32_t i = 0; i < touches->GetLength() && bufferedTouchCount < kMaxBufferedTouches; ++i)
                records[bufferedTouchCount++] = pnroTouchRecord::FromTouch(touches->Data()[i]);
        }
        else
        {
            const TE::Vector2 mouse = UIManagerInput::MousePosition();
            if (TE::Input::GetMouseButtonDown(0))
            {
                records[bufferedTouchCount++] = UIManagerInput::MouseRecord(TE::TouchPhase::Began, mouse, TE::Vector2{0.0f, 0.0f}, 0.0f);
                lastMousePosition = mouse;
            }
            else
            {
                const bool wentUp = TE::Input::GetMouseButtonUp(0);
                if (TE::Input::GetMouseButton(0) || wentUp)
                {
                    const TE::Vector2 offset{lastMousePosition.x - mouse.x, lastMousePosition.y - mouse.y};
                    records[bufferedTouchCount++] =
                        UIManagerInput::MouseRecord(UIManagerInput::HeldStage(wentUp, offset), mouse, offset, pnroUIClock::FrameSeconds());
                }
            }
        }
        // The hits are found before the item callbacks run, so the fingers of one frame are judged
        // against the same scene.
        for (int32_t j = 0; j < bufferedTouchCount; ++j)
            Collector::StoreReference(&touchHitItems->Data()[j], FindItemAt(records[j].screenPos));
    }
    // Slots past this frame's records hold nothing: an item of an earlier frame is no answer now.
    for (int32_t j = bufferedTouchCount; j < kMaxBufferedTouches; ++j)
        Collector::StoreReference(&touchHitItems->Data()[j], static_cast<pnroUIItem*>(nullptr));

    // Held items come before new presses: when a pointer id turns up again on another item, the
    // old press ends before the new one begins.
    ResolveHeldItems();
    if (!IsLive(this))
        return;

    // Records of a nested dispatch (a callback switching dispatch off) may have replaced these.
    const int32_t count = bufferedTouchCount;
    for (int32_t j = 0; j < count; ++j)
    {
        // A copy, because a nested dispatch inside BeginPress may overwrite the buffer.
        const pnroTouchRecord record = touchBuffer->Data()[j];
        if (record.stage != TE::TouchPhase::Began)
            continue;
        began = true;
        pnroUIItem* hit = touchHitItems->Data()[j];
        // An item joins the held list only if it accepted the press and both it was live at the
        // start and the manager still is afterwards.
        if (IsLive(hit) && hit->BeginPress(record) && IsLive(this))
            heldItems->Add(hit);
        if (!IsLive(this))
            return;
    }
    // Raised once for the frame, however many fingers landed.
    if (began)
        UIEvents::Raise(AnyTouchBegan, nullptr);
}

void pnroUIManager::ResolveHeldItems()
{
    // Removes entry i when it still holds the item: a nested dispatch may have changed the list.
    auto removeHeld = [this](int32_t i, pnroUIItem* item) {
        if (i < heldItems->Count() && (*heldItems)[i] == item)
        {
            heldItems->RemoveAt(i);
            return true;
        }
        return false;
    };
    // The index moves on only when the entry stays. If A leaves the list A, B, C, then B slides to
    // index 0 and is handled next.
    for (int32_t i = 0; i < heldItems->Count();)
    {
        pnroUIItem* item = (*heldItems)[i];
        // Destroyed while held: nothing will finish its press, so it leaves the list.
        if (!IsLive(item))
        {
            // When the entry could not be removed the index has to advance, or the loop would not
            // end.
            if (!removeHeld(i, item))
                ++i;
            continue;
        }
        int32_t found = -1;
        // An item belongs to the pointer id of its last touch; the first record with that id is
        // taken.
        for (int32_t j = 0; j < bufferedTouchCount; ++j)
            if (touchBuffer->Data()[j].pointerId == item->lastTouch.pointerId)
            {
                found = j;
                break;
            }
        bool finished = false;
        if (found < 0)
        {
            // The pointer vanished without an end stage, so the item is told that it left and the
            // press is finished.
            item->TouchMovedTo(nullptr);
            if (IsLive(item))
                item->FinishPress();
            finished = true;
        }
        else
        {
            const pnroTouchRecord record = touchBuffer->Data()[found];
            pnroUIItem* hit = touchHitItems->Data()[found];
            item->TouchMovedTo(UIManagerInput::LiveOrNull(hit));
            // A begin stage on an id already held means its earlier press never saw an end. It is
            // finished if the finger landed elsewhere; on the same item the entry stays in the
            // list.
            if (record.stage == TE::TouchPhase::Began)
            {
                if (item != hit)
                {
                    if (IsLive(item))
                        item->FinishPress();
                    finished = true;
                }
            }
            else
            {
                // The refresh comes before the finish below, so the item ends its press with the
                // data of the release.
                if (IsLive(item))
                    item->RefreshTouch(record);
                if (record.stage == TE::TouchPhase::Ended)
                {
                    if (IsLive(item))
                        item->FinishPress();
                    finished = true;
                }
            }
        }
        if (!IsLive(this))
            return;
        if (!(finished && removeHeld(i, item)))
            ++i;
    }
}

void pnroUIManager::set_DispatchEnabled(bool value)
{
    if (dispatchEnabled && !value)
    {
        OrderCameras();
        // The flag has to drop before the dispatch: both dispatch methods then gather nothing,
        // which makes them finish the held presses in this very call and not in a later frame.
        dispatchEnabled = false;
        if (multiTouchMode)
            DispatchTouches();
        else
            DispatchPointer();
        return;
    }
    // Switching on, or setting the same value again, stores the flag and nothing more; input
    // resumes with the next Update.
    dispatchEnabled = value;
}

void pnroUIManager::set_MultiTouchMode(bool value)
{
    if (value != multiTouchMode && dispatchEnabled)
    {
        // The modes track presses in different places, heldItem and heldItems, so open presses are
        // finished under the old mode before it changes. A press left open would not be looked at
        // by the new mode.
        set_DispatchEnabled(false);
        multiTouchMode = value;
        dispatchEnabled = true;
        return;
    }
    multiTouchMode = value;
}

pnroUIItem* pnroUIManager::GetPressedItem()
{
    if (!multiTouchMode)
        return UIManagerInput::LiveOrNull(heldItem);
    // Read from the end, so the latest press that is still live wins; destroyed entries stay in
    // the list until ResolveHeldItems removes them.
    for (int32_t i = heldItems->Count() - 1; i >= 0; --i)
        if (IsLive((*heldItems)[i]))
            return (*heldItems)[i];
    return nullptr;
}

void pnroUIManager::CancelChildPresses(pnroUIItem* item)
{
    if (!IsLive(item))
        return;
    // Takes the touch away from pressed descendants by telling them that it moved to the item. The
    // press is not finished here; that is left to the dispatch.
    if (!multiTouchMode)
    {
        pnroUIItem* held = UIManagerInput::LiveOrNull(heldItem);
        if (held != nullptr && item->IsAncestorOf(held))
            held->TouchMovedTo(item);
        return;
    }
    // Goes through the items hit in this frame and not through heldItems. Unused slots were set to
    // null by DispatchTouches, so the whole array can be read. The item is tested again because
    // the callback may destroy it.
    for (int32_t j = 0; j < kMaxBufferedTouches; ++j)
    {
        pnroUIItem* slot = touchHitItems->Data()[j];
        if (IsLive(slot) && IsLive(item) && item->IsAncestorOf(slot))
            slot->TouchMovedTo(item);
    }
}

TE::Camera* pnroUIManager::FindCameraForObject(TE::GameObject* object)
{
    if (!IsLive(object))
        RaiseNullReference();
    // Layer 5 gives the bit 32. The mask with 31 and the unsigned 1 keep the shift defined; layer
    // 31 yields a negative number, which still works because the result is compared with 0 and not
    // with a sign.
    const int32_t bit = static_cast<int32_t>(1u << (object->GetLayer() & 31));
    // Searches in order of registration, not of depth, so with several matching cameras the
    // earliest one is returned. It works before the first OrderCameras too.
    for (int32_t i = 0; i < registeredCameras->Count(); ++i)
    {
        pnroUICamera* camera = (*registeredCameras)[i];
        if (IsLive(camera) && (camera->FilteredLayers() & bit) != 0)
            return camera->HostCamera();
    }
    LogError("pnroUIManager: no UI camera sees the layer of " + Utf8(object->GetName()));
    return nullptr;
}

void RegisterUIManager(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = pnroUIManager;
    // State that the manager builds up while running is registered as not serialized. Fields
    // without these flags, such as trackHover and multiTouchMode, are its settings.
    const uint16_t kRunTime = FieldAttributes::Public | FieldAttributes::NotSerialized;
    constexpr uint16_t kMessage = MethodAttributes::Private;
    ClassBuilder<Self>(game, "", "pnroUIManager")
        .Field("legacyCamera", &Self::legacyCamera)
        .Field("orderedCameras", &Self::orderedCameras, kRunTime)
        .Field("legacyCameraLayers", &Self::legacyCameraLayers)
        .Field("dispatchEnabled", &Self::dispatchEnabled)
        .Field("trackHover", &Self::trackHover)
        .Field("heldItem", &Self::heldItem, kRunTime)
        .Field("hoveredItem", &Self::hoveredItem, kRunTime)
        .Field("heldTouch", &Self::heldTouch, kRunTime)
        .Field("hoverActive", &Self::hoverActive, kRunTime)
        .Field("multiTouchMode", &Self::multiTouchMode)
        .Field("touchBuffer", &Self::touchBuffer, kRunTime)
        .Field("heldItems", &Self::heldItems, kRunTime)
        .Field("touchHitItems", &Self::touchHitItems, kRunTime)
        .Field("bufferedTouchCount", &Self::bufferedTouchCount, kRunTime)
        .Field("lastMousePosition", &Self::lastMousePosition, kRunTime)
        .Field("newTouch", &Self::newTouch, kRunTime)
        .Field("matchedTouch", &Self::matchedTouch, kRunTime)
        .Field("frameTouch", &Self::frameTouch, kRunTime)
        .Field("frameHitItem", &Self::frameHitItem, kRunTime)
        .Field("AnyTouchBegan", &Self::AnyTouchBegan, kRunTime)
        .Field("FrameInputDone", &Self::FrameInputDone, kRunTime)
        .Field("WheelScrolled", &Self::WheelScrolled, kRunTime)
        .StaticField("sharedManager", &Self::sharedManager, RH::kPrivateStatic)
        .StaticField("registeredCameras", &Self::registeredCameras, RH::kPrivateStatic)
        .StaticField("scrollWheelAxis", &Self::scrollWheelAxis, RH::kPrivateStatic)
        .Constructor<&Self::Ctor>()
        .TypeInitializer<&Self::Cctor>()
        .Method("Awake", &Self::Awake, kMessage)
        .Method("Start", &Self::Start, kMessage)
        .Method("Update", &Self::Update, kMessage)
        .Method("get_Shared", &Self::Shared, RH::kAccessor)
        .Method("get_SharedIfPresent", &Self::SharedIfPresent, RH::kAccessor)
        .Method("AddUICamera", &Self::AddUICamera)
        .Method("RemoveUICamera", &Self::RemoveUICamera)
        .Method("FindCameraForObject", &Self::FindCameraForObject)
        .Method("get_DispatchEnabled", &Self::get_DispatchEnabled, RH::kAccessor)
        .Method("set_DispatchEnabled", &Self::set_DispatchEnabled, RH::kAccessor)
        .Method("get_MultiTouchMode", &Self::get_MultiTouchMode, RH::kAccessor)
        .Method("set_MultiTouchMode", &Self::set_MultiTouchMode, RH::kAccessor)
        .Method("get_LegacyCamera", &Self::get_LegacyCamera, RH::kAccessor)
        .Method("set_LegacyCamera", &Self::set_LegacyCamera, RH::kAccessor)
        .Method("get_TouchHitItems", &Self::get_TouchHitItems, RH::kAccessor)
        .Method("GetPressedItem", &Self::GetPressedItem)
        .Method("CancelChildPresses", &Self::CancelChildPresses)
        .Method("FindItemAt", &Self::FindItemAt)
        .Method("OrderCameras", &Self::OrderCameras)
        .Method("DispatchPointer", &Self::DispatchPointer)
        .Method("DispatchTouches", &Self::DispatchTouches)
        .Method("ConvertLegacyCamera", &Self::ConvertLegacyCamera)
        .Method("ApplyHoverSetting", &Self::ApplyHoverSetting)
        .PNRO_UI_EVENT_METHODS(Self, AnyTouchBegan)
        .PNRO_UI_EVENT_METHODS(Self, FrameInputDone)
        .PNRO_UI_EVENT_METHODS(Self, WheelScrolled);
}
} // namespace Pennaro
