#pragma once
// TrelmEngine.GUIContent: what a control shows (text, image, tooltip), read by the native side
// through the field names "m_Text", "m_Image" and "m_Tooltip"; text-only calls share one
// temporary content, valid until the next TempContent. TrelmEngine.GUIClip: the visible
// rectangle of the native clip stack. Main thread.
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/Rect.h"

namespace Tarnix
{
class Image;
class String;
}

namespace TrelmEngine
{
class Texture;

class GUIContent : public Tarnix::Object
{
    TARNIX_CLASS(GUIContent, Tarnix::Object)
public:
    // Empty text and tooltip, no image.
    void Ctor();
    void Ctor(Tarnix::String* text);
    // Null stays null.
    void Ctor(Tarnix::String* text, Texture* image, Tarnix::String* tooltip);
    // A null source raises NullReferenceException.
    void Ctor(GUIContent* source);
    static GUIContent* New();
    static GUIContent* New(Tarnix::String* text, Texture* image, Tarnix::String* tooltip);
    static GUIContent* Copy(GUIContent* source);

    Tarnix::String* GetText() { return m_Text; }
    void SetText(Tarnix::String* text);
    void SetImage(Texture* image);
    Tarnix::String* GetTooltip() { return m_Tooltip; }
    void SetTooltip(Tarnix::String* tooltip);

    // The shared temporary with the text and an empty tooltip.
    static GUIContent* TempContent(Tarnix::String* text);
    static void ClearTempContents();
    // The shared empty content.
    static GUIContent* GetNone();

    Tarnix::String* m_Text;
    Texture* m_Image;
    Tarnix::String* m_Tooltip;

    static inline GUIContent* s_Text = nullptr;
    static inline GUIContent* s_Image = nullptr;
    static inline GUIContent* s_TextImage = nullptr;
    static inline GUIContent* s_None = nullptr;
};

class GUIClip : public Tarnix::Object
{
    TARNIX_CLASS(GUIClip, Tarnix::Object)
public:
    // No GUI-pass check: outside a pass, whatever the current state's clip stack holds.
    static Rect GetVisibleRect();
};

void RegisterGUIContent(Tarnix::Image* module);
} // namespace TrelmEngine
