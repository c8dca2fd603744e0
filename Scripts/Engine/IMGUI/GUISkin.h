#pragma once
// TrelmEngine.GUISkin: a script data asset bundling twenty built-in styles, custom styles, a
// font and the text-editing settings (TrelmEngine.GUISettings), resolving styles by name through
// a cache whose keys ignore case (rebuilt by every setter and on enable). Main thread.
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/IMGUI/IMGUINames.h"

namespace Tarnix
{
class Image;
class MulticastDelegate;
class String;
template<class T>
class ArrayOf;
template<class K, class V>
class Dictionary;
}

namespace TrelmEngine
{
class GUIStyle;

class GUISettings : public Tarnix::Object
{
    TARNIX_CLASS(GUISettings, Tarnix::Object)
public:
    void Ctor();
    static GUISettings* New();

    bool GetDoubleClickSelectsWord() { return m_DoubleClickSelectsWord; }
    bool GetTripleClickSelectsLine() { return m_TripleClickSelectsLine; }
    Color GetCursorColor() { return m_CursorColor; }
    // The platform's period (seconds) while the setting is negative.
    float GetCursorFlashSpeed();
    Color GetSelectionColor() { return m_SelectionColor; }

    bool m_DoubleClickSelectsWord;
    bool m_TripleClickSelectsLine;
    Color m_CursorColor;
    float m_CursorFlashSpeed;
    Color m_SelectionColor;
};

class GUISkin : public ScriptableObject
{
    TARNIX_CLASS(GUISkin, ScriptableObject)
public:
    // The field defaults (also for skins the engine makes or loads).
    void Ctor();
    // A new skin asset through the engine; null when the engine cannot make one.
    static GUISkin* New();
    void OnEnable();

    TrelmEngine::Object* GetFont() { return m_Font; }
    void SetFont(TrelmEngine::Object* font);
    // Slot 1-20 (IMGUINames::kBuiltInStyleNames).
    GUIStyle* GetBuiltInStyle(int slot) { return this->*kSlots[slot - 1]; }
    void SetBuiltInStyle(int slot, GUIStyle* style);
    GUIStyle* GetBox() { return GetBuiltInStyle(1); }
    GUIStyle* GetButton() { return GetBuiltInStyle(2); }
    GUIStyle* GetLabel() { return GetBuiltInStyle(4); }
    GUIStyle* GetTextField() { return GetBuiltInStyle(5); }
    GUIStyle* GetWindow() { return GetBuiltInStyle(7); }
    Tarnix::ArrayOf<GUIStyle*>* GetCustomStyles() { return m_CustomStyles; }
    void SetCustomStyles(Tarnix::ArrayOf<GUIStyle*>* styles);
    GUISettings* GetSettings() { return m_Settings; }

    // Rebuilds the style cache (an information message first when customStyles is null).
    void Apply();
    void BuildStyleCache();
    // Case ignored; null when no style has the name.
    GUIStyle* FindStyle(Tarnix::String* name);
    // The style, or a warning naming the skin and the event and the error style.
    GUIStyle* GetStyle(Tarnix::String* name);
    // Makes this the current skin and its font the styles' default font.
    void MakeCurrent();

    static GUISkin* GetCurrent() { return s_Current; }
    static GUIStyle* GetErrorStyle();
    static void ClearStatics();

    TrelmEngine::Object* m_Font;
    GUIStyle* m_Box;
    GUIStyle* m_Button;
    GUIStyle* m_Toggle;
    GUIStyle* m_Label;
    GUIStyle* m_TextField;
    GUIStyle* m_TextArea;
    GUIStyle* m_Window;
    GUIStyle* m_SliderH;
    GUIStyle* m_SliderThumbH;
    GUIStyle* m_SliderV;
    GUIStyle* m_SliderThumbV;
    GUIStyle* m_ScrollbarH;
    GUIStyle* m_ScrollbarThumbH;
    GUIStyle* m_ScrollbarLeft;
    GUIStyle* m_ScrollbarRight;
    GUIStyle* m_ScrollbarV;
    GUIStyle* m_ScrollbarThumbV;
    GUIStyle* m_ScrollbarUp;
    GUIStyle* m_ScrollbarDown;
    GUIStyle* m_ScrollView;
    Tarnix::ArrayOf<GUIStyle*>* m_CustomStyles;
    GUISettings* m_Settings;
    Tarnix::Dictionary<Tarnix::String*, GUIStyle*>* m_StyleCache;

    // The built-in slots by slot number - 1.
    static GUIStyle* GUISkin::* const kSlots[IMGUINames::kBuiltInStyleCount];

    static inline GUISkin* s_Current = nullptr;
    static inline GUIStyle* s_ErrorStyle = nullptr;
    static inline Tarnix::MulticastDelegate* s_SkinChanged = nullptr;
};

void RegisterGUISkin(Tarnix::Image* module);
} // namespace TrelmEngine
