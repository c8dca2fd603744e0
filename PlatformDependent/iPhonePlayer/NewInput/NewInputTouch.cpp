/*
 * Turns a batch of UIKit touches into touch screen state events, one for each accepted touch.
 * Stylus touches branch off to the pen when one is registered. The others get a number that stays
 * the same from first to last event, looked up by the touch's address in the shared state's map.
 * Entries are added when a touch starts and erased when it ends or is cancelled, so began, moved
 * and ended must pass through here in order.
 */
#include "PlatformDependent/iPhonePlayer/NewInput/NewInputTouch.h"

#include "Player/Input/InputEventHeader.h"
#include "Player/Input/NativeInputSystem.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIView.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"
#include "PlatformDependent/iPhonePlayer/HostScreen.h"
#include "PlatformDependent/iPhonePlayer/NewInput/NewInputState.h"
#include "PlatformDependent/iPhonePlayer/NewInput/NewInputStylus.h"
#include "Runtime/Logging/LogTiers.h"

#include <algorithm>
#include <cstring>

#define TRELM_LOG_SOURCE "PlatformDependent/iPhonePlayer/NewInput/NewInputTouch"

namespace
{
    constexpr size_t kTouchEventSize = 60;

    // Stationary has no value of its own; such touches are sent as moved.
    enum NewInputTouchPhase : uint8_t
    {
        kNewInputBegan = 1,
        kNewInputMoved = 2,
        kNewInputEnded = 3,
        kNewInputCanceled = 4
    };

    bool NewInputForceTouchCapable()
    {
        // The screen is asked once, on the first call, and the answer is kept for the rest of the
        // run.
        static const bool capable = UIScreen::mainScreen()->forceTouchCapability() == 2;
        return capable;
    }

    const UIView* NewInputRootView()
    {
        UIWindow* window = UIWindow::keyWindow();
        UIViewController* controller = window != nullptr ? window->rootViewController() : nullptr;
        // In UIKit, asking a controller for its view loads it, so isViewLoaded is checked first to
        // avoid creating a view as a side effect. Null makes the position code fall back to the
        // touch's own view.
        return controller != nullptr && controller->isViewLoaded() ? controller->view() : nullptr;
    }

    // Ids run on through the negative numbers; after -1 comes 1, so 0 is never an id.
    int32_t AllocateTouchId(NewInputState& state, const UITouch* touch)
    {
        // Counted unsigned so that passing the largest id is no signed overflow: 2147483647 + 1
        // becomes 2147483648, stored as -2147483648.
        uint32_t next = uint32_t(state.lastTouchId) + 1u;
        if (next == 0)
            next = 1;
        state.lastTouchId = int32_t(next);
        state.touchIds[touch] = state.lastTouchId;
        return state.lastTouchId;
    }

    void QueueTouchEvent(const NewInputState& state, const UITouch* touch, const UIView* root, int32_t id, uint8_t phase)
    {
        alignas(8) uint8_t event[kTouchEventSize] = {};
        InputEventHeader header = { kInputEventState, uint16_t(kTouchEventSize), uint16_t(state.touchscreenDeviceId), 0,
                                    NewInputTimeFromSystem(touch->timestamp()) };
        std::memcpy(event, &header, sizeof(header));
        PutInputEventField(event, 20, InputFourCC('T', 'O', 'U', 'C'));
        PutInputEventField(event, 24, id);
        float position[2];
        NewInputTouchScreenPosition(touch, root, position);
        PutInputEventField(event, 28, position[0]);
        PutInputEventField(event, 32, position[1]);
        const bool pressure = touch->type() == UITouchTypeStylus || NewInputForceTouchCapable();
        // Where force is not measured, a touch counts as full pressure rather than none.
        PutInputEventField(event, 44, pressure ? float(touch->force()) : 1.0f);
        PutInputEventField(event, 48, float(touch->majorRadius()));
        PutInputEventField(event, 52, float(touch->majorRadius()));
        event[56] = phase;
        event[59] = touch->type() == UITouchTypeIndirect ? 1 : 0;
        NativeInputSystem::QueueEvent(event);
    }
}

// Scales a position to host screen pixels and flips y, since UIKit counts down from the top. In a
// 400 x 800 view on a 1200 x 2400 screen, the point (100, 200) gives x = 100 / 400 * 1200 = 300
// and y = (1 - 200 / 800) * 2400 = 1800.
void NewInputTouchScreenPosition(const UITouch* touch, const UIView* root, float out[2])
{
    const UIView* scale = root != nullptr ? root : touch->view();
    const CGSize size = scale != nullptr ? scale->bounds().size : CGSize{ 1, 1 };
    // At least 1, so that a view with empty bounds does not cause a division by zero.
    const double width = std::max<double>(size.width, 1.0);
    const double height = std::max<double>(size.height, 1.0);
    const CGPoint location = touch->locationInView(touch->view());
    out[0] = float(location.x / width * GetHostScreenWidth());
    out[1] = float((1.0 - location.y / height) * GetHostScreenHeight());
}

void NewInputProcessTouches(NewInputState& state, const UITouchSet& touches)
{
    // Looked up once, so that the whole batch is scaled by the same view.
    const UIView* root = NewInputRootView();
    for (UITouch* touch : touches)
    {
        // A device without a pen plays stylus touches as fingers.
        if (touch->type() == UITouchTypeStylus && state.penDeviceId != 0)
        {
            NewInputProcessStylus(state, touch, root);
            continue;
        }
        const long phase = touch->phase();
        // Checked before the map is touched, which leaves the final else below with just ended and
        // cancelled.
        if (phase < UITouchPhaseBegan || phase > UITouchPhaseCancelled)
        {
            TRELM_ERROR_AT_LINE(137, 0, "Unknown touch event: %d", int(phase));
            continue;
        }
        const auto found = state.touchIds.find(touch);
        int32_t id;
        uint8_t newPhase;
        if (phase == UITouchPhaseBegan)
        {
            // The address still belongs to a touch whose end was not seen. The old entry and its
            // id stay, and no event is sent.
            if (found != state.touchIds.end())
            {
                TRELM_ERROR_AT_LINE(25, 0, "Touch was already allocated");
                continue;
            }
            id = AllocateTouchId(state, touch);
            newPhase = kNewInputBegan;
        }
        else if (phase == UITouchPhaseMoved || phase == UITouchPhaseStationary)
        {
            // A touch whose began was missed starts here.
            if (found == state.touchIds.end())
            {
                id = AllocateTouchId(state, touch);
                newPhase = kNewInputBegan;
            }
            else
            {
                id = found->second;
                newPhase = kNewInputMoved;
            }
        }
        else
        {
            // With no entry there is no id to report, so a second end, or an end without a start,
            // sends nothing.
            if (found == state.touchIds.end())
            {
                TRELM_ERROR_AT_LINE(62, 0, "Touch was already deallocated");
                continue;
            }
            // Copied out first, because erasing the entry invalidates the iterator.
            id = found->second;
            // UIKit may use the same address for a later touch; with the entry gone, that touch
            // gets a fresh id instead of the "already allocated" error.
            state.touchIds.erase(found);
            newPhase = phase == UITouchPhaseEnded ? kNewInputEnded : kNewInputCanceled;
        }
        QueueTouchEvent(state, touch, root, id, newPhase);
    }
}
