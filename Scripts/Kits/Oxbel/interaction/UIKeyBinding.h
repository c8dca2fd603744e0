#pragma once
// UIKeyBinding ("Oxbel/Interaction/Key Binding"): one key, with an optional modifier, presses and
// clicks its object, or selects it, as a pointer would. Keys are read through the event camera's
// hooks. Silent while an input field has the focus (except for num lock, 300); a key-up is only
// acted on after this binding saw its key-down. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Kits/Oxbel/core/ObjectList.h"

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace Oxbel
{
namespace TE = TrelmEngine;

class UIKeyBinding : public TE::MonoBehaviour
{
    TARNIX_CLASS(UIKeyBinding, TE::MonoBehaviour)
public:
    enum class Modifier : int32_t
    {
        Any = 0,
        Shift = 1,
        Control = 2,
        Alt = 3,
        None = 4,
    };
    enum class Action : int32_t
    {
        PressAndClick = 0,
        Select = 1,
        Both = 2,
    };

    virtual void OnEnable();
    virtual void OnDisable();
    virtual void Start();
    virtual void OnSubmit();
    virtual bool IsModifierActive() { return IsModifierActive(Modifier(modifier)); }
    virtual void Update();
    virtual void OnBindingPress(bool pressed);
    virtual void OnBindingClick();
    Tarnix::String* ToString() override { return GetString(keyCode, Modifier(modifier)); }

    Tarnix::String* GetCaptionText();
    static Tarnix::String* GetString(int32_t keyCode, Modifier modifier);
    static bool IsBound(int32_t keyCode);
    static bool IsModifierActive(Modifier modifier);
    static Modifier GetActiveModifier();
    // "Modifier+Caption" or a caption alone; false for a first part that names no modifier.
    static bool GetKeyCode(Tarnix::String* text, int32_t& keyCode, Modifier& modifier);

    static void Cctor();

    int32_t keyCode;
    int32_t modifier;
    int32_t action;
    bool ignoreNextUp;
    bool isInput;
    bool keyHeld;

    static inline ObjectList* list = nullptr;
};

TARNIX_ENUM(UIKeyBinding::Modifier)
TARNIX_ENUM(UIKeyBinding::Action)

void RegisterUIKeyBinding(Tarnix::Image* game);
} // namespace Oxbel
