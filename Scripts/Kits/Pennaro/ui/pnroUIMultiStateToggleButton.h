#pragma once
// pnroUIMultiStateToggleButton: cycles through its state objects, one shown at a time, on each
// tap of its bound item (or each press start), and reports each change (event, then named
// message). An index equal to the number of states shows none. It listens to the item only
// while enabled; a missing state array is a null reference. Main thread.
#include "Scripts/Kits/Pennaro/ui/pnroUIBaseItemControl.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIEvents.h"

namespace Tarnix
{
template<class T>
class ArrayOf;
}

namespace Pennaro
{
// (pnroUIMultiStateToggleButton button) -> nothing.
class pnroUIMultiStateSignal : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(pnroUIMultiStateSignal, Tarnix::MulticastDelegate)
};

class pnroUIMultiStateToggleButton : public pnroUIBaseItemControl
{
    TARNIX_CLASS(pnroUIMultiStateToggleButton, pnroUIBaseItemControl)
public:
    void Ctor();

    int32_t get_StateIndex() { return stateIndex; }
    // Kept within 0 and the number of states; compare first, then the objects, StateChanged and
    // the message.
    void set_StateIndex(int32_t value);
    // The next state, wrapping to 0.
    void NextState();
    void ApplyStateObjects();
    void HandleTapped();
    void HandlePressStarted();

    void Start() { ApplyStateObjects(); }
    void OnEnable();
    void OnDisable();

    PNRO_UI_EVENT(StateChanged, pnroUIMultiStateSignal, StateChanged)

    Tarnix::ArrayOf<TE::GameObject*>* stateObjects;
    bool advanceOnPressStart;
    pnroUIMultiStateSignal* StateChanged;
    int32_t stateIndex;
    Tarnix::String* stateChangedMessage;

private:
    int32_t StateCount();
};

void RegisterUIMultiStateToggleButton(Tarnix::Image* game);
} // namespace Pennaro
