/*
 * Shows a chosen option in a caption and opens a list of options built from a template. Show
 * checks the template once, clones it, adds a row per option, fits the list into the root canvas
 * and puts a click-catching blocker beneath it. A row's toggle leads through DropdownRowChoice to
 * OnSelectItem, which sets the value and calls Hide. Hide fades the list out and a coroutine
 * destroys it afterwards, while OnDisable destroys it at once. The shown list, its rows and the
 * blocker are the state these steps share.
 */
#include "Scripts/Engine/UI/Dropdown.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/Coroutines.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Core/Sprite.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/UI/Button.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/EventData.h"
#include "Scripts/Engine/UI/EventRaycaster.h"
#include "Scripts/Engine/UI/EventReceivers.h"
#include "Scripts/Engine/UI/EventSystem.h"
#include "Scripts/Engine/UI/GraphicRaycaster.h"
#include "Scripts/Engine/UI/Image.h"
#include "Scripts/Engine/UI/SharedListPool.h"
#include "Scripts/Engine/UI/Text.h"
#include "Scripts/Engine/UI/Toggle.h"
#include "Scripts/Engine/UIModule/Canvas.h"
#include "Scripts/Engine/UIModule/CanvasGroup.h"
#include "Scripts/Engine/UIModule/CanvasRenderer.h"
#include "Scripts/Engine/UIModule/RectTransformUtility.h"
#include "Scripts/Engine/UIModule/UISystemProfilerApi.h"

#include <new>
#include <string>

namespace CanvasUI
{
namespace TE = TrelmEngine;
using TE::Mathf;
using TE::Vector2;
using Tarnix::Collector;

namespace
{
// Sorting order of the open list. The blocker takes one less, 29999, so it lies under the list and
// over canvases with lower orders in the same layer.
constexpr int32_t kListSortingOrder = 30000;

Tarnix::String* Str(const char* text)
{
    return Tarnix::String::New(text);
}

// An image without a sprite is disabled rather than left showing a blank box, and enabled again
// when an option brings one.
void ShowSprite(Image* image, TE::Sprite* sprite)
{
    image->SetSprite(sprite);
    image->SetEnabled(sprite != nullptr);
}

// The delegate calling the object's own method of the name and parameter count.
template<class Action>
Action* ActionOn(Tarnix::Object* target, Tarnix::Class* klass, const char* method, int parameters)
{
    // The method is found by name and parameter count among the registered ones, so a name passed
    // here must match its entry in RegisterDropdown.
    return static_cast<Action*>(Tarnix::Delegate::Create(Action::StaticClass(), target, klass->FindOwnMethod(method, parameters)));
}
} // namespace

// References held in fields are written through the collector instead of by plain assignment, so
// that it learns of the new reference. Either argument may be null: options made from texts have
// no image, and those made from sprites have no text.
void DropdownOption::Ctor(Tarnix::String* text, TE::Sprite* image)
{
    Collector::StoreReference(&m_Text, text);
    Collector::StoreReference(&m_Image, image);
}

DropdownOption* DropdownOption::New(Tarnix::String* text, TE::Sprite* image)
{
    auto* option = static_cast<DropdownOption*>(StaticClass()->NewObject());
    // A failed allocation surfaces as bad_alloc, so callers of New get an object or an exception
    // and need no null check.
    if (option == nullptr)
        throw std::bad_alloc();
    option->Ctor(text, image);
    return option;
}

void DropdownOption::SetText(Tarnix::String* value)
{
    Collector::StoreReference(&m_Text, value);
}

void DropdownOption::SetImage(TE::Sprite* value)
{
    Collector::StoreReference(&m_Image, value);
}

void DropdownOptionList::Ctor()
{
    // Starts with an empty list, so a new dropdown can count and add options at once.
    Collector::Store(&m_Options, Options::New());
}

void DropdownOptionList::SetOptions(Options* value)
{
    Collector::Store(&m_Options, value);
}

void DropdownRow::SetText(Text* value)
{
    Collector::StoreReference(&m_Text, value);
}

void DropdownRow::SetImage(Image* value)
{
    Collector::StoreReference(&m_Image, value);
}

void DropdownRow::SetRectTransform(TE::RectTransform* value)
{
    Collector::StoreReference(&m_RectTransform, value);
}

void DropdownRow::SetToggle(Toggle* value)
{
    Collector::StoreReference(&m_Toggle, value);
}

// Hovering moves the event system's selection to the row, so pointer and keyboard navigation
// continue from the same row. Without a live event system nothing happens.
void DropdownRow::OnPointerEnter(UIPointerEventData*)
{
    EventSystem* system = EventSystem::GetCurrent();
    if (IsAlive(system))
        system->SetSelection(GetGameObject());
}

// A cancel arrives at the selected row, not at the dropdown, so it is passed on. The search goes
// up the parents, which finds the dropdown when the template's parent lies within it, since Show
// puts the list there.
void DropdownRow::OnCancel(UIEventData*)
{
    Dropdown* dropdown = GetComponentInParent<Dropdown>();
    if (IsAlive(dropdown))
        dropdown->Hide();
}

void Dropdown::Ctor()
{
    // The option list is stored before its own Ctor runs, so the dropdown already holds it while
    // that Ctor allocates.
    Collector::Store(&m_Options, static_cast<DropdownOptionList*>(DropdownOptionList::StaticClass()->NewObject()));
    m_Options->Ctor();
    Collector::Store(&m_OnValueChanged, DropdownValueEvent::New());
    // In seconds. It is both the length of the fade and the wait before a hidden list is
    // destroyed, so the two end together.
    m_AlphaFadeSpeed = 0.15f;
    Collector::Store(&m_Rows, Rows::New());
    Selectable::Ctor();
}

// Like the other setters of parts, this ends by redrawing the caption from the current option.
void Dropdown::SetTemplate(TE::RectTransform* value)
{
    Collector::StoreReference(&m_Template, value);
    RefreshCaption();
}

void Dropdown::SetCaptionText(Text* value)
{
    Collector::StoreReference(&m_CaptionText, value);
    RefreshCaption();
}

void Dropdown::SetCaptionImage(Image* value)
{
    Collector::StoreReference(&m_CaptionImage, value);
    RefreshCaption();
}

void Dropdown::SetItemText(Text* value)
{
    Collector::StoreReference(&m_ItemText, value);
    RefreshCaption();
}

void Dropdown::SetItemImage(Image* value)
{
    Collector::StoreReference(&m_ItemImage, value);
    RefreshCaption();
}

// The caller's list is kept, not copied, so later changes made directly to it show in the caption
// only after RefreshCaption. The value is left as it is, even if the new list is shorter.
void Dropdown::SetOptions(Options* value)
{
    m_Options->SetOptions(value);
    RefreshCaption();
}

void Dropdown::SetOnValueChanged(DropdownValueEvent* value)
{
    Collector::Store(&m_OnValueChanged, value);
}

// Stores the value, redraws the caption and then, if asked, raises the event. With three options,
// 7 is stored as 2 and -1 as 0.
void Dropdown::SetValue(int32_t value, bool notify)
{
    const int32_t count = GetOptions()->Count();
    // During play an unchanged value or an empty list ends here, without an event. Outside play
    // the same value goes through, so the caption is still redrawn.
    if (TE::Application::GetIsPlaying() && (value == m_Value || count == 0))
        return;
    m_Value = Mathf::Clamp(value, 0, count - 1);
    RefreshCaption();
    if (!notify)
        return;
    TE::UISystemProfilerApi::AddMarker(Str(kDropdownValueMarker), this);
    // Listeners run after the value and caption are updated, so they read the new state. They may
    // also destroy this dropdown, which OnSelectItem allows for.
    if (m_OnValueChanged != nullptr)
        m_OnValueChanged->Invoke(m_Value);
}

// The option objects are shared with the given list, so changing one through either list changes
// it in both. The caption is redrawn once, after the last is added.
void Dropdown::AddOptions(Options* options)
{
    for (int32_t i = 0; i < options->Count(); ++i)
        GetOptions()->Add((*options)[i]);
    RefreshCaption();
}

void Dropdown::AddOptions(Tarnix::List<Tarnix::String*>* texts)
{
    for (int32_t i = 0; i < texts->Count(); ++i)
        GetOptions()->Add(DropdownOption::New((*texts)[i], nullptr));
    RefreshCaption();
}

void Dropdown::AddOptions(Tarnix::List<TE::Sprite*>* images)
{
    for (int32_t i = 0; i < images->Count(); ++i)
        GetOptions()->Add(DropdownOption::New(nullptr, (*images)[i]));
    RefreshCaption();
}

void Dropdown::ClearOptions()
{
    GetOptions()->Clear();
    // Set directly instead of through SetValue, so clearing raises no value event.
    m_Value = 0;
    RefreshCaption();
}

// Picks the option to show and copies its text and sprite to whichever caption parts are alive. It
// changes neither the value nor the options, so it can be called after any edit.
void Dropdown::RefreshCaption()
{
    // One blank option, made on first use and shared by the dropdowns, stands in when there are no
    // options.
    if (s_NoOptionData == nullptr)
        Collector::Store(&s_NoOptionData, DropdownOption::New(nullptr, nullptr));
    DropdownOption* data = s_NoOptionData;
    Options* options = GetOptions();
    // The index is clamped for reading only: with a value of 5 and three options the caption shows
    // option 2 while the value stays 5.
    if (options->Count() > 0)
        data = (*options)[Mathf::Clamp(m_Value, 0, options->Count() - 1)];
    if (IsAlive(m_CaptionText))
        m_CaptionText->SetText(data != nullptr && data->GetText() != nullptr ? data->GetText() : Str(""));
    if (IsAlive(m_CaptionImage))
        ShowSprite(m_CaptionImage, data != nullptr ? data->GetImage() : nullptr);
}

// The tween runner is made here rather than in Ctor, so Fade must not be called before Awake.
void Dropdown::Awake()
{
    Selectable::Awake();
    Collector::Store(&m_AlphaTweenRunner, AlphaTweenRunner::New());
    m_AlphaTweenRunner->Init(this);
    if (IsAlive(m_CaptionImage))
        m_CaptionImage->SetEnabled(m_CaptionImage->GetSprite() != nullptr);
    // The template is just the pattern for the list, so it is hidden until Show clones it.
    if (IsAlive(m_Template))
        m_Template->GetGameObject()->SetActive(false);
}

void Dropdown::Start()
{
    Selectable::Start();
    RefreshCaption();
}

// Closes without a fade, because the delayed destruction needs a coroutine on an active component.
// The blocker hangs under the root canvas, not under the dropdown, so it would stay and keep
// catching clicks if it were not removed here.
void Dropdown::OnDisable()
{
    DestroyListNow();
    if (m_Blocker != nullptr)
        DestroyBlocker(m_Blocker);
    Collector::StoreReference(&m_Blocker, static_cast<TE::GameObject*>(nullptr));
    Selectable::OnDisable();
}

// A nested canvas needs raycasters of its own to receive pointer events. This gives the target the
// same kinds as the nearest canvas above the template. Their types are copied, not their settings.
void Dropdown::CopyRaycasters(TE::GameObject* to)
{
    TE::Canvas* above = nullptr;
    // The search starts at the parent, since the template gets a canvas of its own in
    // SetupTemplate and would otherwise find itself.
    for (TE::Transform* at = m_Template->GetParent(); at != nullptr && above == nullptr; at = at->GetParent())
    {
        TE::Canvas* canvas = at->GetComponent<TE::Canvas>();
        if (IsAlive(canvas))
            above = canvas;
    }
    if (above == nullptr)
    {
        FindOrAddComponent<GraphicRaycaster>(to);
        return;
    }
    Tarnix::ArrayOf<EventRaycaster*>* raycasters = above->GetComponents<EventRaycaster>();
    for (int32_t i = 0; i < raycasters->GetLength(); ++i)
    {
        Tarnix::TypeObject* type = raycasters->Data()[i]->GetClass()->GetTypeObject();
        // A type already present is not added again, so two raycasters of one type on the source
        // give one on the target.
        if (!IsAlive(to->GetComponent(type)))
            to->AddComponent(type);
    }
}

// Checks the template and adds what the clones need: the row component, a sorting canvas,
// raycasters and a canvas group. After a success validTemplate stays true, so Show does not come
// back here and add a second row component. A fault is logged and leaves the template hidden and
// without additions, so the next Show tries again.
void Dropdown::SetupTemplate()
{
    validTemplate = false;
    if (!IsAlive(m_Template))
    {
        TE::Debug::LogError(Str(kDropdownNoTemplate), this);
        return;
    }
    TE::GameObject* templateObject = m_Template->GetGameObject();
    // Activated for the search below, which is not asked to include inactive objects.
    templateObject->SetActive(true);
    Toggle* itemToggle = m_Template->GetComponentInChildren<Toggle>();
    validTemplate = true;
    const char* fault = nullptr;
    TE::Transform* itemTransform = IsAlive(itemToggle) ? itemToggle->GetTransform() : nullptr;
    // The first fault found is the one reported. The toggle must lie below the template, since its
    // object is cloned per option. Its parent must be a rect transform because Show resizes it as
    // the content. The item's text and image must lie inside the row, or they would not be cloned
    // with it.
    if (itemTransform == nullptr || itemTransform == m_Template)
        fault = kDropdownTemplateNoItem;
    else if (AsRectTransform(itemTransform->GetParent()) == nullptr)
        fault = kDropdownItemParentNotRect;
    else if (IsAlive(m_ItemText) && !m_ItemText->GetTransform()->IsChildOf(itemTransform))
        fault = kDropdownItemTextOutside;
    else if (IsAlive(m_ItemImage) && !m_ItemImage->GetTransform()->IsChildOf(itemTransform))
        fault = kDropdownItemImageOutside;
    if (fault != nullptr)
    {
        validTemplate = false;
        TE::Debug::LogError(Str(fault), m_Template);
        templateObject->SetActive(false);
        return;
    }
    // The references point into the template. When the list or a row is cloned, they are carried
    // over to the clone's own parts, so AddItem can fill a row without searching for them.
    auto* row = itemToggle->GetGameObject()->AddComponent<DropdownRow>();
    row->SetText(m_ItemText);
    row->SetImage(m_ItemImage);
    row->SetToggle(itemToggle);
    row->SetRectTransform(AsRectTransform(itemTransform));
    auto* listCanvas = FindOrAddComponent<TE::Canvas>(templateObject);
    listCanvas->SetOverrideSorting(true);
    listCanvas->SetSortingOrder(kListSortingOrder);
    CopyRaycasters(templateObject);
    // Fade and SetAlpha read and write the alpha of this group on the clone without checking that
    // it exists.
    FindOrAddComponent<TE::CanvasGroup>(templateObject);
    templateObject->SetActive(false);
    validTemplate = true;
}

// Opens the list. It does nothing while the dropdown is inactive or not interactable, without a
// canvas above, or with an invalid template. A list that is still fading out also counts as open,
// so a new one waits until that one is destroyed.
void Dropdown::Show()
{
    if (!IsActive() || !IsInteractable() || IsAlive(m_ShownList))
        return;
    using CanvasPool = SharedListPool<TE::Canvas*>;
    Tarnix::List<TE::Canvas*>* canvases = CanvasPool::Get();
    // The list comes from a pool and must be released on each way out, which is why both branches
    // do so before anything else can return.
    GetComponentsInParent<TE::Canvas>(false, canvases);
    if (canvases->Count() == 0)
    {
        CanvasPool::Release(canvases);
        return;
    }
    // The search runs upwards, so the last entry is the outermost canvas. It is the fallback if
    // none reports itself as a root canvas.
    TE::Canvas* rootCanvas = (*canvases)[canvases->Count() - 1];
    for (int32_t i = 0; i < canvases->Count(); ++i)
        if ((*canvases)[i]->GetIsRootCanvas())
        {
            rootCanvas = (*canvases)[i];
            break;
        }
    CanvasPool::Release(canvases);
    if (!validTemplate)
    {
        SetupTemplate();
        if (!validTemplate)
            return;
    }
    TE::GameObject* templateObject = m_Template->GetGameObject();
    templateObject->SetActive(true);
    // Set on the template before cloning, so the list opens in the root canvas's sorting layer.
    // The blocker later reads the layer from the list.
    templateObject->GetComponent<TE::Canvas>()->SetSortingLayerID(rootCanvas->GetSortingLayerID());

    TE::GameObject* list = CreateDropdownList(templateObject);
    Collector::StoreReference(&m_ShownList, list);
    list->SetName(Str(kDropdownListName));
    list->SetActive(true);
    auto* listRect = static_cast<TE::RectTransform*>(list->GetTransform());
    // The clone becomes a sibling of the template and keeps its local layout, so it opens exactly
    // where the template sits.
    listRect->SetParent(m_Template->GetParent(), false);

    // Finds the row in the clone, not in the original template, so the rows made from it refer to
    // parts of this list.
    auto* rowTemplate = list->GetComponentInChildren<DropdownRow>(true);
    TE::GameObject* rowTemplateObject = rowTemplate->GetGameObject();
    TE::RectTransform* content = AsRectTransform(rowTemplate->GetRectTransform()->GetParent());
    rowTemplateObject->SetActive(true);

    const TE::Rect contentRect = content->GetRect();
    const TE::Rect rowRect = rowTemplate->GetRectTransform()->GetRect();
    const TE::Vector3 local = rowTemplate->GetRectTransform()->GetLocalPosition();
    const Vector2 position{local.x, local.y};
    // The gaps between the row template and the content's edges, in the content's space. Take a
    // content from -14 to 14 and a row from -10 to 10 at local y 0: offsetMin.y is -10 + 14 = 4
    // and offsetMax.y is 10 - 14 = -4. They must be measured before the content is resized below.
    const Vector2 offsetMin = TE::Vector2{rowRect.x, rowRect.y} - TE::Vector2{contentRect.x, contentRect.y} + position;
    const Vector2 offsetMax = rowRect.GetMax() - contentRect.GetMax() + position;
    const Vector2 rowSize = rowRect.GetSize();

    m_Rows->Clear();
    Toggle* previous = nullptr;
    Options* options = GetOptions();
    for (int32_t i = 0; i < options->Count(); ++i)
    {
        DropdownRow* row = AddItem((*options)[i], rowTemplate);
        if (!IsAlive(row))
            continue;
        Toggle* toggle = row->GetToggle();
        // Set before the listener is subscribed, so marking the current option does not count as a
        // choice and close the list.
        toggle->SetIsOn(m_Value == i);
        auto* choice = DropdownRowChoice::New(this, toggle);
        toggle->onValueChanged->Subscribe(ActionOn<TE::Events::TrelmAction<bool>>(choice, DropdownRowChoice::StaticClass(), "OnValueChanged", 1));
        // Selecting the current row lets keyboard navigation start from it.
        if (toggle->GetIsOn())
            toggle->Select();
        // The toggle's listeners and the selection's handlers ran.
        if (IsDestroyed() || !IsAlive(list))
            return;
        if (previous != nullptr)
        {
            // Links neighbouring rows both ways, down and right to the next, up and left to the
            // previous. Navigation is a copy, so it has to be set back. A middle row is visited
            // twice, and reading it again keeps the links made on the first visit.
            Navigation before = previous->GetNavigation();
            before.SetMode(NavigationMode::Explicit);
            before.SetSelectOnDown(toggle);
            before.SetSelectOnRight(toggle);
            previous->SetNavigation(before);
            Navigation after = toggle->GetNavigation();
            after.SetMode(NavigationMode::Explicit);
            after.SetSelectOnUp(previous);
            after.SetSelectOnLeft(previous);
            toggle->SetNavigation(after);
        }
        previous = toggle;
    }

    const int32_t rowCount = m_Rows->Count();
    // Room for the rows plus the template's own gaps. With rows 20 high and gaps of 4, three rows
    // need 4 + 60 + 4 = 68. The size delta is the height itself when the content's vertical
    // anchors coincide.
    content->SetSizeDelta({content->GetSizeDelta().x, offsetMin.y + rowSize.y * static_cast<float>(rowCount) - offsetMax.y});
    // Shrinks a list that is taller than its content: at 150 against 68 the extra is 82, so the
    // list becomes 68 high. A list shorter than its content keeps its height.
    const float extra = listRect->GetRect().height - content->GetRect().height;
    if (extra > 0.0f)
        listRect->SetSizeDelta({listRect->GetSizeDelta().x, listRect->GetSizeDelta().y - extra});

    // Flip the list on each axis where it would leave the root canvas.
    auto* corners = Tarnix::ArrayOf<TE::Vector3>::New(4);
    // Taken after the shrinking, so a short list is not flipped for space it no longer uses.
    listRect->GetCornersWorld(corners);
    TE::RectTransform* rootRect = AsRectTransform(rootCanvas->GetTransform());
    const TE::Rect root = rootRect->GetRect();
    for (int32_t axis = 0; axis < 2; ++axis)
    {
        const float min = axis == 0 ? root.x : root.y;
        const float max = axis == 0 ? root.GetXMax() : root.GetYMax();
        for (int32_t i = 0; i < 4; ++i)
        {
            // Corners are compared in the root canvas's own space, so its scale and rotation do
            // not matter. One corner outside is enough to flip the axis, and a corner practically
            // on the edge counts as inside.
            const float at = rootRect->InverseTransformPoint(corners->Data()[i]).GetItem(axis);
            if ((at < min && !Mathf::Approximately(at, min)) || (at > max && !Mathf::Approximately(at, max)))
            {
                TE::RectTransformUtility::MirrorLayoutOnAxis(listRect, axis, false, false);
                break;
            }
        }
    }

    // Places the rows from the bottom edge up, so the first option gets the highest place. With
    // rows 20 high, a lower gap of 4 and a centred pivot, three rows land at 54, 34 and 14. The
    // horizontal layout is left as the template has it.
    for (int32_t i = 0; i < rowCount; ++i)
    {
        TE::RectTransform* rowTransform = (*m_Rows)[i]->GetRectTransform();
        rowTransform->SetAnchorMin({rowTransform->GetAnchorMin().x, 0.0f});
        rowTransform->SetAnchorMax({rowTransform->GetAnchorMax().x, 0.0f});
        const float y = offsetMin.y + rowSize.y * static_cast<float>(rowCount - 1 - i) + rowSize.y * rowTransform->GetPivot().y;
        rowTransform->SetAnchoredPosition({rowTransform->GetAnchoredPosition().x, y});
        rowTransform->SetSizeDelta({rowTransform->GetSizeDelta().x, rowSize.y});
    }

    Fade(m_AlphaFadeSpeed, 0.0f, 1.0f);
    templateObject->SetActive(false);
    // The row template stays in the list as an inactive first child, and OnSelectItem relies on it
    // being there when it turns a child position into an option index.
    rowTemplateObject->SetActive(false);
    // Comes last because CreateBlocker reads the sorting layer and order from the shown list's
    // canvas.
    Collector::StoreReference(&m_Blocker, CreateBlocker(rootCanvas));
}

// Clones the row template under the same parent and fills in the option. New rows are appended
// after the template, so child order matches option order, which OnSelectItem depends on.
DropdownRow* Dropdown::AddItem(DropdownOption* option, DropdownRow* rowTemplate)
{
    DropdownRow* row = CreateItem(rowTemplate);
    row->GetRectTransform()->SetParent(rowTemplate->GetRectTransform()->GetParent(), false);
    row->GetGameObject()->SetActive(true);
    // The count is read before the row is added, so the number in the name is the option's index,
    // starting from 0.
    std::string name = std::string(kDropdownRowPrefix) + std::to_string(m_Rows->Count());
    if (option->GetText() != nullptr)
        name += std::string(kDropdownRowSeparator) + Tarnix::Utf8Of(option->GetText());
    row->GetGameObject()->SetName(Str(name.c_str()));
    // A clone copies the template's toggle state. It is cleared here, and Show then turns on the
    // row of the current value.
    if (IsAlive(row->GetToggle()))
        row->GetToggle()->SetIsOn(false);
    if (IsAlive(row->GetText()))
        row->GetText()->SetText(option->GetText());
    if (IsAlive(row->GetImage()))
        ShowSprite(row->GetImage(), option->GetImage());
    m_Rows->Add(row);
    return row;
}

// Starts from the alpha the list has now, so closing a half-opened list fades from there without a
// jump. The list must be alive, which Hide checks first.
void Dropdown::Fade(float duration, float alpha)
{
    Fade(duration, m_ShownList->GetComponent<TE::CanvasGroup>()->GetAlpha(), alpha);
}

void Dropdown::Fade(float duration, float start, float end)
{
    if (end == start)
        return;
    TweenedFloat tween{};
    tween.SetDuration(duration);
    tween.SetStartValue(start);
    tween.SetTargetValue(end);
    // The fade runs in real time, so it also works when the time scale is zero, and it keeps pace
    // with the real-time wait in DropdownDelayedDestroy.
    tween.SetIgnoreTimeScale(true);
    tween.AddChangedListener(ActionOn<TE::Events::TrelmAction<float>>(this, Dropdown::StaticClass(), "SetAlpha", 1));
    m_AlphaTweenRunner->BeginTween(tween);
}

void Dropdown::SetAlpha(float alpha)
{
    // A tween may still tick after the list was destroyed, so the list is checked on each step.
    if (IsAlive(m_ShownList))
        m_ShownList->GetComponent<TE::CanvasGroup>()->SetAlpha(alpha);
}

// Starts the fade-out and leaves the list alive until the coroutine destroys it. The blocker goes
// at once, so clicks reach the rest of the screen during the fade. It can also be called with no
// list open, and then just selects the dropdown.
void Dropdown::Hide()
{
    if (IsAlive(m_ShownList))
    {
        Fade(m_AlphaFadeSpeed, 0.0f);
        if (IsActive())
            StartCoroutine(DropdownDelayedDestroy::New(this, m_AlphaFadeSpeed)->AsEnumerator());
    }
    if (m_Blocker != nullptr)
        DestroyBlocker(m_Blocker);
    Collector::StoreReference(&m_Blocker, static_cast<TE::GameObject*>(nullptr));
    // Gives the selection back to the dropdown, since the selected row is about to disappear.
    Select();
}

// Rows are destroyed through DestroyItem before the list, so an override of that hook sees each
// live row. Clearing m_ShownList at the end is what lets Show open a new list.
void Dropdown::DestroyListNow()
{
    for (int32_t i = 0; i < m_Rows->Count(); ++i)
        if (IsAlive((*m_Rows)[i]))
            DestroyItem((*m_Rows)[i]);
    m_Rows->Clear();
    if (IsAlive(m_ShownList))
        DestroyDropdownList(m_ShownList);
    Collector::StoreReference(&m_ShownList, static_cast<TE::GameObject*>(nullptr));
}

// Turns a row's toggle into an option index by its place among its siblings, then sets the value
// and closes the list.
void Dropdown::OnSelectItem(Toggle* toggle)
{
    // Clicking the row that is already on switches it off. It is turned back on, so such a click
    // picks the current option and closes the list.
    if (!toggle->GetIsOn())
        toggle->SetIsOn(true);
    TE::Transform* row = toggle->GetTransform();
    TE::Transform* parent = row->GetParent();
    int32_t index = -1;
    for (int32_t i = 0; parent != nullptr && i < parent->GetChildCount(); ++i)
        if (parent->GetChild(i) == row)
        {
            // One is taken off for the row template at position 0: the row at child position 2 is
            // option 1. The template itself would give -1 and is rejected below.
            index = i - 1;
            break;
        }
    // The first child is the row template.
    if (index < 0 || IsDestroyed())
        return;
    SetValue(index);
    // The value's listeners have just run and may have destroyed the dropdown.
    if (!IsDestroyed())
        Hide();
}

// Makes a transparent button over the whole root canvas, just under the list, so that a click
// outside the list closes it instead of reaching what lies below.
TE::GameObject* Dropdown::CreateBlocker(TE::Canvas* rootCanvas)
{
    TE::GameObject* blocker = TE::GameObject::New(Str(kDropdownBlockerName));
    auto* rect = blocker->AddComponent<TE::RectTransform>();
    rect->SetParent(rootCanvas->GetTransform(), false);
    rect->SetAnchorMin({0.0f, 0.0f});
    rect->SetAnchorMax({1.0f, 1.0f});
    rect->SetSizeDelta({0.0f, 0.0f});
    auto* canvas = blocker->AddComponent<TE::Canvas>();
    canvas->SetOverrideSorting(true);
    TE::Canvas* listCanvas = m_ShownList->GetComponent<TE::Canvas>();
    canvas->SetSortingLayerID(listCanvas->GetSortingLayerID());
    canvas->SetSortingOrder(listCanvas->GetSortingOrder() - 1);
    // The blocker has a canvas of its own, so without raycasters it would not receive the clicks
    // it is there to catch.
    CopyRaycasters(blocker);
    blocker->AddComponent<TE::CanvasRenderer>();
    auto* image = blocker->AddComponent<Image>();
    // The clear colour hides the image, yet the image still gives raycasts something to hit.
    image->SetColor(TE::Color::GetClear());
    auto* button = blocker->AddComponent<Button>();
    button->GetOnClick()->Subscribe(ActionOn<TE::Events::TrelmAction<>>(this, Dropdown::StaticClass(), "Hide", 0));
    return blocker;
}

void Dropdown::DestroyBlocker(TE::GameObject* blocker)
{
    TE::Object::Destroy(blocker);
}

// Registered as virtual along with the other create and destroy hooks, so a subclass can supply
// and take back its own objects. Show expects the returned object to carry the canvas, canvas
// group and row that SetupTemplate put on the template.
TE::GameObject* Dropdown::CreateDropdownList(TE::GameObject* listTemplate)
{
    return TE::Object::Instantiate(listTemplate);
}

void Dropdown::DestroyDropdownList(TE::GameObject* list)
{
    TE::Object::Destroy(list);
}

DropdownRow* Dropdown::CreateItem(DropdownRow* rowTemplate)
{
    return TE::Object::Instantiate(rowTemplate);
}

// Binds a row's toggle to its dropdown. The toggle's event passes just a bool, which does not say
// which row it came from.
DropdownRowChoice* DropdownRowChoice::New(Dropdown* dropdown, Toggle* toggle)
{
    auto* choice = static_cast<DropdownRowChoice*>(StaticClass()->NewObject());
    if (choice == nullptr)
        throw std::bad_alloc();
    Collector::Store(&choice->m_Dropdown, dropdown);
    Collector::Store(&choice->m_Toggle, toggle);
    return choice;
}

// The bool is ignored, because OnSelectItem treats a switch in either direction as a choice. Both
// objects are checked, since the event may come after one was destroyed.
void DropdownRowChoice::OnValueChanged(bool)
{
    if (IsAlive(m_Dropdown) && IsAlive(m_Toggle))
        m_Dropdown->OnSelectItem(m_Toggle);
}

DropdownDelayedDestroy* DropdownDelayedDestroy::New(Dropdown* dropdown, float delay)
{
    auto* routine = static_cast<DropdownDelayedDestroy*>(StaticClass()->NewObject());
    if (routine == nullptr)
        throw std::bad_alloc();
    Collector::Store(&routine->m_Dropdown, dropdown);
    routine->m_Delay = delay;
    return routine;
}

// The first call creates the wait and returns true, the second destroys the list and returns
// false, and later calls return false without doing anything.
bool DropdownDelayedDestroy::MoveNext()
{
    if (m_State == kStart)
    {
        Collector::Store(&m_Wait, static_cast<Tarnix::Object*>(TE::WaitForRealSeconds::New(m_Delay)));
        m_State = kWaiting;
        return true;
    }
    if (m_State != kWaiting)
        return false;
    // Marked done before the list is destroyed, so a call made during the destruction would not
    // repeat it.
    m_State = kDone;
    if (IsAlive(m_Dropdown))
        m_Dropdown->DestroyListNow();
    return false;
}

// The routine runs once, and a new one is made for each Hide.
void DropdownDelayedDestroy::Reset()
{
    Tarnix::RaiseNew(Tarnix::NotSupportedException::StaticClass(), kDropdownDestroyReset);
}

// Describes the classes to the runtime under the names that scripts, saved data and delegates use.
// ActionOn looks up "OnValueChanged", "SetAlpha" and "Hide" here, so renaming one of them means
// changing its caller too.
void RegisterDropdown(Tarnix::Image* image)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using RH::Member;
    constexpr uint16_t kVirtual = MethodAttributes::Public | MethodAttributes::Virtual;
    constexpr uint16_t kOwnVirtual = MethodAttributes::Family | MethodAttributes::Virtual;
    constexpr uint16_t kMessage = MethodAttributes::Family | MethodAttributes::Virtual;
    // For the fields of an open list and other runtime state, which are not to be saved with the
    // object.
    constexpr uint16_t kState = FieldAttributes::Private | FieldAttributes::NotSerialized;
    using O = DropdownOption;
    ClassBuilder<O>(image, kNamespace, "DropdownOption", TypeAttributes::Public | TypeAttributes::Serializable)
        .Field("m_Text", &O::m_Text, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_Image", &O::m_Image, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Constructor<static_cast<void (O::*)()>(&O::Ctor)>()
        .Method(".ctor", Member<O, void(String*)>(&O::Ctor), RH::kConstructor)
        .Method(".ctor", Member<O, void(TE::Sprite*)>(&O::Ctor), RH::kConstructor)
        .Method(".ctor", Member<O, void(String*, TE::Sprite*)>(&O::Ctor), RH::kConstructor)
        .Method("get_text", &O::GetText, RH::kAccessor)
        .Method("set_text", &O::SetText, RH::kAccessor)
        .Method("get_image", &O::GetImage, RH::kAccessor)
        .Method("set_image", &O::SetImage, RH::kAccessor);
    using L = DropdownOptionList;
    ClassBuilder<L>(image, kNamespace, "DropdownOptionList", TypeAttributes::Public | TypeAttributes::Serializable)
        .Field("m_Options", &L::m_Options, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Constructor<&L::Ctor>()
        .Method("get_options", &L::GetOptions, RH::kAccessor)
        .Method("set_options", &L::SetOptions, RH::kAccessor);
    DropdownValueEvent::StaticClass();
    using R = DropdownRow;
    ClassBuilder<R>(image, kNamespace, "DropdownRow")
        .Interface<IPointerEnterReceiver>()
        .Interface<ICancelReceiver>()
        .Field("m_Text", &R::m_Text, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_Image", &R::m_Image, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_RectTransform", &R::m_RectTransform, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_Toggle", &R::m_Toggle, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Method("get_text", &R::GetText, RH::kAccessor)
        .Method("set_text", &R::SetText, RH::kAccessor)
        .Method("get_image", &R::GetImage, RH::kAccessor)
        .Method("set_image", &R::SetImage, RH::kAccessor)
        .Method("get_rectTransform", &R::GetRectTransform, RH::kAccessor)
        .Method("set_rectTransform", &R::SetRectTransform, RH::kAccessor)
        .Method("get_toggle", &R::GetToggle, RH::kAccessor)
        .Method("set_toggle", &R::SetToggle, RH::kAccessor)
        .Method("OnPointerEnter", &R::OnPointerEnter, kVirtual)
        .Method("OnCancel", &R::OnCancel, kVirtual);
    using D = Dropdown;
    // The private fields marked with SerializeField are the saved settings, and their names are
    // the keys in saved data. Overloads such as AddOptions share one name and are told apart by
    // the signature given to Member.
    ClassBuilder<D>(image, kNamespace, "Dropdown")
        .Interface<IPointerClickReceiver>()
        .Interface<ISubmitReceiver>()
        .Interface<ICancelReceiver>()
        .Field("m_Template", &D::m_Template, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_CaptionText", &D::m_CaptionText, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_CaptionImage", &D::m_CaptionImage, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_ItemText", &D::m_ItemText, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_ItemImage", &D::m_ItemImage, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_Value", &D::m_Value, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_Options", &D::m_Options, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_OnValueChanged", &D::m_OnValueChanged, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_AlphaFadeSpeed", &D::m_AlphaFadeSpeed, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_ShownList", &D::m_ShownList, kState)
        .Field("m_Blocker", &D::m_Blocker, kState)
        .Field("m_Rows", &D::m_Rows, kState)
        .Field("m_AlphaTweenRunner", &D::m_AlphaTweenRunner, kState)
        .Field("validTemplate", &D::validTemplate, kState)
        .Constructor<&D::Ctor>()
        .Method("get_template", &D::GetTemplate, RH::kAccessor)
        .Method("set_template", &D::SetTemplate, RH::kAccessor)
        .Method("get_captionText", &D::GetCaptionText, RH::kAccessor)
        .Method("set_captionText", &D::SetCaptionText, RH::kAccessor)
        .Method("get_captionImage", &D::GetCaptionImage, RH::kAccessor)
        .Method("set_captionImage", &D::SetCaptionImage, RH::kAccessor)
        .Method("get_itemText", &D::GetItemText, RH::kAccessor)
        .Method("set_itemText", &D::SetItemText, RH::kAccessor)
        .Method("get_itemImage", &D::GetItemImage, RH::kAccessor)
        .Method("set_itemImage", &D::SetItemImage, RH::kAccessor)
        .Method("get_options", &D::GetOptions, RH::kAccessor)
        .Method("set_options", &D::SetOptions, RH::kAccessor)
        .Method("get_onValueChanged", &D::GetOnValueChanged, RH::kAccessor)
        .Method("set_onValueChanged", &D::SetOnValueChanged, RH::kAccessor)
        .Method("get_alphaFadeSpeed", &D::GetAlphaFadeSpeed, RH::kAccessor)
        .Method("set_alphaFadeSpeed", &D::SetAlphaFadeSpeed, RH::kAccessor)
        .Method("get_value", &D::GetValue, RH::kAccessor)
        .Method("set_value", Member<D, void(int32_t)>(&D::SetValue), RH::kAccessor)
        .Method("SetValueSilently", &D::SetValueSilently)
        .Method("AddOptions", Member<D, void(D::Options*)>(&D::AddOptions))
        .Method("AddOptions", Member<D, void(Tarnix::List<String*>*)>(&D::AddOptions))
        .Method("AddOptions", Member<D, void(Tarnix::List<TE::Sprite*>*)>(&D::AddOptions))
        .Method("ClearOptions", &D::ClearOptions)
        .Method("RefreshCaption", &D::RefreshCaption)
        .Method("Show", &D::Show)
        .Method("Hide", &D::Hide)
        .Method("OnSelectItem", &D::OnSelectItem, MethodAttributes::Private)
        .Method("SetAlpha", &D::SetAlpha, MethodAttributes::Private)
        .Method("OnPointerClick", &D::OnPointerClick, kVirtual)
        .Method("OnSubmit", &D::OnSubmit, kVirtual)
        .Method("OnCancel", &D::OnCancel, kVirtual)
        .Method("Awake", &D::Awake, kMessage)
        .Method("Start", &D::Start, kMessage)
        .Method("OnDisable", &D::OnDisable, kMessage)
        .Method("CreateBlocker", &D::CreateBlocker, kOwnVirtual)
        .Method("DestroyBlocker", &D::DestroyBlocker, kOwnVirtual)
        .Method("CreateDropdownList", &D::CreateDropdownList, kOwnVirtual)
        .Method("DestroyDropdownList", &D::DestroyDropdownList, kOwnVirtual)
        .Method("CreateItem", &D::CreateItem, kOwnVirtual)
        .Method("DestroyItem", &D::DestroyItem, kOwnVirtual);
    using C = DropdownRowChoice;
    ClassBuilder<C>(image, kNamespace, "DropdownRowChoice", TypeAttributes::NotPublic | TypeAttributes::Sealed)
        .Field("m_Dropdown", &C::m_Dropdown, FieldAttributes::Private)
        .Field("m_Toggle", &C::m_Toggle, FieldAttributes::Private)
        .Method("OnValueChanged", &C::OnValueChanged);
    using W = DropdownDelayedDestroy;
    // Registered as an enumerator, which is what allows Hide to start it as a coroutine.
    ClassBuilder<W>(image, kNamespace, "DropdownDelayedDestroy", TypeAttributes::NotPublic | TypeAttributes::Sealed)
        .Field("m_Dropdown", &W::m_Dropdown, FieldAttributes::Private)
        .Field("m_Delay", &W::m_Delay, FieldAttributes::Private)
        .Field("m_Wait", &W::m_Wait, FieldAttributes::Private)
        .Field("m_State", &W::m_State, FieldAttributes::Private)
        .Enumerator();
}
} // namespace CanvasUI
