// Opening the popup list (its object, background, highlight and item labels, placed and kept
// inside the outermost panel), the open animations, and closing it.
#include "Scripts/Kits/Oxbel/interaction/UIPopupList.h"

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Bounds.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Quaternion.h"
#include "Scripts/Engine/Core/Sprite.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "Scripts/Kits/Oxbel/assets/IOxbelAtlas.h"
#include "Scripts/Kits/Oxbel/assets/IOxbelFont.h"
#include "Scripts/Kits/Oxbel/core/PhysicsCalls.h"
#include "Scripts/Kits/Oxbel/core/UnscaledClock.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/events/UIEventListener.h"
#include "Scripts/Kits/Oxbel/interaction/UIPopupListLoops.h"
#include "Scripts/Kits/Oxbel/localisation/Localization.h"
#include "Scripts/Kits/Oxbel/text/OxbelText.h"
#include "Scripts/Kits/Oxbel/text/UILabel.h"
#include "Scripts/Kits/Oxbel/tools/OxbelMath.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/tweens/TweenAlpha.h"
#include "Scripts/Kits/Oxbel/tweens/TweenTransformMembers.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UIRoot.h"
#include "Scripts/Kits/Oxbel/widgets/UISprite.h"
#include "Scripts/Kits/Oxbel/widgets/UITrelm2DSprite.h"
#include "Scripts/Kits/Oxbel/widgets/UIWidget.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace Oxbel
{
using Tarnix::Collector;

namespace
{
constexpr const char* kNothingSelected = "A popup list opened with nothing selected: nothing to open from";
constexpr float kAnimationSeconds = 0.15f;
constexpr float kCloseWithoutAnimation = 0.1f;

// Compares by content, and null matches only null, so a null item can be looked up without a call
// on a null string.
bool SameEntry(Tarnix::String* a, Tarnix::String* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return a->Equals(b);
}

// Rounds to the nearest whole number instead of cutting off; in the default rounding mode halves
// go to the even side, so 2.5 gives 2 and 3.5 gives 4.
int32_t Whole(float value)
{
    return int32_t(std::nearbyint(value));
}

// Binds a popup method to a listener's delegate by its name and parameter count, so the strings
// passed in must agree with the names the class is registered under.
template<class Hook>
Hook* PopupHook(UIPopupList* popup, const char* method, int32_t parameters)
{
    return static_cast<Hook*>(Tarnix::Delegate::Create(Hook::StaticClass(), popup, UIPopupList::StaticClass()->FindOwnMethod(method, parameters)));
}

void Ease(UITweener* tween)
{
    if (IsLive(tween))
        tween->easing = int32_t(UITweener::Easing::EaseOut);
}

// The background or highlight: an engine sprite's widget, else the atlas's sprite, else none.
UIWidget* AddLook(TE::GameObject* list, TE::Sprite* image, TE::Object* atlas, Tarnix::String* spriteName, int32_t depth)
{
    if (IsLive(image))
    {
        auto* widget = OxbelTools::AddWidget<UITrelm2DSprite>(list, depth);
        if (IsLive(widget))
            widget->SetSprite2D(image);
        return widget;
    }
    // An engine sprite wins over the atlas when both are set; the name is used only for the atlas.
    if (IsLive(atlas))
        return OxbelTools::AddSprite(list, atlas, spriteName, depth);
    return nullptr;
}
} // namespace

// Runs in a fixed order: refuse or settle the selection, create the list object, start the watch,
// build the widgets at their natural size, fix the common width, animate, then place. The
// placement needs the background's final size, and the object moves to its last parent only after
// that.
void UIPopupList::OpenList()
{
    StaticClass()->EnsureInitialized();
    // A live openList refuses a second list, which keeps the shared state about one popup. A
    // refused opening still ends in OnSelect(false).
    if (!GetEnabled() || !GetGameObject()->GetActiveInHierarchy() || IsLive(openList) || !GetHasFont() || items->Count() == 0)
    {
        OnSelect(false);
        return;
    }
    labelList->Clear();
    StopCoroutine(Tarnix::String::New(kWatchSelection));
    TE::GameObject* hovered = UICamera::GetHoveredObject();
    // Selecting can run handlers that destroy this popup, hence the check after it. The selection
    // is then read back, not assumed, because that is the object the watch will compare against.
    UICamera::SetSelectedObject(IsLive(hovered) ? hovered : GetGameObject());
    if (!IsLive(this))
        return;
    TE::GameObject* selected = UICamera::GetSelectedObject();
    Collector::StoreReference(&selection, selected);
    Collector::StoreReference(&openedFromObject, selected);
    if (!IsLive(selected))
    {
        TE::Debug::LogError(Tarnix::String::New(kNothingSelected), this);
        return;
    }
    // Kept so that a click arriving in the same frame as the opening can be told from a later one.
    openFrame = TE::Time::GetFrameCount();
    if (!IsLive(panel))
        Collector::StoreReference(&panel, UIPanel::FindFor(GetTransform(), false, GetGameObject()->GetLayer()));
    if (!IsLive(panel))
        return;

    // The list object, its own panel and a body for its colliders.
    auto* list = TE::GameObject::New(Tarnix::String::New(kListName));
    list->SetLayer(GetGameObject()->GetLayer());
    Collector::StoreReference(&openList, list);
    // With its own panel the list also gets a kinematic body of the same physics kind as the
    // popup's collider, 3-D tried first, then 2-D.
    if (ownPanel)
    {
        if (IsLive(ColliderOf(GetGameObject())))
            AddKinematicBody(list);
        else if (IsLive(GetGameObject()->GetComponent<TE::Collider2D>()))
            if (auto* body = list->AddComponent<TE::Rigidbody2D>(); IsLive(body))
                body->SetBodyType(TE::RigidbodyType2D::Kinematic);
        auto* own = list->AddComponent<UIPanel>();
        if (IsLive(own))
        {
            // The high depth puts the list's panel over the others, while the sorting order is
            // copied so that it stays in the same sorting group as the popup's panel.
            own->SetDepth(1000000);
            own->SetSortingOrder(panel->sortingOrder);
        }
    }
    // Set together with openList: CloseList acts only when both name this popup's list.
    Collector::StoreReference(&current, this);
    TE::Transform* panelTransform = panel->GetTransform();
    TE::Transform* listTransform = list->GetTransform();
    // Everything up to the final placement is measured in the panel's local space, so the list
    // hangs under the panel first and moves to the root, if it has one, at the very end.
    listTransform->SetParent(panelTransform);
    TE::Transform* rootTransform = panelTransform;
    if (ownPanel)
    {
        UIRoot* root = panel->GetComponentInParent<UIRoot>();
        if (!IsLive(root))
        {
            // With no root above the panel, the first active root is used; with none at all the
            // panel stays the parent.
            UIRoot::StaticClass()->EnsureInitialized();
            if (UIRoot::activeRoots != nullptr && UIRoot::activeRoots->size > 0)
                root = ItemOf<UIRoot>(UIRoot::activeRoots, 0);
        }
        if (IsLive(root))
            rootTransform = root->GetTransform();
    }

    // Where it starts: at the last event's point for a manual opening from elsewhere, else at
    // the popup's own widgets.
    TE::Vector3 min{}, max{};
    if (openTrigger == int32_t(OpenTrigger::Manual) && selection != GetGameObject() && IsLive(panel->anchorCamera))
    {
        const TE::Vector2 screen = UICamera::GetLastEventPosition();
        const TE::Vector3 world = panel->anchorCamera->ScreenToWorldPoint(TE::Vector3{screen.x, screen.y, 0});
        const TE::Vector3 local = panelTransform->InverseTransformPoint(world);
        // A point has no width, so for such an opening the popup's own width doesn't widen the
        // rows later.
        min = max = local;
        listTransform->SetLocalPosition(local);
    }
    else
    {
        const TE::Bounds bounds = OxbelMath::CalculateRelativeWidgetBounds(panelTransform, GetTransform(), false, false);
        min = bounds.GetMin();
        max = bounds.GetMax();
        // The list starts at the lower left corner of the popup's widgets, which is where a list
        // opening downwards begins.
        listTransform->SetLocalPosition(min);
    }
    // Taken in world space before any shift, as the Auto placement below projects it through the
    // event camera.
    startPosition = listTransform->GetPosition();
    // Started by name so that CloseList can stop it by the same name. Starting it can run code, so
    // both objects are checked again.
    StartCoroutine(Tarnix::String::New(kWatchSelection));
    if (!IsLive(this) || !IsLive(list))
        return;
    const float fit = GetScreenFitScale();
    listTransform->SetLocalRotation(TE::Quaternion::GetIdentity());
    listTransform->SetLocalScale(TE::Vector3{fit, fit, fit});

    // The background and the highlight.
    const int32_t depth = ownPanel ? 0 : OxbelTools::CalculateNextDepth(panel->GetGameObject());
    Collector::StoreReference(&background, AddLook(list, backgroundImage, spriteAtlas, backgroundSpriteName, depth));
    if (!IsLive(background))
        return;
    // Auto opens upwards when the start lies in the lower half of the view: a viewport y of 0.3
    // opens above, 0.5 or 0.7 below. Without a live event camera it opens below.
    bool placeAbove = placement == int32_t(Placement::Above);
    if (placement == int32_t(Placement::Auto))
        if (UICamera* events = UICamera::FindCameraForLayer(selection->GetLayer()); IsLive(events))
            if (TE::Camera* camera = events->GetCachedCamera(); IsLive(camera))
                placeAbove = camera->WorldToViewportPoint(startPosition).y < 0.5f;
    background->SetPivot(int32_t(UIWidget::Pivot::TopLeft));
    background->SetColor(backgroundColor);
    const TE::Vector4 border = background->GetBorder();
    backgroundBorder = border.y;
    // With a border of 4, padding of 4 and no overlap, the background's top sits at 8 above or 0
    // below, and the first label's at 0 or -8: either way the label is one border and one padding
    // under the top.
    background->GetTransform()->SetLocalPosition(TE::Vector3{0, placeAbove ? border.y * 2 - float(overlap) : float(overlap), 0});
    Collector::StoreReference(&highlight, AddLook(list, highlightImage, spriteAtlas, highlightSpriteName, depth + 1));
    if (!IsLive(highlight))
        return;
    const TE::Vector4 highlightBorder = highlight->GetBorder();
    const bool bordered = highlightBorder.x != 0 || highlightBorder.y != 0 || highlightBorder.z != 0 || highlightBorder.w != 0;
    const float hx = bordered ? highlightBorder.x : 0.0f, hy = bordered ? highlightBorder.w : 0.0f;
    highlight->SetPivot(int32_t(UIWidget::Pivot::TopLeft));
    highlight->SetColor(highlightColor);

    // A label per item.
    const float textHeight = float(GetEffectiveTextSize()) * GetEffectiveTextScale();
    // Each row is one text height plus one padding. With a text height of 20, a border of 4 and
    // padding of 4, three rows make a background of 12 + 3 * 24 = 84.
    const float rowHeight = textHeight + itemPadding.y;
    float y = placeAbove ? border.y - itemPadding.y - float(overlap) : -itemPadding.y - border.y + float(overlap);
    float backgroundHeight = border.y * 2 + itemPadding.y;
    // A value that is no longer among the items is dropped, so the loop highlights the first row
    // instead of none.
    if (IndexOfItem(selectedItem) < 0)
        Collector::StoreReference(&selectedItem, static_cast<Tarnix::String*>(nullptr));
    float w = 0.0f;
    // One delegate of each kind serves all the rows; what differs per row is the listener's
    // parameter, which holds the item.
    auto* onHover = PopupHook<UIEventListenerBool>(this, "ItemHovered", 2);
    auto* onPress = PopupHook<UIEventListenerBool>(this, "ItemPressed", 2);
    auto* onClick = PopupHook<UIEventListenerVoid>(this, "ItemChosen", 1);
    const int32_t count = items->Count();
    // The first test leaves out items appended while the rows are being built, the second stops in
    // time if some are removed.
    for (int32_t i = 0; i < count && i < items->Count(); ++i)
    {
        Tarnix::String* item = (*items)[i];
        auto* label = OxbelTools::AddWidget<UILabel>(list, background->GetDepth() + 2);
        if (!IsLive(label) || !IsLive(this))
            return;
        label->GetGameObject()->SetName(Tarnix::String::New(std::to_string(i).c_str()));
        label->SetPivot(int32_t(UIWidget::Pivot::TopLeft));
        label->SetBitmapFont(glyphFont);
        label->SetDynamicFont(dynamicFont);
        label->SetFontSize(textSize);
        label->SetFontStyle(textStyle);
        Tarnix::String* shown = localizeItems && item != nullptr ? Localization::Get(item) : item;
        // A null item still gets a row, shown as empty text, so that row numbers keep matching
        // item indices.
        label->SetText(shown != nullptr ? shown : Tarnix::String::Empty());
        label->SetModifier(textModifier);
        label->SetColor(textColor);
        label->GetTransform()->SetLocalPosition(TE::Vector3{border.x + itemPadding.x - label->GetPivotOffset().x, y, -1});
        // Free resizing lets the printed size show the text's natural width; the labels are
        // switched to a shared fixed width once the widest is known.
        label->SetOverflowMethod(int32_t(LabelOverflow::ResizeFreely));
        label->SetAlignment(textAlignment);
        label->SetSymbolStyle(2);
        w = std::max(w, label->GetPrintedSize().x);
        UIEventListener* listener = UIEventListener::Get(label->GetGameObject());
        if (IsLive(listener))
        {
            Collector::StoreReference(&listener->onHover, onHover);
            Collector::StoreReference(&listener->onPress, onPress);
            Collector::StoreReference(&listener->onClick, onClick);
            Collector::StoreReference(&listener->parameter, static_cast<Tarnix::Object*>(item));
        }
        // Run for each row equal to the value, so among duplicates the last one ends up
        // highlighted.
        if (SameEntry(item, selectedItem) || (i == 0 && selectedItem == nullptr))
            MoveHighlight(label, true);
        labelList->Add(label);
        backgroundHeight += rowHeight;
        y -= rowHeight;
    }
    // Keeps the background at least as wide as the popup: for a popup 80 wide, with a border of 4
    // and padding of 4, the rows are at least 80 - 16 = 64 wide.
    w = std::max(w, (max.x - min.x) - (border.x + itemPadding.x) * 2);
    const float pad = itemPadding.y;
    for (int32_t i = 0; i < labelList->Count(); ++i)
    {
        UILabel* label = (*labelList)[i];
        if (!IsLive(label))
            continue;
        OxbelTools::AddWidgetCollider(label->GetGameObject());
        // Turned off first, or the width set on the label further down could resize the box and
        // undo the size given here.
        label->autoResizeBoxCollider = false;
        if (TE::Component* box = BoxColliderOf(label->GetGameObject()); IsLive(box) && GetPhysicsCalls().setBoxCenter != nullptr)
        {
            const TE::Vector3 centre = GetPhysicsCalls().boxCenter(box);
            // The box is one padding taller than the text and centred on it, so neighbouring rows
            // touch without a gap: with text 20 and padding 4 it spans 2 to -22, and the next row,
            // 24 lower, begins at -22.
            GetPhysicsCalls().setBoxCenter(box, TE::Vector3{w * 0.5f, -textHeight * 0.5f, centre.z});
            GetPhysicsCalls().setBoxSize(box, TE::Vector3{w, textHeight + pad, 1});
        }
        else if (auto* box2D = label->GetGameObject()->GetComponent<TE::BoxCollider2D>(); IsLive(box2D))
        {
            box2D->SetOffset(TE::Vector2{w * 0.5f, -textHeight * 0.5f});
            box2D->SetSize(TE::Vector2{w, textHeight + pad});
        }
    }
    const int32_t labelWidth = Whole(w);
    const float side = (border.x + itemPadding.x) * 2;
    background->SetWidth(Whole(w + side));
    background->SetHeight(Whole(backgroundHeight));
    for (int32_t i = 0; i < labelList->Count(); ++i)
        if (UILabel* label = (*labelList)[i]; IsLive(label))
        {
            // From here the width is fixed, and text that doesn't fit is shrunk instead of
            // widening its label.
            label->SetOverflowMethod(int32_t(LabelOverflow::ShrinkContent));
            label->SetWidth(labelWidth);
        }
    AtlasRef atlas = AtlasRef::Of(spriteAtlas);
    // The factor 2 adds the highlight's border on both sides of the row, scaled by the atlas's
    // pixel size when there is an atlas.
    const float s = atlas ? atlas.GetPixelSize() * 2 : 2.0f;
    highlight->SetWidth(Whole(w + hx * s));
    highlight->SetHeight(Whole(textHeight + hy * s));

    if (animated)
    {
        FadeIn(background);
        const float timeScale = TE::Time::GetTimeScale();
        // At time scales above 0 and below 0.1 the background only fades in and nothing slides or
        // grows; at exactly 0 the full animation runs.
        if (timeScale == 0.0f || timeScale >= 0.1f)
        {
            // One padding and one border under the top of the last label, because y has already
            // moved on by a whole row.
            const float bottom = y + textHeight - border.y;
            FadeAndSlideIn(highlight, placeAbove, bottom);
            for (int32_t i = 0; i < labelList->Count(); ++i)
                if (UILabel* label = (*labelList)[i]; IsLive(label))
                    FadeAndSlideIn(label, placeAbove, bottom);
            GrowIn(background, placeAbove, bottom);
        }
    }
    // The animation steps are virtual and may run other code, so the objects are checked before
    // they are placed.
    if (!IsLive(this) || !IsLive(list) || !IsLive(background))
        return;

    // Placement in the panel, then kept inside the outermost panel on whole units.
    const float b = fit * border.y;
    if (placeAbove)
    {
        // For a fit of 1, a border of 4, a height of 84 and a popup whose top is at 20: min.y is
        // 16, max.y is 16 + 76 = 92 and the list goes to 88. With no overlap its background then
        // spans 12 to 96.
        min.y = max.y - b;
        max.y = min.y + fit * (float(background->height) - border.y * 2);
        listTransform->SetLocalPosition(TE::Vector3{min.x, max.y - b, min.z});
    }
    else
    {
        // Downwards the list keeps its starting point, and only the rectangle to be constrained is
        // worked out.
        max.y = min.y + b;
        min.y = max.y - fit * float(background->height);
    }
    max.x = min.x + fit * float(background->width);
    UIPanel* outermost = panel;
    // The step limit ends the walk even if the parent links form a loop.
    for (int32_t steps = 0; IsLive(outermost->GetParentPanel()) && steps < 1024; ++steps)
        outermost = outermost->GetParentPanel();
    const float adjustment = UIRoot::UnitsPerPixelFor(GetGameObject());
    TE::Transform* outer = outermost->GetTransform();
    TE::Vector3 lo = outer->InverseTransformPoint(panelTransform->TransformPoint(min));
    TE::Vector3 hi = outer->InverseTransformPoint(panelTransform->TransformPoint(max));
    // The test keeps a zero adjustment from dividing.
    if (adjustment > 0.0f)
    {
        lo = TE::Vector3{lo.x / adjustment, lo.y / adjustment, lo.z / adjustment};
        hi = TE::Vector3{hi.x / adjustment, hi.y / adjustment, hi.z / adjustment};
    }
    const TE::Vector3 offset = outermost->ConstrainOffset(TE::Vector2{lo.x, lo.y}, TE::Vector2{hi.x, hi.y});
    TE::Vector3 at = listTransform->GetLocalPosition();
    // Rounded after the offset is added, so the final position is whole; x and y only, z keeps its
    // fraction.
    at = TE::Vector3{std::nearbyint(at.x + offset.x), std::nearbyint(at.y + offset.y), at.z + offset.z};
    listTransform->SetLocalPosition(at);
    // Without its own panel this is the parent it already has.
    listTransform->SetParent(rootTransform);
}

// Does nothing unless this popup owns the live list, so it can be called again after closing. The
// shared pointers are cleared at once, even while the old object is still fading, and that lets
// another list open during the fade.
void UIPopupList::CloseList()
{
    StaticClass()->EnsureInitialized();
    if (!IsLive(openList) || current != this)
        return;
    StopCoroutine(Tarnix::String::New(kWatchSelection));
    Collector::StoreReference(&selection, static_cast<TE::GameObject*>(nullptr));
    labelList->Clear();
    // Held locally because the shared pointer is cleared before the method ends, while the object
    // may live on for the fade.
    TE::GameObject* list = openList;
    if (animated)
    {
        Tarnix::ArrayOf<UIWidget*>* widgets = list->GetComponentsInChildren<UIWidget>();
        for (int32_t i = 0; widgets != nullptr && i < widgets->GetLength(); ++i)
            if (UIWidget* widget = (*widgets)[i]; IsLive(widget))
            {
                TE::Color faded = widget->GetColor();
                faded.a = 0.0f;
                Ease(TweenColor::Begin(widget->GetGameObject(), kAnimationSeconds, faded));
            }
        // The fading items take no more taps: a tap would choose again on a closed list.
        Tarnix::ArrayOf<TE::Collider2D*>* colliders2D = list->GetComponentsInChildren<TE::Collider2D>();
        for (int32_t i = 0; colliders2D != nullptr && i < colliders2D->GetLength(); ++i)
            if (TE::Collider2D* collider = (*colliders2D)[i]; IsLive(collider))
                collider->SetEnabled(false);
        // The colliders that aren't 2-D are reached object by object, since ColliderOf looks at a
        // single object.
        Tarnix::ArrayOf<TE::Transform*>* transforms = list->GetComponentsInChildren<TE::Transform>();
        for (int32_t i = 0; transforms != nullptr && i < transforms->GetLength(); ++i)
            if (TE::Component* collider = ColliderOf((*transforms)[i]->GetGameObject()); IsLive(collider))
                ::Oxbel::SetColliderEnabled(collider, false);
        // The delay equals the tween's length, so the object goes when its widgets have become
        // transparent.
        TE::Object::Destroy(list, kAnimationSeconds);
        fadeOutEnd = UnscaledClock::GetTime() + kAnimationSeconds;
    }
    else
    {
        TE::Object::Destroy(list);
        fadeOutEnd = UnscaledClock::GetTime() + kCloseWithoutAnimation;
    }
    Collector::StoreReference(&background, static_cast<UIWidget*>(nullptr));
    Collector::StoreReference(&highlight, static_cast<UIWidget*>(nullptr));
    Collector::StoreReference(&current, static_cast<UIPopupList*>(nullptr));
    Collector::StoreReference(&openList, static_cast<TE::GameObject*>(nullptr));
}

// ---- Open animations ----

void UIPopupList::FadeIn(UIWidget* widget)
{
    if (!IsLive(widget))
        return;
    const TE::Color colour = widget->GetColor();
    TE::Color clear = colour;
    // The colour is saved before the alpha is cleared, so the tween runs from transparent back to
    // the widget's own colour, partial alpha included.
    clear.a = 0.0f;
    widget->SetColor(clear);
    Ease(TweenColor::Begin(widget->GetGameObject(), kAnimationSeconds, colour));
}

void UIPopupList::SlideIn(UIWidget* widget, bool placeAbove, float bottom)
{
    if (!IsLive(widget))
        return;
    TE::Transform* t = widget->GetTransform();
    // The present position is the goal: the widget is moved to the start and tweened back. Upwards
    // that start is the list's bottom, downwards it is 0, so the widget must already be laid out.
    const TE::Vector3 at = t->GetLocalPosition();
    t->SetLocalPosition(TE::Vector3{at.x, placeAbove ? bottom : 0.0f, at.z});
    Ease(TweenPosition::Begin(widget->GetGameObject(), kAnimationSeconds, at));
}

void UIPopupList::FadeAndSlideIn(UIWidget* widget, bool placeAbove, float bottom)
{
    FadeIn(widget);
    SlideIn(widget, placeAbove, bottom);
}

void UIPopupList::GrowIn(UIWidget* widget, bool placeAbove, float)
{
    // The height is a divisor below, so an empty widget is left alone.
    if (!IsLive(widget) || widget->height <= 0)
        return;
    const float fit = GetScreenFitScale();
    // The height of a single row with its borders. With text 20, a border of 4, a fit of 1 and a
    // height of 84 this is 28, so the background starts at a third of its height and grows to full
    // scale.
    const float m = fit * (GetEffectiveTextScale() * float(GetEffectiveTextSize()) + backgroundBorder * 2);
    TE::Transform* t = widget->GetTransform();
    t->SetLocalScale(TE::Vector3{fit, m / float(widget->height), fit});
    Ease(TweenScale::Begin(widget->GetGameObject(), kAnimationSeconds, TE::Vector3{1, 1, 1}));
    if (placeAbove)
    {
        const TE::Vector3 at = t->GetLocalPosition();
        // The scaling runs down from the top edge, so a list opening upwards is lowered too: 84 -
        // 28 = 56 in the same example, which holds its bottom edge in place while the top rises.
        t->SetLocalPosition(TE::Vector3{at.x, at.y - fit * float(widget->height) + m, at.z});
        Ease(TweenPosition::Begin(widget->GetGameObject(), kAnimationSeconds, at));
    }
}

// Reached by name through StartCoroutine; each start gets a fresh enumerator, so the skipped first
// step applies to each opening.
Tarnix::IEnumerator* UIPopupList::WatchSelection()
{
    return UIPopupListWatch::New(this);
}

Tarnix::IEnumerator* UIPopupList::FollowHighlight()
{
    return UIPopupListFollow::New(this);
}
} // namespace Oxbel
