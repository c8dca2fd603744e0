#pragma once
// TrelmEngine.GUIAutoLayout: the controls without a rectangle, which reserve one from the
// automatic layout (a placeholder in the layout event, the placed rectangle after it), rows,
// columns and spaces; TrelmEngine.GUIAutoLayoutOption: a size constraint (a kind and a boxed
// value). Main thread.
#include "Platform/Tarnix/Object.h"

namespace Tarnix
{
class Image;
class String;
template<class T>
class ArrayOf;
}

namespace TrelmEngine
{
class GUIContent;
class GUIStyle;

class GUIAutoLayoutOption : public Tarnix::Object
{
    TARNIX_CLASS(GUIAutoLayoutOption, Tarnix::Object)
public:
    enum Kind : int32_t
    {
        kFixedWidth = 0,
        kFixedHeight = 1,
        kMinWidth = 2,
        kMaxWidth = 3,
        kMinHeight = 4,
        kMaxHeight = 5,
        kStretchWidth = 6,
        kStretchHeight = 7,
        kSpacing = 13,
    };
    void Ctor(int32_t kind, Tarnix::Object* value);
    static GUIAutoLayoutOption* New(int32_t kind, Tarnix::Object* value);
    // The value as a float (kinds 0-5) or an int32 (6, 7, 13); a box of another type raises
    // InvalidCastException.
    float FloatValue();
    int32_t IntValue();

    int32_t m_Kind;
    Tarnix::Object* m_Value;
};

typedef Tarnix::ArrayOf<GUIAutoLayoutOption*> GUIAutoLayoutOptions;

class GUIAutoLayout : public Tarnix::Object
{
    TARNIX_CLASS(GUIAutoLayout, Tarnix::Object)
public:
    static GUIAutoLayoutOption* OptionFixedWidth(float width);
    static GUIAutoLayoutOption* OptionFixedHeight(float height);
    static GUIAutoLayoutOption* OptionMinWidth(float width);
    static GUIAutoLayoutOption* OptionStretchWidth(bool expand);
    static GUIAutoLayoutOption* OptionStretchHeight(bool expand);

    static void AutoLabel(Tarnix::String* text, GUIAutoLayoutOptions* options);
    static void PlaceLabel(GUIContent* content, GUIStyle* style, GUIAutoLayoutOptions* options);
    static bool AutoButton(Tarnix::String* text, GUIAutoLayoutOptions* options);
    static bool PlaceButton(GUIContent* content, GUIStyle* style, GUIAutoLayoutOptions* options);
    static Tarnix::String* AutoTextField(Tarnix::String* text, GUIStyle* style, GUIAutoLayoutOptions* options);
    // The declared size includes the text the input method composes while the field has
    // keyboard focus; the field edits only the committed text.
    static Tarnix::String* PlaceTextField(Tarnix::String* text, int32_t maxLength, bool multiline, GUIStyle* style, GUIAutoLayoutOptions* options);
    static void AddSpace(float pixels);
    static void AddStretchSpace();
    static void BeginRow(GUIAutoLayoutOptions* options);
    static void BeginRow(GUIContent* content, GUIStyle* style, GUIAutoLayoutOptions* options);
    static void EndRow();
    static void BeginColumn(GUIAutoLayoutOptions* options);
    static void BeginColumn(GUIContent* content, GUIStyle* style, GUIAutoLayoutOptions* options);
    static void EndColumn();

private:
    static void BeginGroup(GUIContent* content, GUIStyle* style, GUIAutoLayoutOptions* options, bool vertical);
};

void RegisterGUIAutoLayout(Tarnix::Image* module);
} // namespace TrelmEngine
