#pragma once
// UIPopupList: the drop-down choice. Opened, it builds a temporary list object beside itself (a
// background, a highlight and a label per item, each label with an event listener), placed
// above or below and kept inside the outermost panel on whole units; an item chosen by pointer
// or keys becomes the value, onChange runs, and the list fades out and is destroyed. One list is
// open at a time (the class's current and its list object). The two coroutines are started and
// stopped by name: "WatchSelection" closes the list once the selection leaves it,
// "FollowHighlight" keeps the highlight's tween aimed at the highlighted label. A bitmap font
// whose default size is below 1 lays out at the text size (a warning names it). Main thread.
//
// Map: values, items, notification and events (UIPopupList.cpp); opening, animations and closing
// (UIPopupListOpen.cpp).
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Input.h"
#include "Scripts/Kits/Oxbel/core/EventDelegate.h"
#include "Scripts/Kits/Oxbel/interaction/UIButtonColor.h"

namespace Tarnix
{
class Image;
class String;
struct IEnumerator;
} // namespace Tarnix

namespace TrelmEngine
{
class Sprite;
}

namespace Oxbel
{
namespace TE = TrelmEngine;
class FontRef;
class UILabel;
class UIPanel;
class UIWidget;

// The legacy notification: (selected item).
class UIPopupListLegacyCallback : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(UIPopupListLegacyCallback, Tarnix::MulticastDelegate)
public:
    void Invoke(Tarnix::String* item);
};

// An item's action: void ().
class UIPopupListAction : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(UIPopupListAction, Tarnix::MulticastDelegate)
public:
    void Invoke();
};

class UIPopupList : public UIWidgetContainer
{
    TARNIX_CLASS(UIPopupList, UIWidgetContainer)
public:
    enum class Placement : int32_t
    {
        Auto = 0,
        Above = 1,
        Below = 2,
    };
    enum class OpenTrigger : int32_t
    {
        ClickOrTap = 0,
        RightClick = 1,
        DoubleClick = 2,
        Manual = 3,
    };
    using StringList = Tarnix::List<Tarnix::String*>;
    using ObjectList = Tarnix::List<Tarnix::Object*>;
    using ActionList = Tarnix::List<UIPopupListAction*>;
    using LabelList = Tarnix::List<UILabel*>;

    void Ctor();

    // ---- Values and items (UIPopupList.cpp) ----
    static bool GetAnyOpen();
    static TE::GameObject* GetOpenedFrom();
    virtual Tarnix::String* GetValue() { return selectedItem; }
    virtual void SetValue(Tarnix::String* value) { SetValue(value, true); }
    void SetValue(Tarnix::String* value, bool notify);
    Tarnix::Object* GetSelectedData();
    UIPopupListAction* GetSelectedAction();
    bool GetColliderEnabled();
    void SetColliderEnabled(bool value);
    bool GetHasFont();
    TE::Object* GetAnyFont();
    void SetAnyFont(TE::Object* value);
    FontRef GetBitmapFont();
    void SetBitmapFont(TE::Object* value);
    int32_t GetEffectiveTextSize();
    float GetEffectiveTextScale();
    float GetScreenFitScale();
    void Clear();
    void AppendItem(Tarnix::String* text) { AppendItem(text, text, nullptr); }
    void AppendItem(Tarnix::String* text, UIPopupListAction* action) { AppendItem(text, text, action); }
    void AppendItem(Tarnix::String* text, Tarnix::Object* data, UIPopupListAction* action);
    void DeleteItem(Tarnix::String* text);
    void DeleteItemByData(Tarnix::Object* data);
    void NotifyChange();
    static void CloseCurrent();

    // ---- Events (UIPopupList.cpp) ----
    void Awake();
    void Start();
    void OnDisable();
    void OnClick();
    void OnDoubleClick();
    void OnNavigate(TE::KeyCode key);
    void OnKey(TE::KeyCode key);
    void OnLanguageChanged();
    virtual void MoveHighlight(UILabel* label, bool instant);
    virtual TE::Vector3 HighlightTarget();
    virtual void ItemHovered(TE::GameObject* go, bool isOver);
    virtual void ItemPressed(TE::GameObject* go, bool isPressed);
    virtual void ItemChosen(TE::GameObject* go);
    virtual void OnSelect(bool isSelected);

    // ---- Opening and closing (UIPopupListOpen.cpp) ----
    virtual void CloseList();
    virtual void FadeIn(UIWidget* widget);
    virtual void SlideIn(UIWidget* widget, bool placeAbove, float bottom);
    virtual void GrowIn(UIWidget* widget, bool placeAbove, float bottom);
    void FadeAndSlideIn(UIWidget* widget, bool placeAbove, float bottom);
    virtual void OpenList();
    Tarnix::IEnumerator* WatchSelection();
    Tarnix::IEnumerator* FollowHighlight();

    static void Cctor();

    TE::Object* spriteAtlas;
    TE::Object* glyphFont;
    TE::Object* dynamicFont;
    int32_t textSize;
    int32_t textStyle;
    Tarnix::String* backgroundSpriteName;
    Tarnix::String* highlightSpriteName;
    TE::Sprite* backgroundImage;
    TE::Sprite* highlightImage;
    int32_t placement;
    int32_t selectTrigger;
    int32_t textAlignment;
    StringList* items;
    ObjectList* itemData;
    ActionList* itemActions;
    TE::Vector2 itemPadding;
    TE::Color textColor;
    TE::Color backgroundColor;
    TE::Color highlightColor;
    bool animated;
    bool localizeItems;
    int32_t textModifier;
    bool ownPanel;
    int32_t overlap;
    int32_t openTrigger;
    EventDelegate::EntryList* onChange;
    bool persistentSelection;
    TE::GameObject* legacyReceiver;
    Tarnix::String* legacyFunctionName;
    float legacyTextScale;
    UILabel* legacyTextLabel;
    UIPopupListLegacyCallback* legacyOnSelect;
    // Run time.
    Tarnix::String* selectedItem;
    UIPanel* panel;
    UIWidget* background;
    UIWidget* highlight;
    UILabel* highlightedLabel;
    LabelList* labelList;
    float backgroundBorder;
    TE::GameObject* selection;
    int32_t openFrame;
    TE::Vector3 startPosition;
    bool executing;
    bool started;
    bool highlightTweening;
    bool warnedFontSize;

    static inline UIPopupList* current = nullptr;
    static inline TE::GameObject* openList = nullptr;
    static inline TE::GameObject* openedFromObject = nullptr;
    static inline float fadeOutEnd = 0.0f;

    static inline constexpr const char* kListName = "Drop-down List";
    static inline constexpr const char* kWatchSelection = "WatchSelection";
    static inline constexpr const char* kFollowHighlight = "FollowHighlight";

private:
    // The bitmap font's default size, held to the text size below 1 (warned once).
    int32_t BitmapDefaultSize(const FontRef& font);
    UILabel* LabelOf(TE::GameObject* go);
    int32_t IndexOfItem(Tarnix::String* text);
};

TARNIX_ENUM(UIPopupList::Placement)
TARNIX_ENUM(UIPopupList::OpenTrigger)

// Back to the start of the shared state (tests).
void ResetUIPopupListState();
void RegisterUIPopupList(Tarnix::Image* game);
} // namespace Oxbel
