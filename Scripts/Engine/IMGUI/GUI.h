#pragma once
// TrelmEngine.GUI: the immediate-mode controls drawn from inside a GUI pass (labels, boxes,
// buttons over the generic click logic, textures), the pass's skin, colour, changed flag and
// pointer capture, and windows, whose contents the engine runs through CallWindowDelegate. A
// control is a call made once per event: it takes a control ID, reads the current event and
// captures, reports a click or draws. Main thread; statics unguarded.
#include "Platform/Tarnix/Delegate.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/Internal_DrawTextureArguments.h"
#include "Scripts/Engine/Core/Rect.h"
#include "Scripts/Engine/Core/VectorTypes.h"

namespace Tarnix
{
class Image;
class String;
}

namespace TrelmEngine
{
class GUIContent;
class GUISkin;
class GUIStyle;
class Material;
class Texture;
class TextEditor;

enum class ScaleMode : int32_t
{
    StretchToFill = 0,
    ScaleAndCrop = 1,
    ScaleToFit = 2,
};
TARNIX_ENUM(ScaleMode)

class GUI : public Tarnix::Object
{
    TARNIX_CLASS(GUI, Tarnix::Object)
public:
    // The window callback's type ("TrelmEngine.GUI/WindowFunction"): one int32, the window ID.
    class WindowFunction : public Tarnix::MulticastDelegate
    {
        TARNIX_CLASS(WindowFunction, Tarnix::MulticastDelegate)
    };

    // --- state ---
    static Color GetColor();
    static void SetColor(Color color);
    static void SetChanged(bool changed);
    static Material* GetBlendMaterial();
    static Material* GetBlitMaterial();
    static Material* GetRoundedRectMaterial();
    static void GrabMouseControl(int32_t id);
    static bool HasMouseControl(int32_t id);
    static void ReleaseMouseControl();
    // Inside a GUI pass only (ArgumentException otherwise).
    static GUISkin* GetSkin();
    static void SetSkin(GUISkin* skin);
    // A null or destroyed skin selects the default skin; the skin is made current.
    static void ApplySkin(GUISkin* skin);
    // The active skin, or the default one when no pass has set a skin yet.
    static GUISkin* CurrentSkinOrDefault();

    // --- controls ---
    static void DrawLabel(Rect position, Tarnix::String* text);
    static void DrawLabel(Rect position, GUIContent* content, GUIStyle* style);
    static void PaintLabel(Rect position, GUIContent* content, GUIStyle* style);
    static void DrawBox(Rect position, Tarnix::String* text);
    static void DrawBox(Rect position, Tarnix::String* text, GUIStyle* style);
    static void DrawBox(Rect position, GUIContent* content, GUIStyle* style);
    static bool DrawButton(Rect position, Tarnix::String* text);
    static bool DrawButton(Rect position, GUIContent* content);
    static bool DrawButton(Rect position, Tarnix::String* text, GUIStyle* style);
    static bool DrawButton(Rect position, GUIContent* content, GUIStyle* style);
    static bool ButtonWithID(Rect position, int32_t id, GUIContent* content, GUIStyle* style);
    static bool ButtonControl(Rect position, int32_t id, GUIContent* content, GUIStyle* style);
    // A press inside captures; the release of the capture completes (changed) when inside; a
    // space key completes with keyboard focus. Answers `on`, flipped by a completed click.
    static bool ClickControl(Rect position, int32_t id, bool on, bool hover, GUIContent* content, GUIStyle* style);

    static void DrawTextureRect(Rect position, Texture* texture, ScaleMode scaleMode);
    static void DrawTextureRect(Rect position, Texture* texture, ScaleMode scaleMode, bool alphaBlend);
    static void DrawTextureRect(Rect position, Texture* texture, ScaleMode scaleMode, bool alphaBlend, float imageAspect);
    static void DrawTextureRect(Rect position, Texture* texture, ScaleMode scaleMode, bool alphaBlend, float imageAspect, Color color,
                                float borderWidth, float cornerRadius);
    static void DrawTextureRect(Rect position, Texture* texture, ScaleMode scaleMode, bool alphaBlend, float imageAspect, Color color,
                                Vector4 borderWidths, float cornerRadius);
    static void DrawTextureRect(Rect position, Texture* texture, ScaleMode scaleMode, bool alphaBlend, float imageAspect, Color color,
                                Vector4 borderWidths, Vector4 cornerRadiuses);
    // False for an unknown mode, which leaves both rectangles alone.
    static bool FitTextureRects(Rect position, ScaleMode scaleMode, float imageAspect, Rect& screenRect, Rect& sourceRect);

    // --- text fields ---
    // A single-line field in the skin's text-field style; answers the (possibly edited) text.
    static Tarnix::String* EditTextField(Rect position, Tarnix::String* text);
    // Edits content's text through the field's editor state object; maxLength < 0 is no limit.
    static void TextFieldControl(Rect position, int32_t id, GUIContent* content, bool multiline, int32_t maxLength, GUIStyle* style);
    // The on-screen keyboard path: a press opens the keyboard, each repaint mirrors its text.
    static void HandleTextFieldTouch(Rect position, int32_t id, GUIContent* content, bool multiline, int32_t maxLength, GUIStyle* style,
                                     TextEditor* editor);
    // The desktop path: pointer selection, key bindings and typed characters.
    static void HandleTextFieldDesktop(Rect position, int32_t id, GUIContent* content, bool multiline, int32_t maxLength, GUIStyle* style,
                                       TextEditor* editor);

    // --- windows ---
    static Rect ShowWindow(int32_t id, Rect clientRect, WindowFunction* function, Tarnix::String* title);
    static Rect WindowControl(int32_t id, Rect clientRect, WindowFunction* function, GUIContent* title, GUIStyle* style, GUISkin* skin,
                              bool forceRectOnLayout);
    static Rect ShowModalWindow(int32_t id, Rect clientRect, WindowFunction* function, Tarnix::String* title);
    static Rect ShowModalWindow(int32_t id, Rect clientRect, WindowFunction* function, Tarnix::String* title, GUIStyle* style);
    static Rect ModalWindowControl(int32_t id, Rect clientRect, WindowFunction* function, GUIContent* content, GUIStyle* style, GUISkin* skin);
    static Rect Internal_DoWindow(int32_t id, int32_t instanceID, Rect clientRect, WindowFunction* function, GUIContent* title, GUIStyle* style,
                                  Tarnix::Object* skin, bool forceRectOnLayout);
    static Rect Internal_DoModalWindow(int32_t id, int32_t instanceID, Rect clientRect, WindowFunction* function, GUIContent* content,
                                       GUIStyle* style, Tarnix::Object* skin);
    // Called by the engine's window pass: the window's own layout record and skin around its
    // callback.
    static void CallWindowDelegate(WindowFunction* function, int32_t id, int32_t instanceID, GUISkin* skin, int32_t forceRect, float width,
                                   float height, GUIStyle* style);

    static inline int32_t s_HotTextField = -1;
    static inline GUISkin* s_Skin = nullptr;
};

void RegisterGUI(Tarnix::Image* module);
} // namespace TrelmEngine
