#pragma once
// Dropdown: a selectable showing the chosen option in a caption; a click or a submit builds a
// list from its template, one toggle row per option, on a sorting canvas above everything with
// an invisible full-screen blocker behind it that closes the list when clicked. The list fades
// in and out through its canvas group; choosing a row sets the value, notifies and closes it.
// DropdownRow sits on each shown row. Main thread.
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/Events/TypedEvents.h"
#include "Scripts/Engine/UI/Selectable.h"
#include "Scripts/Engine/UI/TweenDriver.h"
#include "Scripts/Engine/UI/TweenedFloat.h"

namespace TrelmEngine
{
class Canvas;
class Sprite;
} // namespace TrelmEngine

namespace CanvasUI
{
class Dropdown;
class Text;
class Toggle;

class DropdownOption : public Tarnix::Object
{
    TARNIX_CLASS(DropdownOption, Tarnix::Object)
public:
    void Ctor() {}
    void Ctor(Tarnix::String* text) { Ctor(text, nullptr); }
    void Ctor(TrelmEngine::Sprite* image) { Ctor(nullptr, image); }
    void Ctor(Tarnix::String* text, TrelmEngine::Sprite* image);
    static DropdownOption* New(Tarnix::String* text, TrelmEngine::Sprite* image);

    Tarnix::String* GetText() { return m_Text; }
    void SetText(Tarnix::String* value);
    TrelmEngine::Sprite* GetImage() { return m_Image; }
    void SetImage(TrelmEngine::Sprite* value);

    Tarnix::String* m_Text;
    TrelmEngine::Sprite* m_Image;
};

class DropdownOptionList : public Tarnix::Object
{
    TARNIX_CLASS(DropdownOptionList, Tarnix::Object)
public:
    using Options = Tarnix::List<DropdownOption*>;
    void Ctor();
    Options* GetOptions() { return m_Options; }
    void SetOptions(Options* value);

    Options* m_Options;
};

// The value event: the chosen index.
using DropdownValueEvent = TrelmEngine::Events::TrelmEvent<int32_t>;

class DropdownRow : public CanvasBehaviour
{
    TARNIX_CLASS(DropdownRow, CanvasBehaviour)
public:
    Text* GetText() { return m_Text; }
    void SetText(Text* value);
    Image* GetImage() { return m_Image; }
    void SetImage(Image* value);
    TrelmEngine::RectTransform* GetRectTransform() { return m_RectTransform; }
    void SetRectTransform(TrelmEngine::RectTransform* value);
    Toggle* GetToggle() { return m_Toggle; }
    void SetToggle(Toggle* value);

    // The pointer entering selects the row; a cancel closes the dropdown above it.
    virtual void OnPointerEnter(UIPointerEventData* eventData);
    virtual void OnCancel(UIEventData* eventData);

    Text* m_Text;
    Image* m_Image;
    TrelmEngine::RectTransform* m_RectTransform;
    Toggle* m_Toggle;
};

class Dropdown : public Selectable
{
    TARNIX_CLASS(Dropdown, Selectable)
public:
    using Options = DropdownOptionList::Options;
    using Rows = Tarnix::List<DropdownRow*>;
    using AlphaTweenRunner = TweenDriver<TweenedFloat>;

    void Ctor();

    // The element setters refresh the caption.
    TrelmEngine::RectTransform* GetTemplate() { return m_Template; }
    void SetTemplate(TrelmEngine::RectTransform* value);
    Text* GetCaptionText() { return m_CaptionText; }
    void SetCaptionText(Text* value);
    Image* GetCaptionImage() { return m_CaptionImage; }
    void SetCaptionImage(Image* value);
    Text* GetItemText() { return m_ItemText; }
    void SetItemText(Text* value);
    Image* GetItemImage() { return m_ItemImage; }
    void SetItemImage(Image* value);
    Options* GetOptions() { return m_Options->GetOptions(); }
    void SetOptions(Options* value);
    DropdownValueEvent* GetOnValueChanged() { return m_OnValueChanged; }
    void SetOnValueChanged(DropdownValueEvent* value);
    float GetAlphaFadeSpeed() { return m_AlphaFadeSpeed; }
    void SetAlphaFadeSpeed(float value) { m_AlphaFadeSpeed = value; }
    int32_t GetValue() { return m_Value; }
    void SetValue(int32_t value) { SetValue(value, true); }
    void SetValueSilently(int32_t value) { SetValue(value, false); }
    // While playing, an unchanged value or an empty list does nothing; else the value is clamped
    // to the options, shown and, with notify, raised.
    void SetValue(int32_t value, bool notify);

    void AddOptions(Options* options);
    void AddOptions(Tarnix::List<Tarnix::String*>* texts);
    void AddOptions(Tarnix::List<TrelmEngine::Sprite*>* images);
    void ClearOptions();
    void RefreshCaption();

    // Builds and fades in the list, unless one is shown (also while it fades out).
    void Show();
    // Fades the list out and destroys it after the fade on real time; the blocker goes at once.
    void Hide();
    // A row's toggle changed: its index becomes the value, then the list closes.
    void OnSelectItem(Toggle* toggle);

    void OnPointerClick(UIPointerEventData*) { Show(); }
    void OnSubmit(UIEventData*) { Show(); }
    void OnCancel(UIEventData*) { Hide(); }

    void Awake() override;
    void Start() override;
    void OnDisable() override;

    virtual TrelmEngine::GameObject* CreateBlocker(TrelmEngine::Canvas* rootCanvas);
    virtual void DestroyBlocker(TrelmEngine::GameObject* blocker);
    virtual TrelmEngine::GameObject* CreateDropdownList(TrelmEngine::GameObject* listTemplate);
    virtual void DestroyDropdownList(TrelmEngine::GameObject* list);
    virtual DropdownRow* CreateItem(DropdownRow* rowTemplate);
    virtual void DestroyItem(DropdownRow*) {}

    // The shown list's alpha, while there is one.
    void SetAlpha(float alpha);
    void DestroyListNow();

    TrelmEngine::RectTransform* m_Template;
    Text* m_CaptionText;
    Image* m_CaptionImage;
    Text* m_ItemText;
    Image* m_ItemImage;
    int32_t m_Value;
    DropdownOptionList* m_Options;
    DropdownValueEvent* m_OnValueChanged;
    float m_AlphaFadeSpeed;
    TrelmEngine::GameObject* m_ShownList;
    TrelmEngine::GameObject* m_Blocker;
    Rows* m_Rows;
    AlphaTweenRunner* m_AlphaTweenRunner;
    bool validTemplate;

    static inline DropdownOption* s_NoOptionData = nullptr;

private:
    void SetupTemplate();
    // The raycasters of the canvas nearest above the template, copied by type, else a graphic
    // raycaster.
    void CopyRaycasters(TrelmEngine::GameObject* to);
    DropdownRow* AddItem(DropdownOption* option, DropdownRow* rowTemplate);
    void Fade(float duration, float alpha);
    void Fade(float duration, float start, float end);
};

// A shown row's toggle listener: the row's choice handed to its dropdown.
class DropdownRowChoice final : public Tarnix::Object
{
    TARNIX_CLASS(DropdownRowChoice, Tarnix::Object)
public:
    static DropdownRowChoice* New(Dropdown* dropdown, Toggle* toggle);
    void OnValueChanged(bool);

    Dropdown* m_Dropdown;
    Toggle* m_Toggle;
};

// Hide's wait: the fade's time on the real clock, then the list destroyed.
class DropdownDelayedDestroy final : public Tarnix::Object
{
    TARNIX_CLASS(DropdownDelayedDestroy, Tarnix::Object)
public:
    static DropdownDelayedDestroy* New(Dropdown* dropdown, float delay);
    Tarnix::IEnumerator* AsEnumerator() { return reinterpret_cast<Tarnix::IEnumerator*>(this); }

    bool MoveNext();
    Tarnix::Object* GetCurrent() { return m_Wait; }
    [[noreturn]] void Reset();
    void Dispose() { m_State = kDone; }

    Dropdown* m_Dropdown;
    float m_Delay;
    Tarnix::Object* m_Wait;
    int32_t m_State;

private:
    static constexpr int32_t kStart = 0;
    static constexpr int32_t kWaiting = 1;
    static constexpr int32_t kDone = 2;
};

void RegisterDropdown(Tarnix::Image* image);
} // namespace CanvasUI
