/*
 * Turns UIKit touch callbacks into per-frame touch records for the engine. ProcessTouches folds
 * events into slots matched by UITouch object as they arrive; IPhoneInputUpdate then ages the
 * slots, copies them to a published table, frees the ended ones and advances the frame counter.
 * The touch queries read the published table, so events arriving between updates don't change
 * their answers. With the old input off, touches are queued as mouse events instead, and a
 * new-input state, if present, gets them first either way. IPhoneInitInput picks the path and must
 * run before touches are recorded.
 */
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "PlatformDependent/iPhonePlayer/MotionSensors.h"

#include "Platform/DeviceInfo/DeviceGeneration.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIView.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"
#include "PlatformDependent/iPhonePlayer/HostScreen.h"
#include "PlatformDependent/iPhonePlayer/Joysticks.h"
#include "PlatformDependent/iPhonePlayer/NewInput/NewInputState.h"
#include "PlatformDependent/iPhonePlayer/NewInput/NewInputTouch.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImplInternal.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/NativeTouch.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Misc/PlayerSettings.h"

#include <algorithm>
#include <cstring>
#include <vector>

#define TRELM_LOG_SOURCE "PlatformDependent/iPhonePlayer/iPhoneInputImpl"

// The touch record takes UIKit's touch type as it stands.
static_assert(int(UITouchTypeDirect) == int(NativeTouchType::kDirect) && int(UITouchTypeIndirect) == int(NativeTouchType::kIndirect) &&
              int(UITouchTypeStylus) == int(NativeTouchType::kStylus));

namespace
{
    // Slots and published entries each hold their own reference to their touch. slotCount is one
    // past the highest slot in use, so slots below it may be empty.
    IPhoneTouchTables s_TouchTables = {};
    // Set by IPhoneInitInput; while false, no touch records are made and the frame update does
    // nothing.
    bool s_OldInputEnabled = false;
    // The platform start-up leaves precise stylus locations off.
    bool s_PreciseLocation = false;
    std::vector<UIView*> s_IgnoredViews;        // retained
    std::vector<UIView*> s_MainViewMappedViews; // retained

    bool IsEndPhase(int32_t phase)
    {
        return phase == kTouchEnded || phase == kTouchCanceled;
    }

    bool ForceTouchCapable()
    {
        // Asked once and kept for the life of the process.
        static const bool capable = UIScreen::mainScreen()->forceTouchCapability() == 2;
        return capable;
    }

    bool StylusCapable()
    {
        return TrelmDeviceSupportsStylus();
    }

    UIView* RootView()
    {
        UIWindow* window = UIWindow::keyWindow();
        UIViewController* controller = window != nullptr ? window->rootViewController() : nullptr;
        // The loaded check comes first because asking a UIKit controller for its view would load
        // it.
        return controller != nullptr && controller->isViewLoaded() ? controller->view() : nullptr;
    }

    bool ViewSetContains(const std::vector<UIView*>& views, const UIView* view)
    {
        // A null view is in no set, so a touch without a view is neither ignored nor mapped.
        return view != nullptr && std::find(views.begin(), views.end(), view) != views.end();
    }

    void RemoveView(std::vector<UIView*>& views, UIView* view)
    {
        auto found = std::find(views.begin(), views.end(), view);
        if (found == views.end())
            return;
        views.erase(found);
        // Gives up the set's reference, which may be the last one; a caller that still needs the
        // view must hold it.
        view->release();
    }

    // Pixels of the screen, origin bottom left. A view is taken as at least 1 x 1 point, so a
    // collapsed view gives finite positions.
    void ScreenPosition(CGPoint point, const UIView* view, float out[2])
    {
        const CGSize size = view != nullptr ? view->bounds().size : CGSize{ 1, 1 };
        const double width = std::max<double>(size.width, 1.0);
        const double height = std::max<double>(size.height, 1.0);
        // For a 375 x 667 view on a 750 x 1334 screen, point (75, 100) gives x = 75 / 375 * 750 =
        // 150 and y = (1 - 100 / 667) * 1334 = 1134. The subtraction from 1 turns UIKit's downward
        // y into an upward one.
        out[0] = float(point.x / width * GetHostScreenWidth());
        out[1] = float((1.0 - point.y / height) * GetHostScreenHeight());
    }

    void ReleaseTouch(TouchRecord& record)
    {
        UITouch* touch = record.touch;
        // Only the reference goes and a null touch marks the slot free; the value keeps its last
        // phase.
        record.touch = nullptr;
        if (touch != nullptr)
            touch->release();
    }

    // Hands the published table to the input manager's simulated mouse (display 0).
    void SimulateMouseWithPublishedTouches()
    {
        // The mouse code takes bare touch values, so they are copied out of the records. The array
        // lives on this stack frame and is valid only during the call below.
        NativeTouch values[kMaxTouchCount];
        for (int i = 0; i < s_TouchTables.publishedCount; ++i)
            values[i] = s_TouchTables.published[i].value;
        PublishedTouches published;
        published.touches = values;
        published.count = s_TouchTables.publishedCount;
        published.activeCount = IPhoneCountActiveTouches();
        published.screenHeight = GetHostScreenHeight();
        SimulateMouseWithTouches(0, published);
    }

    void ReleasePublished()
    {
        for (int i = 0; i < s_TouchTables.publishedCount; ++i)
            ReleaseTouch(s_TouchTables.published[i]);
        s_TouchTables.publishedCount = 0;
    }

    // Covers the whole slot array, not just slotCount, because each slot gets its finger id here.
    void ResetRecords()
    {
        for (int i = 0; i < kMaxTouchCount; ++i)
        {
            TouchRecord& record = s_TouchTables.slots[i];
            // The finger id is the slot index. UpdateRecord never writes it, so a reset has to
            // come before the first touch.
            record.value.fingerId = i;
            ReleaseTouch(record);
            record.lastUpdateFrame = 0;
            record.value.phase = kTouchCanceled;
            record.deferredPhase = 0;
        }
        s_TouchTables.slotCount = 0;
        ReleasePublished();
    }

    // Finds the live record of a touch. A record whose end is pending, or that already ended in
    // this frame, doesn't match, so the same UITouch object coming back after its end gets a new
    // slot instead of overwriting an end not yet published.
    TouchRecord* FindRecord(const UITouch* touch)
    {
        for (int i = 0; i < s_TouchTables.slotCount; ++i)
        {
            TouchRecord& record = s_TouchTables.slots[i];
            if (record.touch != touch || IsEndPhase(record.deferredPhase))
                continue;
            if (record.lastUpdateFrame < s_TouchTables.frameCounter || !IsEndPhase(record.value.phase))
                return &record;
        }
        return nullptr;
    }

    // Takes the lowest free slot, or returns null when all are taken, in which case the caller
    // drops the event.
    TouchRecord* TakeFreeRecord(UITouch* touch)
    {
        for (int i = 0; i < kMaxTouchCount; ++i)
        {
            TouchRecord& record = s_TouchTables.slots[i];
            if (record.touch != nullptr)
                continue;
            // The reference keeps the object alive while it identifies the slot, so its address
            // can't be reused by another touch.
            record.touch = static_cast<UITouch*>(touch->retain());
            // Filling a hole must not shrink the range: with slots 0 and 2 in use, slot 1 is taken
            // and the count stays 3.
            s_TouchTables.slotCount = std::max(s_TouchTables.slotCount, i + 1);
            return &record;
        }
        TRELM_ERROR_AT_LINE(166, 0, "Out of free touches!");
        return nullptr;
    }

    // Folds one event into a record. The first event of a frame starts the per-frame values
    // afresh; later ones in that frame add to the deltas and may only advance the phase.
    void UpdateRecord(TouchRecord& record, UITouch* touch)
    {
        NativeTouch& value = record.value;
        const int32_t phase = int32_t(touch->phase());
        // Seeds the clock, so the time delta of a beginning touch comes out as 0 below.
        if (phase == kTouchBegan)
            record.lastTimestamp = touch->timestamp();
        if (phase == kTouchBegan || record.lastUpdateFrame < s_TouchTables.frameCounter)
        {
            value.positionDelta[0] = value.positionDelta[1] = 0.0f;
            value.timeDelta = 0.0f;
            value.tapCount = 0;
            value.phase = phase;
            record.deferredPhase = 0;
            value.pressure = value.maximumPossiblePressure = 1.0f;
            value.altitudeAngle = value.azimuthAngle = 0.0f;
        }
        else if (IsEndPhase(phase))
        {
            // A tap that begins and ends between two updates must still show its beginning. If
            // both come in frame 7, that update publishes Began, and the update of frame 8 turns
            // the deferred phase into the published one.
            if (value.phase == kTouchBegan)
                record.deferredPhase = phase;
            else
                value.phase = phase;
        }
        else if (phase == kTouchMoved && value.phase == kTouchStationary)
            value.phase = kTouchMoved;

        // Touches in a mapped view are measured against the root view, so their positions span the
        // whole screen rather than that view.
        UIView* view = ViewSetContains(s_MainViewMappedViews, touch->view()) ? RootView() : touch->view();
        value.type = NativeTouchType(touch->type());
        CGPoint location, previous;
        // In the other branch the angles keep the 0 they got at the frame's first event.
        if (s_PreciseLocation && StylusCapable() && value.type == NativeTouchType::kStylus)
        {
            location = touch->preciseLocationInView(view);
            previous = touch->precisePreviousLocationInView(view);
            value.azimuthAngle = float(touch->azimuthAngleInView(view));
            value.altitudeAngle = float(touch->altitudeAngle());
        }
        else
        {
            location = touch->locationInView(view);
            previous = touch->previousLocationInView(view);
        }
        float current[2], before[2];
        ScreenPosition(location, view, current);
        ScreenPosition(previous, view, before);
        value.position[0] = current[0];
        value.position[1] = current[1];
        // Raw positions stay in the view's points with y downward, unlike the scaled pixel
        // position above.
        value.rawPosition[0] = float(location.x);
        value.rawPosition[1] = float(location.y);
        // Summed over the frame's events: moves from 10 to 14 and from 14 to 19 pixels give a
        // delta of 9.
        value.positionDelta[0] += current[0] - before[0];
        value.positionDelta[1] += current[1] - before[1];

        value.radius = float(touch->majorRadius());
        value.radiusVariance = float(touch->majorRadiusTolerance());
        value.tapCount = int32_t(touch->tapCount());

        const double timestamp = touch->timestamp();
        // Summed like the position delta; a timestamp earlier than the last one adds 0 rather than
        // a negative time.
        value.timeDelta += float(std::max(0.0, timestamp - record.lastTimestamp));
        record.lastTimestamp = timestamp;
        // Marks the record as fresh, so this frame's update publishes its phase and deltas without
        // ageing them.
        record.lastUpdateFrame = s_TouchTables.frameCounter;

        // Without a pressure source both values keep the 1.0 set at the frame's first event.
        if (value.type == NativeTouchType::kStylus || ForceTouchCapable())
        {
            value.pressure = float(touch->force());
            value.maximumPossiblePressure = float(touch->maximumPossibleForce());
        }
        value.timeDelta = std::max(0.0f, value.timeDelta);
        record.lastTimestamp = std::max(0.0, record.lastTimestamp);
    }

    // The path for when the old input is off: each touch becomes a left-over-free mouse event at
    // once, with no record and no frame bookkeeping.
    void QueueTouchesAsGUIEvents(const UITouchSet& touches)
    {
        const UIView* root = RootView();
        const CGSize rootSize = root != nullptr ? root->bounds().size : CGSize{ 1, 1 };
        const double width = std::max<double>(rootSize.width, 1.0);
        const double height = std::max<double>(rootSize.height, 1.0);
        for (UITouch* touch : touches)
        {
            InputEvent event;
            event.Init(0);
            switch (touch->phase())
            {
            case UITouchPhaseBegan: event.m_Type = kEventMouseDown; break;
            case UITouchPhaseEnded:
            case UITouchPhaseCancelled: event.m_Type = kEventMouseUp; break;
            case UITouchPhaseMoved: event.m_Type = kEventMouseDrag; break;
            // Goes on to the next touch, so a resting finger queues nothing.
            case UITouchPhaseStationary: continue;
            }
            // Measured in the touch's own view, scaled by the root view's bounds; origin top left.
            const CGPoint location = touch->locationInView(touch->view());
            event.m_MousePosition[0] = float(location.x / width * GetHostScreenWidth());
            event.m_MousePosition[1] = float(location.y / height * GetHostScreenHeight());
            event.m_Delta[0] = event.m_Delta[1] = 0.0f;
            event.m_Button = 0;
            event.m_Pressure = touch->type() == UITouchTypeStylus || ForceTouchCapable() ? float(touch->force()) : 1.0f;
            // A press and its release both count as a single click; a drag keeps what Init set.
            if (event.m_Type != kEventMouseDrag)
                event.m_ClickCount = 1;
            GetGUIEventManager().QueueEvent(event);
        }
    }
}

namespace
{
    void DestroyNewInputState()
    {
        NewInputState* state = GetNewInputState();
        if (state == nullptr)
            return;
        NewInputShutdown(*state);
        // Unregistered before it is deleted, so the getter never hands out a freed state.
        SetNewInputState(nullptr);
        TRELM_DELETE(state, kMemInput);
    }
}

IPhoneTouchTables& GetIPhoneTouchTables()
{
    return s_TouchTables;
}

// --- Start-up and shut-down ---

void IPhoneInitInput()
{
    // Null settings act as if both flags were off: no new-input state is made and the old input is
    // enabled.
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    // A second start-up replaces the devices of the first.
    DestroyNewInputState();
    if (settings != nullptr && settings->enableNativePlatformBackendsForNewInputSystem)
    {
        NewInputState* state = TRELM_NEW(NewInputState, kMemInput)(kMemInput);
        // Registered before it is initialised, so code reached from the initialisation can find
        // it; a failure unregisters it again before the delete.
        SetNewInputState(state);
        if (!NewInputInit(*state))
        {
            printf_console("Could not initialize new input system\n");
            SetNewInputState(nullptr);
            TRELM_DELETE(state, kMemInput);
        }
    }
    if (settings != nullptr && settings->disableOldInputManagerSupport)
    {
        s_OldInputEnabled = false;
        return;
    }
    s_OldInputEnabled = true;
    IPhoneResetInput();
}

void IPhoneShutdownInput()
{
    // Comes before the check below because the new input can be running while the old one is off.
    DestroyNewInputState();
    if (!s_OldInputEnabled)
        return;
    const uint32_t frameCounter = s_TouchTables.frameCounter;
    ResetRecords();
    s_TouchTables.frameCounter = frameCounter;
    ClearAccelerationQueue();
    UIDevice& device = UIDevice::currentDevice();
    if (device.isGeneratingDeviceOrientationNotifications())
        device.endGeneratingDeviceOrientationNotifications();
}

bool IPhoneIsOldInputEnabled()
{
    return s_OldInputEnabled;
}

// --- Touch events ---

void ProcessTouches(const UITouchSet& touches, const UITouchSet& allTouches)
{
    if (NewInputState* newInput = GetNewInputState())
        NewInputProcessTouches(*newInput, touches);
    if (!s_OldInputEnabled)
    {
        QueueTouchesAsGUIEvents(touches);
        return;
    }
    for (UITouch* touch : touches)
    {
        if (ViewSetContains(s_IgnoredViews, touch->view()))
            continue;
        TouchRecord* record = FindRecord(touch);
        if (record == nullptr)
            record = TakeFreeRecord(touch);
        // Still null when no slot was free; that touch is then left out of the table.
        if (record != nullptr)
            UpdateRecord(*record, touch);
    }
    // Cancels records whose touch UIKit no longer lists, which would otherwise stay down as
    // stationary forever. Records that have ended or have an end pending are left to finish by
    // themselves. The next update publishes the canceled phase and frees the slot.
    for (int i = 0; i < s_TouchTables.slotCount; ++i)
    {
        TouchRecord& record = s_TouchTables.slots[i];
        if (record.touch == nullptr || IsEndPhase(record.value.phase) || IsEndPhase(record.deferredPhase))
            continue;
        if (std::find(allTouches.begin(), allTouches.end(), record.touch) == allTouches.end())
            record.value.phase = kTouchCanceled;
    }
}

// Mode 0 ignores the view's touches, mode 1 maps them to the root view, and another value just
// clears the earlier choice. Removing from both sets first keeps a view in at most one, and only
// once.
void SetViewTouchMode(UIView* view, int mode)
{
    if (view == nullptr)
        return;
    // Removal may drop the last reference to the view before it is retained again below.
    NSStrong<UIView> hold(view);
    RemoveView(s_IgnoredViews, view);
    RemoveView(s_MainViewMappedViews, view);
    if (mode == 0)
        s_IgnoredViews.push_back(static_cast<UIView*>(view->retain()));
    else if (mode == 1)
        s_MainViewMappedViews.push_back(static_cast<UIView*>(view->retain()));
}

// --- Frame publish ---

void IPhoneInputUpdate()
{
    if (!s_OldInputEnabled)
        return;
    const uint32_t frame = s_TouchTables.frameCounter;
    for (int i = 0; i < s_TouchTables.slotCount; ++i)
    {
        TouchRecord& record = s_TouchTables.slots[i];
        // Only live records without an event in this frame are aged; an updated one already
        // carries its phase and deltas.
        if (record.touch == nullptr || record.lastUpdateFrame >= frame || IsEndPhase(record.value.phase))
            continue;
        if (IsEndPhase(record.deferredPhase))
        {
            // The end held back behind a Began becomes visible now, one frame later.
            record.value.phase = record.deferredPhase;
            record.deferredPhase = 0;
        }
        else
            record.value.phase = kTouchStationary;
        record.value.positionDelta[0] = record.value.positionDelta[1] = 0.0f;
        record.lastUpdateFrame = frame;
    }

    // Drops the last frame's references before the table is refilled from the start.
    ReleasePublished();
    for (int i = 0; i < s_TouchTables.slotCount; ++i)
    {
        const TouchRecord& record = s_TouchTables.slots[i];
        if (record.touch == nullptr)
            continue;
        // The table is packed, so an index in it is not a finger id: live slots 0 and 2 become
        // entries 0 and 1 with finger ids 0 and 2.
        TouchRecord& published = s_TouchTables.published[s_TouchTables.publishedCount++];
        published = record;
        // The assignment copies just the pointer. The entry needs its own reference, since the
        // slot of an ended touch is released below.
        published.touch->retain();
    }
    // From here on every record counts as older than the current frame, so its next event starts
    // new deltas.
    s_TouchTables.frameCounter = frame + 1;

    // Runs after the copy, so an ended touch is published once with its end phase and its slot is
    // free for the next event.
    for (int i = 0; i < s_TouchTables.slotCount; ++i)
        if (IsEndPhase(s_TouchTables.slots[i].value.phase))
            ReleaseTouch(s_TouchTables.slots[i]);
    // Trims only the empty tail; holes lower down stay, because moving a record would change its
    // finger id.
    while (s_TouchTables.slotCount > 0 && s_TouchTables.slots[s_TouchTables.slotCount - 1].touch == nullptr)
        --s_TouchTables.slotCount;

    // Needs the refilled table, from which it also takes the active count.
    SimulateMouseWithPublishedTouches();
    TrelmUpdateJoysticks();
}

void IPhoneResetInput()
{
    // Reset records carry frame 0, so starting at 1 makes each of them older than the current
    // frame.
    s_TouchTables.frameCounter = 1;
    ResetRecords();
    ClearAccelerationQueue();
}

uint32_t IPhoneInputFrameCounter()
{
    return s_TouchTables.frameCounter;
}

// --- Engine queries ---

int IPhoneGetTouchCount()
{
    return s_TouchTables.publishedCount;
}

bool IPhoneGetTouch(int n, NativeTouch* destination)
{
    // An index out of range leaves the destination untouched; otherwise the destination must point
    // to a whole NativeTouch.
    if (n < 0 || n >= s_TouchTables.publishedCount)
        return false;
    std::memcpy(destination, &s_TouchTables.published[n].value, sizeof(NativeTouch));
    return true;
}

// Can be lower than the touch count: a table with one moving, one ended and one indirect touch
// gives 1 here and 3 there.
int IPhoneCountActiveTouches()
{
    int active = 0;
    for (int i = 0; i < s_TouchTables.publishedCount; ++i)
    {
        const TouchRecord& record = s_TouchTables.published[i];
        if (record.touch != nullptr && !IsEndPhase(record.value.phase) && record.value.type != NativeTouchType::kIndirect)
            ++active;
    }
    return active;
}

bool IPhoneIsMultiTouchEnabled()
{
    const UIView* root = RootView();
    // False as well while there is no key window or its root view isn't loaded.
    return root != nullptr && root->multipleTouchEnabled;
}

bool IPhoneIsMousePresent()
{
    return false;
}

bool IPhoneIsTouchPressureSupported()
{
    return ForceTouchCapable() || StylusCapable();
}

void IPhonePlayerStateHook()
{
}
