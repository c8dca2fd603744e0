#pragma once
// TrelmEngine.TextEditor: the editing model behind a text field (a text with a cursor and a
// selection anchor, both UTF-16 indices never inside a surrogate pair), its moves by code point,
// word, line, visual line and paragraph, deletion, the pasteboard, mouse selection with word or
// line snapping, the key bindings, scrolling that keeps the cursor in view and drawing with the
// selection and the input method's composition. Pixel mapping goes through the style's natives.
// Main thread; the binding table is an unguarded static.
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/Rect.h"
#include "Scripts/Engine/Core/VectorTypes.h"

namespace Tarnix
{
class Image;
class String;
template<class K, class V>
class Dictionary;
}

namespace TrelmEngine
{
class Event;
class GUIContent;
class GUIStyle;
class TouchScreenKeyboard;

// The action codes of the key bindings and PerformAction; the gaps have no action.
enum TextEditAction : int32_t
{
    kCursorLeft = 0,
    kCursorRight = 1,
    kCursorUp = 2,
    kCursorDown = 3,
    kCursorLineStart = 4,
    kCursorLineEnd = 5,
    kCursorTextStart = 6,
    kCursorTextEnd = 7,
    kCursorVisualLineStart = 10,
    kCursorVisualLineEnd = 11,
    kCursorWordLeft = 12,
    kCursorWordRight = 13,
    kCursorParagraphNext = 14,
    kCursorParagraphPrevious = 15,
    kCursorNextWordStart = 16,
    kCursorPreviousWordEnd = 17,
    kExtendLeft = 18,
    kExtendRight = 19,
    kExtendUp = 20,
    kExtendDown = 21,
    kExtendTextStart = 22,
    kExtendTextEnd = 23,
    kGrowToVisualLineStart = 26,
    kGrowToVisualLineEnd = 27,
    kExtendVisualLineStart = 28,
    kExtendVisualLineEnd = 29,
    kExtendWordLeft = 30,
    kExtendWordRight = 31,
    kExtendPreviousWordEnd = 32,
    kExtendNextWordStart = 33,
    kExtendParagraphPrevious = 34,
    kExtendParagraphNext = 35,
    kDeleteForward = 36,
    kDeleteBackward = 37,
    kDeleteWordBackward = 38,
    kDeleteWordForward = 39,
    kDeleteToLineStart = 40,
    kCut = 41,
    kCopy = 42,
    kPaste = 43,
    kSelectEverything = 44,
    kSelectNothing = 45,
};

// ClassifyChar's answers.
enum TextCharClass : int32_t
{
    kCharLetterLike = 0,
    kCharSymbol = 1,
    kCharWhiteSpace = 3,
};

class TextEditor : public Tarnix::Object
{
    TARNIX_CLASS(TextEditor, Tarnix::Object)
public:
    void Ctor();
    static TextEditor* New();

    // --- the text and the two indices ---
    Tarnix::String* GetText();
    // Null is stored as ""; both indices are clamped and fixed without reveal or notification.
    void SetText(Tarnix::String* value);
    int32_t GetCursorIndex() { return m_CursorIndex; }
    void SetCursorIndex(int32_t value);
    int32_t GetSelectIndex() { return m_SelectIndex; }
    void SetSelectIndex(int32_t value);
    Rect GetPosition() { return m_Position; }
    // An identical rectangle changes nothing; another one refreshes the scroll offset.
    void SetPosition(Rect value);
    bool GetHasSelection() { return m_CursorIndex != m_SelectIndex; }
    void SetDragSnap(uint8_t value) { m_DragSnap = value; }
    void SetDragWholeUnits(bool value);

    // --- the virtual slots ---
    virtual Rect GetLocalPosition() { return m_Position; }
    virtual void OnDetectFocusChange();
    virtual void OnCursorIndexChange() {}
    virtual void OnSelectIndexChange() {}

    // --- focus ---
    void OnFocus();
    void OnLostFocus();
    void DetectFocusChange() { OnDetectFocusChange(); }

    // --- editing: each answers whether the text changed ---
    bool DeleteSelection();
    void ReplaceSelection(Tarnix::String* replacement);
    void Insert(char16_t character);
    bool DeleteForward();
    bool DeleteBackward();
    bool DeleteWordBackward();
    bool DeleteWordForward();
    bool DeleteToLineStart();
    bool Cut();
    void Copy();
    bool Paste();
    void SaveBackup();

    // --- indices, words and lines ---
    // 3 white space, 0 letter, digit or apostrophe, 1 anything else; an index outside the text
    // raises ArgumentOutOfRangeException.
    int32_t ClassifyChar(int32_t index);
    int32_t ClampTextIndex(int32_t index);
    bool IsValidCodePointIndex(int32_t index);
    int32_t EnsureValidCodePointIndex(int32_t index);
    int32_t NextCodePointIndex(int32_t index);
    int32_t PreviousCodePointIndex(int32_t index);
    int32_t IndexOfEndOfLine(int32_t index);
    int32_t FindNextWordStart(int32_t p);
    int32_t FindPreviousWordEnd(int32_t p);
    int32_t FindNextSeparator(int32_t p);
    int32_t FindPreviousSeparator(int32_t p);
    // Direction 0 forward, 1 backward.
    int32_t FindEndOfClassification(int32_t p, int32_t direction);
    int32_t GetVisualLineStart(int32_t index);
    int32_t GetVisualLineEnd(int32_t index);

    // --- the moves and selections of the action table ---
    void CursorLeft();
    void CursorRight();
    void CursorUp();
    void CursorDown();
    void CursorLineStart();
    void CursorLineEnd();
    void CursorTextStart();
    void CursorTextEnd();
    void CursorVisualLineStart();
    void CursorVisualLineEnd();
    void CursorWordLeft();
    void CursorWordRight();
    void CursorParagraphNext();
    void CursorParagraphPrevious();
    void CursorNextWordStart();
    void CursorPreviousWordEnd();
    void ExtendLeft();
    void ExtendRight();
    void ExtendUp();
    void ExtendDown();
    void ExtendTextStart();
    void ExtendTextEnd();
    void GrowToVisualLineStart();
    void GrowToVisualLineEnd();
    void ExtendVisualLineStart();
    void ExtendVisualLineEnd();
    void ExtendWordLeft();
    void ExtendWordRight();
    void ExtendPreviousWordEnd();
    void ExtendNextWordStart();
    void ExtendParagraphPrevious();
    void ExtendParagraphNext();
    void SelectEverything();
    void SelectNothing();

    // --- the mouse ---
    // Extends the selection while the current event holds shift.
    void MoveCursorToPosition(Vector2 position);
    void MoveCursorToPositionInternal(Vector2 position, bool shift);
    void SelectToPosition(Vector2 position);
    void SelectCurrentWord();
    void SelectCurrentParagraph();

    // --- keys ---
    // The binding table for an operating-system family (1 one list, any other the other).
    static Tarnix::Dictionary<Event*, int32_t>* BuildKeyActions(int32_t family);
    static void InitKeyActions();
    bool HandleKeyEvent(Event* event);
    bool PerformAction(int32_t code);

    // --- scrolling and drawing ---
    void UpdateScrollOffsetIfNeeded(Event* event);
    void UpdateScrollOffset();
    void DrawCursor(Tarnix::String* newText);

    TouchScreenKeyboard* m_ScreenKeyboard;
    int32_t m_ControlID;
    GUIStyle* m_Style;
    bool m_Multiline;
    bool m_PasswordField;
    bool m_HasFocus;
    Vector2 m_ScrollOffset;
    GUIContent* m_Content;
    Rect m_Position;
    int32_t m_CursorIndex;
    int32_t m_SelectIndex;
    bool m_RevealCursor;
    Vector2 m_CursorPixel;
    Vector2 m_SelectPixel;
    bool m_DragWholeUnits;
    int32_t m_DragAnchor;
    uint8_t m_DragSnap;
    bool m_JustSelectedWord;
    Tarnix::String* m_BackupText;
    int32_t m_BackupCursor;
    int32_t m_BackupSelect;

    static inline Tarnix::Dictionary<Event*, int32_t>* s_KeyActions = nullptr;

private:
    int32_t Length();
    char16_t At(int32_t index);
    // The last line feed at or before index (clamped to the text), -1 when there is none.
    int32_t LastLineFeedAtOrBefore(int32_t index);
    void ReplaceRange(int32_t start, int32_t end, const char16_t* units, int32_t count);
    GUIStyle* Style();
    GUIContent* Content();
    Vector2 PixelOf(int32_t index);
    int32_t IndexAt(Vector2 pixel);
    void MeasurePixels();
    void SetBoth(int32_t index);
    void SwapIndices();
    void MoveVertically(float step, bool extend);
};

void RegisterTextEditor(Tarnix::Image* module);
} // namespace TrelmEngine
