#pragma once
// pnroUIToggleButtonGroup: makes toggle buttons radio buttons. Only the chosen one is on (none
// while nothing is chosen), a grouped button cannot be tapped off, and the group reports the
// chosen button and its index through SelectionChanged and its selection message. Button
// callbacks may destroy buttons: every array entry is re-checked where it is used. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIEvents.h"

namespace Tarnix
{
class Image;
class String;
template<class T>
class ArrayOf;
} // namespace Tarnix

namespace Pennaro
{
namespace TE = TrelmEngine;
class pnroUIToggleButton;

// (pnroUIToggleButtonGroup group) -> nothing.
class pnroUIToggleGroupSignal : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(pnroUIToggleGroupSignal, Tarnix::MulticastDelegate)
};

class pnroUIToggleButtonGroup : public TE::MonoBehaviour
{
    TARNIX_CLASS(pnroUIToggleButtonGroup, TE::MonoBehaviour)
public:
    void Ctor();

    Tarnix::ArrayOf<pnroUIToggleButton*>* get_Buttons() { return buttons; }
    int32_t get_SelectedIndex() { return selectedIndex; }
    void set_SelectedIndex(int32_t index);
    pnroUIToggleButton* get_Selected() { return selected; }
    void set_Selected(pnroUIToggleButton* button) { Select(button); }
    void SetButtons(Tarnix::ArrayOf<pnroUIToggleButton*>* newButtons);

    void Awake() { Attach(); }
    // The handler of every grouped button's Toggled too: a button switched off is ignored; the
    // others go off, and a new choice is reported.
    void Select(pnroUIToggleButton* button);

    PNRO_UI_EVENT(SelectionChanged, pnroUIToggleGroupSignal, SelectionChanged)

    Tarnix::ArrayOf<pnroUIToggleButton*>* buttons;
    TE::GameObject* groupTarget;
    int32_t selectedIndex;
    pnroUIToggleButton* selected;
    pnroUIToggleGroupSignal* SelectionChanged;
    Tarnix::String* selectionMessage;

private:
    void Attach();
    void Detach();
    void ApplyIndex();
    void RefreshIndex();
};

void RegisterUIToggleButtonGroup(Tarnix::Image* game);
} // namespace Pennaro
