#pragma once
// Selectable: the base of every interactive canvas UI control. Enabled ones are listed in one
// process-wide registry that a disable only marks (the swap-with-last compaction runs at the next
// read). A control derives its visual state from the pointer and selection flags and from
// whether it and the canvas groups above it allow interaction, shows it on its target graphic by
// a colour tint, a sprite swap or an animation trigger, and answers directional navigation from
// explicit neighbours or by searching the registry. Main thread.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Scripts/Engine/UI/CanvasBehaviour.h"
#include "Scripts/Engine/UI/Navigation.h"
#include "Scripts/Engine/UI/SelectionColors.h"

namespace TrelmEngine
{
class Animator;
class CanvasGroup;
class RectTransform;
} // namespace TrelmEngine

namespace CanvasUI
{
class Graphic;
class Image;
class NavigationEventData;
class UIEventData;
class UIPointerEventData;

enum class TransitionKind : int32_t
{
    None = 0,
    ColorTint = 1,
    SpriteSwap = 2,
    Animation = 3,
};
TARNIX_ENUM(TransitionKind)

enum class SelectableState : int32_t
{
    Normal = 0,
    Highlighted = 1,
    Pressed = 2,
    Selected = 3,
    Disabled = 4,
};
TARNIX_ENUM(SelectableState)

class Selectable : public CanvasBehaviour
{
    TARNIX_CLASS(Selectable, CanvasBehaviour)
public:
    using SelectableArray = Tarnix::ArrayOf<Selectable*>;

    void Ctor();

    // The registry. The array and CopySelectables compact first; the count does not, so it still
    // counts controls disabled since the last compaction.
    static SelectableArray* GetAllSelectablesArray();
    static int32_t GetSelectableCount() { return s_SelectableCount; }
    static Tarnix::List<Selectable*>* GetAllSelectables();
    static int32_t CopySelectables(SelectableArray* destination);

    // Setters store a changed value and then refresh the shown state.
    Navigation GetNavigation() { return m_Navigation; }
    void SetNavigation(Navigation value);
    TransitionKind GetTransition() { return m_Transition; }
    void SetTransition(TransitionKind value);
    SelectionColors GetColors() { return m_Colors; }
    void SetColors(SelectionColors value);
    SpriteState GetSpriteState() { return m_SpriteState; }
    void SetSpriteState(SpriteState value);
    TransitionTriggers* GetAnimationTriggers() { return m_AnimationTriggers; }
    void SetAnimationTriggers(TransitionTriggers* value);
    Graphic* GetTargetGraphic() { return m_TargetGraphic; }
    void SetTargetGraphic(Graphic* value);
    bool GetInteractable() { return m_Interactable; }
    // Turning it off on the selected control clears the selection first.
    void SetInteractable(bool value);
    // The target graphic when it is an image; setting stores it as the target without a refresh.
    Image* GetImage();
    void SetImage(Image* value);
    // The animator of the object, looked up each time.
    TrelmEngine::Animator* GetAnimator();
    bool GetIsPointerInside() { return isPointerInside; }
    void SetIsPointerInside(bool value) { isPointerInside = value; }
    bool GetIsPointerDown() { return isPointerDown; }
    void SetIsPointerDown(bool value) { isPointerDown = value; }
    bool GetHasSelection() { return hasSelection; }
    void SetHasSelection(bool value) { hasSelection = value; }

    virtual bool IsInteractable() { return m_GroupsAllowInteraction && m_Interactable; }
    // Disabled, pressed, selected, highlighted, normal: the first that holds.
    SelectableState CurrentState();
    bool IsHighlighted();
    bool IsPressed();
    // Shows the current state, whatever it is.
    void RefreshState();
    // Shows the current state only while active and interactable.
    void EvaluateState();
    virtual void ClearStateInstantly();
    virtual void ApplyState(SelectableState state, bool instant);

    virtual Selectable* NeighbourOnLeft();
    virtual Selectable* NeighbourOnRight();
    virtual Selectable* NeighbourOnUp();
    virtual Selectable* NeighbourOnDown();
    // The registered control that best lies in the direction: alignment over squared distance
    // from this control's edge to its centre; the earlier one wins a tie.
    Selectable* FindInDirection(TrelmEngine::Vector3 direction);

    virtual void OnMove(NavigationEventData* eventData);
    virtual void OnPointerDown(UIPointerEventData* eventData);
    virtual void OnPointerUp(UIPointerEventData* eventData);
    virtual void OnPointerEnter(UIPointerEventData* eventData);
    virtual void OnPointerExit(UIPointerEventData* eventData);
    virtual void OnSelect(UIEventData* eventData);
    virtual void OnDeselect(UIEventData* eventData);
    virtual void Select();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;
    void OnCanvasGroupChanged() override;
    void OnDidApplyAnimationProperties() override { RefreshState(); }

    Navigation m_Navigation;
    TransitionKind m_Transition;
    SelectionColors m_Colors;
    SpriteState m_SpriteState;
    TransitionTriggers* m_AnimationTriggers;
    bool m_Interactable;
    Graphic* m_TargetGraphic;
    bool m_GroupsAllowInteraction;
    bool pendingRemoval;
    bool isPointerInside;
    bool isPointerDown;
    bool hasSelection;
    Tarnix::List<TrelmEngine::CanvasGroup*>* m_CanvasGroupCache;

    static inline SelectableArray* s_Selectables = nullptr;
    static inline int32_t s_SelectableCount = 0;
    static inline bool s_IsDirty = false;

protected:
    void TintTo(TrelmEngine::Color color, bool instant);
    void SwapSprite(TrelmEngine::Sprite* sprite);
    void FireTrigger(Tarnix::String* name);

private:
    static SelectableArray* Registry();
    static void CompactIfDirty();
    Selectable* Neighbour(Selectable* explicitNeighbour, NavigationMode searchBit, TrelmEngine::Vector3 direction);
};

// The start of a navigation search: the point of the rect's edge in the direction (the local
// origin without a rect transform).
TrelmEngine::Vector3 PointOnRectEdge(TrelmEngine::RectTransform* rect, TrelmEngine::Vector2 direction);

void RegisterSelectable(Tarnix::Image* image);
} // namespace CanvasUI
