#pragma once
// pnroUITextInput: a one-line text field over a focus item, a value label and a hint label (text
// meshes), idle and focused looks and a caret. A tap on the item focuses it, a press elsewhere
// ends the focus. On phones the platform's on-screen keyboard edits the value (watched once a
// frame); elsewhere the characters typed this frame are applied in order, each delete removing
// one. The value keeps at most maxChars characters (a surrogate pair is one), may show as mask
// characters, and the label shows the tail that fits fieldWidth. Each edit fires TextChanged and
// the named message; a masked field runs them under a log scope that keeps its value out of the
// log. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIEvents.h"

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace TrelmEngine
{
class TouchScreenKeyboard;
}

namespace Pennaro
{
namespace TE = TrelmEngine;
class pnroTextMesh;
class pnroUIItem;
class pnroUILayout;

// (pnroUITextInput field) -> nothing.
class pnroUITextInputSignal : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(pnroUITextInputSignal, Tarnix::MulticastDelegate)
};

// The characters KeyStep treats apart.
inline constexpr char16_t kDeleteChar = u'\b';
inline constexpr char16_t kLineFeedChar = u'\n';
inline constexpr char16_t kReturnChar = u'\r';
inline constexpr char16_t kTabChar = u'\t';
inline constexpr char16_t kEscapeChar = u'\x1b';
inline constexpr char16_t kDefaultMaskChar = u'*';

class pnroUITextInput : public TE::MonoBehaviour
{
    TARNIX_CLASS(pnroUITextInput, TE::MonoBehaviour)
public:
    // The engine's platform identifiers of the phone players and the two desktop editors.
    static constexpr int32_t kIPhonePlayer = 8;
    static constexpr int32_t kAndroidPlayer = 11;
    static constexpr int32_t kEditorPlatforms[2] = {0, 7};
    // A platform identifier the tests set in place of the engine's; -1 asks the engine.
    static inline int32_t platformForTests = -1;
    static int32_t Platform();

    void Ctor();

    pnroUILayout* get_InputLayout() { return inputLayout; }
    void set_InputLayout(pnroUILayout* layout);
    TE::GameObject* get_MessageTarget();
    void set_MessageTarget(TE::GameObject* target);
    bool get_IsFocused() { return focused; }
    Tarnix::String* get_Text() { return text; }
    // Cut to maxChars; shown at once; fires nothing.
    void set_Text(Tarnix::String* value);
    void SetFocus(bool on);

    void Awake();
    void Start();
    void OnEnable();
    void OnDisable();

    void OnFocusItemTapped();
    void OnAnyTouchBegan();
    void KeyStep();
    void OnInputReshaped(TE::Vector3 deltaMin, TE::Vector3 deltaMax);
    // One step of the keyboard watch: false once it has ended.
    bool WatchKeyboard();

    PNRO_UI_EVENT(TextChanged, pnroUITextInputSignal, TextChanged)

    pnroUIItem* focusItem;
    pnroTextMesh* valueLabel;
    pnroTextMesh* hintLabel;
    TE::GameObject* idleVisual;
    TE::GameObject* focusVisual;
    TE::GameObject* caret;
    float fieldWidth;
    int32_t maxChars;
    Tarnix::String* hintText;
    bool masked;
    Tarnix::String* maskGlyph;
    pnroUILayout* inputLayout;
    bool focused;
    bool started;
    bool pressHooked;
    TE::TouchScreenKeyboard* keyboard;
    bool nativeKeyboard;
    bool keysHooked;
    bool hintShown;
    pnroUITextInputSignal* TextChanged;
    Tarnix::String* changedMessage;
    Tarnix::String* text;

private:
    // Each answers false when a call out destroyed the field.
    bool GainFocus();
    bool LoseFocus();
    bool FireTextChanged();
    bool ShowValue(Tarnix::String* shown);
    bool RefreshStateVisuals();
    bool ShowHint();
    bool HideHint();
    void RefreshCaret();
    // The keyboard's text cut as the value would be; the value itself without a keyboard.
    Tarnix::String* KeyboardValue();
    // Takes and reports the keyboard's text when it differs from the value.
    bool TakeKeyboardText();
    void SetKeysHooked(bool hooked);
    void SubscribeLayout(pnroUILayout* layout, bool add);
    void SubscribePresses(bool add);
};

// The keyboard watch coroutine: one step a frame until the keyboard it watches is done; it ends
// quietly once the field holds another keyboard or none (a later focus watches its own).
class pnroTextInputKeyboardWatch : public Tarnix::Object
{
    TARNIX_CLASS(pnroTextInputKeyboardWatch, Tarnix::Object)
public:
    bool MoveNext();
    Tarnix::Object* GetCurrent() { return nullptr; }
    void Reset() {}

    pnroUITextInput* field;
    TE::TouchScreenKeyboard* watched;
};

void RegisterUITextInput(Tarnix::Image* game);
} // namespace Pennaro
