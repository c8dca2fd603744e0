#pragma once
// Toggle: an on/off selectable that shows its state by fading its check graphic in or out, and
// ToggleGroup: a radio group of the toggles registered with it, where turning one on turns the
// others off and, unless all may be off, one stays on. A click, a submit or a script flips a
// toggle; each change raises onValueChanged unless set without notice. Main thread.
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/Events/TypedEvents.h"
#include "Scripts/Engine/UI/CanvasRebuildRegistry.h"
#include "Scripts/Engine/UI/Selectable.h"

namespace CanvasUI
{
class Graphic;
class ToggleGroup;

enum class CheckmarkTransition : int32_t
{
    None = 0,
    Fade = 1,
};
TARNIX_ENUM(CheckmarkTransition)

// The value event's type: the new state.
using ToggleValueEvent = TrelmEngine::Events::TrelmEvent<bool>;

class Toggle : public Selectable
{
    TARNIX_CLASS(Toggle, Selectable)
public:
    void Ctor();

    bool GetIsOn() { return m_IsOn; }
    void SetIsOn(bool value) { Set(value, true); }
    void SetValueWithoutNotify(bool value) { Set(value, false); }
    ToggleGroup* GetGroup() { return m_Group; }
    // Leaves the old group, joins the new one (re-asserting this toggle there when on).
    void SetGroup(ToggleGroup* value);
    // Stores the value under the group's rules, shows it and, with notify, raises the event
    // (also when the group kept the toggle on).
    void Set(bool value, bool notify);

    virtual void OnPointerClick(UIPointerEventData* eventData);
    virtual void OnSubmit(UIEventData* eventData);
    void Rebuild(RebuildPhase) {}
    void OnLayoutComplete() {}
    void OnGraphicUpdateComplete() {}

    void OnEnable() override;
    void Start() override { ShowState(true); }
    void OnDisable() override;
    void OnDestroy() override;
    void OnDidApplyAnimationProperties() override;

    CheckmarkTransition checkmarkTransition;
    Graphic* checkGraphic;
    ToggleGroup* m_Group;
    ToggleValueEvent* onValueChanged;
    bool m_IsOn;

private:
    void ShowState(bool instant);
    void Flip();
    void JoinGroup(ToggleGroup* newGroup, bool storeIt);
};

class ToggleGroup : public CanvasBehaviour
{
    TARNIX_CLASS(ToggleGroup, CanvasBehaviour)
public:
    using Members = Tarnix::List<Toggle*>;

    void Ctor();

    bool GetAllowAllOff() { return m_AllowSwitchOff; }
    void SetAllowAllOff(bool value) { m_AllowSwitchOff = value; }
    Members* GetMembers() { return m_Toggles; }

    void Register(Toggle* toggle);
    void Unregister(Toggle* toggle);
    // Turns every other member off; a toggle that is not a member raises ArgumentException.
    void NotifyOn(Toggle* toggle, bool notify);
    void NotifyOn(Toggle* toggle) { NotifyOn(toggle, true); }
    bool AnyOn();
    // The members that are on, found as the enumerator moves.
    Tarnix::IEnumerator* OnMembers();
    void SetAllOff(bool notify);
    void SetAllOff() { SetAllOff(true); }
    // Without allowAllOff, turns the first member on when none is.
    void EnsureOneOn();

    void Start() override;

    bool m_AllowSwitchOff;
    Members* m_Toggles;

private:
    // The members as they are now, so callbacks that enable, disable or destroy toggles change
    // nothing mid-walk.
    Members* Snapshot();
};

// The walk of OnMembers: each MoveNext goes on to the next member that is on at that moment.
class ToggleGroupOnMembers final : public Tarnix::Object
{
    TARNIX_CLASS(ToggleGroupOnMembers, Tarnix::Object)
public:
    static ToggleGroupOnMembers* New(ToggleGroup* group);
    Tarnix::IEnumerator* AsEnumerator() { return reinterpret_cast<Tarnix::IEnumerator*>(this); }

    // A null member raises NullReferenceException.
    bool MoveNext();
    Toggle* GetCurrent() { return m_Current; }
    void Reset();
    void Dispose() {}

    ToggleGroup* m_Group;
    Toggle* m_Current;
    int32_t m_Next;
};

void RegisterToggle(Tarnix::Image* image);
} // namespace CanvasUI
