#pragma once
// TrelmEngine.GUIStyle: a handle on a native style record (its first field), drawn and measured
// natively; its normal state, margin and padding are wrappers made once that keep the style
// alive. TrelmEngine.GUIStyleState: a handle on one state record, owning it only when made by
// script code. Main thread; finalisers only release records.
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/Color.h"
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
class Object;
class RectOffset;
class Texture2D;
class GUIStyle;

class GUIStyleState : public Tarnix::Object
{
    TARNIX_CLASS(GUIStyleState, Tarnix::Object)
public:
    // A record of its own: no background, black text.
    void Ctor();
    static GUIStyleState* FromNative(GUIStyle* style, void* record);
    void Finalize();

    void SetBackground(Texture2D* background);
    void SetTextColor(Color color);

    void* m_Ptr;
    GUIStyle* m_SourceStyle;
};

class GUIStyle : public Tarnix::Object
{
    TARNIX_CLASS(GUIStyle, Tarnix::Object)
public:
    void Ctor();
    // A null source logs an error and copies the error style.
    void Ctor(GUIStyle* other);
    static GUIStyle* New();
    static GUIStyle* Copy(GUIStyle* other);
    void Finalize();

    // A style without its record raises ArgumentNullException "_trelm_self".
    Tarnix::String* GetName();
    void SetName(Tarnix::String* name);
    TrelmEngine::Object* GetFont();
    int32_t GetImagePosition();
    void SetAlignment(int32_t alignment);
    bool GetWordWrap();
    void SetWordWrap(bool wordWrap);
    Vector2 GetContentOffset();
    void SetContentOffset(Vector2 offset);
    float GetFixedWidth();
    float GetFixedHeight();
    bool GetStretchWidth();
    void SetStretchWidth(bool stretch);
    bool GetStretchHeight();
    void SetStretchHeight(bool stretch);
    void SetFontSize(int32_t size);
    void SetInternalClipOffset(Vector2 offset);

    GUIStyleState* GetNormal();
    RectOffset* GetBorder();
    RectOffset* GetMargin();
    RectOffset* GetPadding();
    // The native line height, halves to the even neighbour.
    float GetLineHeight();
    bool GetHeightFollowsWidth();
    static GUIStyle* GetEmptyStyle();
    // The current skin's style of that name; without a current skin, an error and the error style.
    static GUIStyle* FromName(Tarnix::String* name);
    Tarnix::String* ToString() override;

    void Draw(Rect position, GUIContent* content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus);
    void Draw(Rect position, GUIContent* content, int32_t controlID);
    void Draw(Rect position, GUIContent* content, int32_t controlID, bool on);
    void Draw(Rect position, GUIContent* content, int32_t controlID, bool on, bool hover);
    // Only in a repaint: the cursor in the skin's colour during the first half of each flash.
    void DrawCursor(Rect position, GUIContent* content, int32_t controlID, int32_t character);
    void DrawWithTextSelection(Rect position, GUIContent* content, int32_t controlID, int32_t firstSelectedCharacter,
                               int32_t lastSelectedCharacter, bool drawSelectionAsComposition);

    Vector2 CalcSize(GUIContent* content);
    // A constraint of 0 means none.
    Vector2 CalcSizeWithConstraints(GUIContent* content, Vector2 constraints);
    float CalcHeight(GUIContent* content, float width);
    void CalcMinMaxWidth(GUIContent* content, float& minWidth, float& maxWidth);
    Vector2 GetCursorPixelPosition(Rect position, GUIContent* content, int32_t cursorStringIndex);
    int32_t GetCursorStringIndex(Rect position, GUIContent* content, Vector2 cursorPixelPosition);
    Tarnix::String* GetSelectedRenderedText(Rect position, GUIContent* content, int32_t first, int32_t last);
    static void SetMouseTooltip(Tarnix::String* tooltip, Rect screenRect);
    static void SetDefaultFont(TrelmEngine::Object* font);
    static float Internal_GetCursorFlashOffset();

    void* m_Ptr;
    GUIStyleState* m_Normal;
    RectOffset* m_Border;
    RectOffset* m_Margin;
    RectOffset* m_Padding;

    static inline bool s_DrawKeyboardFocus = true;
    static inline GUIStyle* s_EmptyStyle = nullptr;

private:
    // The wrapper kept in slot, made on first request over the style's offset record index.
    RectOffset* SharedOffset(RectOffset** slot, int32_t index);
    void DrawCore(Rect position, GUIContent* content, int32_t controlID, bool isHover, bool isActive, bool on, bool hasKeyboardFocus);
};

void RegisterGUIStyle(Tarnix::Image* module);
} // namespace TrelmEngine
