/*
 * Each entry carries a size range that measuring works out and a rectangle that placing fills in,
 * and a group is itself an entry, so trees nest. The wrapped-content and group classes override
 * the measure calls; the groups also override placing, to hand space on to their children. The
 * order is MeasureWidth, PlaceX, MeasureHeight, PlaceY, since a height can depend on the width
 * given. Groups also keep a child cursor, by which later events read the same rectangles back in
 * declaration order.
 */
#pragma once
// The automatic layout's tree: TrelmEngine.GUILayoutEntry (one placed rectangle with a size
// range, stretch weights and a style), GUIWrappedContentEntry (height from width),
// GUILayoutGroup (a row or a column of children) and GUIScrollGroup (content larger than its
// view). A tree is measured widths first, then heights, and placed; halves round to even.
// Main thread.
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/Rect.h"

#include <string>

namespace Tarnix
{
class Image;
class String;
template<class T>
class ArrayOf;
template<class T>
class List;
}

namespace TrelmEngine
{
class GUIAutoLayoutOption;
class GUIContent;
class GUIStyle;

typedef Tarnix::ArrayOf<GUIAutoLayoutOption*> GUIAutoLayoutOptions;

class GUILayoutEntry : public Tarnix::Object
{
    TARNIX_CLASS(GUILayoutEntry, Tarnix::Object)
public:
    // A null style becomes the empty style.
    void Ctor(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style);
    // The style as given (null raises when its settings are taken), then the options.
    void Ctor(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style, GUIAutoLayoutOptions* options);
    static GUILayoutEntry* New(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style, GUIAutoLayoutOptions* options);

    GUIStyle* GetStyle() { return m_Style; }
    void SetStyle(GUIStyle* style);
    float GetMarginHorizontal() { return GetMarginLeft() + GetMarginRight(); }
    float GetMarginVertical() { return GetMarginBottom() + GetMarginTop(); }

    virtual float GetMarginLeft();
    virtual float GetMarginRight();
    virtual float GetMarginTop();
    virtual float GetMarginBottom();
    // Empty here because a plain entry's range already stands once its constructor has run;
    // entries whose range depends on content or children override these.
    virtual void MeasureWidth() {}
    virtual void MeasureHeight() {}
    virtual void PlaceX(float x, float width);
    virtual void PlaceY(float y, float height);
    virtual void TakeStyleSettings(GUIStyle* style);
    virtual void TakeOptions(GUIAutoLayoutOptions* options);
    Tarnix::String* ToString() override;

    float m_MinWidth;
    float m_MaxWidth;
    float m_MinHeight;
    float m_MaxHeight;
    // Written by PlaceX and PlaceY; GUILayoutUtility returns it when a later event asks for the
    // same control.
    Rect m_Rect;
    // A weight, not a size: 0 takes no spare space, and weights 1 and 10000 split 10001 spare
    // points into 1 and 10000.
    int32_t m_StretchWidth;
    int32_t m_StretchHeight;
    // When false, a neighbour's margin is not added next to this entry, and a column ignores its
    // width.
    bool m_UsesMargins;
    GUIStyle* m_Style;

    static inline int32_t s_DebugIndent = 0;

protected:
    std::string EntryText();
};

class GUIWrappedContentEntry : public GUILayoutEntry
{
    TARNIX_CLASS(GUIWrappedContentEntry, GUILayoutEntry)
public:
    void Ctor(GUIStyle* style, GUIContent* content, GUIAutoLayoutOptions* options);
    static GUIWrappedContentEntry* New(GUIStyle* style, GUIContent* content, GUIAutoLayoutOptions* options);

    void MeasureWidth() override;
    void MeasureHeight() override;

    GUIContent* m_Content;
    float m_ForcedMinHeight;
    float m_ForcedMaxHeight;
};

class GUILayoutGroup : public GUILayoutEntry
{
    TARNIX_CLASS(GUILayoutGroup, GUILayoutEntry)
public:
    void Ctor();
    static GUILayoutGroup* New();

    void AddChild(GUILayoutEntry* entry);
    // Needed before a recorded group is replayed, since NextChild goes on from wherever the cursor
    // stopped.
    void RewindChildren() { m_NextChild = 0; }
    // The next child in replay order; ArgumentException past the last one declared.
    GUILayoutEntry* NextChild();
    int32_t GetChildCount();
    GUILayoutEntry* GetChild(int32_t index);

    // The stored margins are set while measuring, so they fit the present children once
    // MeasureWidth (left, right) and MeasureHeight (top, bottom) have run.
    float GetMarginLeft() override { return static_cast<float>(m_MarginLeftStored); }
    float GetMarginRight() override { return static_cast<float>(m_MarginRightStored); }
    float GetMarginTop() override { return static_cast<float>(m_MarginTopStored); }
    float GetMarginBottom() override { return static_cast<float>(m_MarginBottomStored); }
    void MeasureWidth() override;
    void MeasureHeight() override;
    void PlaceX(float x, float width) override;
    void PlaceY(float y, float height) override;
    void TakeStyleSettings(GUIStyle* style) override;
    void TakeOptions(GUIAutoLayoutOptions* options) override;
    Tarnix::String* ToString() override;

    Tarnix::List<GUILayoutEntry*>* m_Children;
    bool m_Vertical;
    bool m_OriginAtZero;
    float m_Spacing;
    // -1 makes ArrangeScreen fit the group to the screen; another value has it arranged from its
    // own rectangle and range.
    int32_t m_WindowID;
    int32_t m_NextChild;
    int32_t m_StretchSumX;
    int32_t m_StretchSumY;
    bool m_HeightOptionGiven;
    bool m_WidthOptionGiven;
    // The children's combined range before the group's own padding: with a child minimum height of
    // 8 and 3 of padding, m_MinHeight is 11.
    float m_ChildMinWidth;
    float m_ChildMaxWidth;
    float m_ChildMinHeight;
    float m_ChildMaxHeight;
    int32_t m_MarginLeftStored;
    int32_t m_MarginRightStored;
    int32_t m_MarginTopStored;
    int32_t m_MarginBottomStored;

protected:
    void InitGroup();

private:
    bool HasEmptyStyle();
};

class GUIScrollGroup : public GUILayoutGroup
{
    TARNIX_CLASS(GUIScrollGroup, GUILayoutGroup)
public:
    void Ctor();
    static GUIScrollGroup* New();

    void MeasureWidth() override;
    void PlaceX(float x, float width) override;
    void MeasureHeight() override;
    void PlaceY(float y, float height) override;

    float m_ContentMinWidth;
    float m_ContentMaxWidth;
    float m_ContentMinHeight;
    float m_ContentMaxHeight;
    // The width the children are placed in, which can exceed the group's own: 100 inside a
    // rectangle 60 wide.
    float m_ViewWidth;
    float m_ViewHeight;
    bool m_CanScrollX;
    bool m_CanScrollY;
    bool m_ShowBarX;
    bool m_ShowBarY;
    GUIStyle* m_BarXStyle;
    GUIStyle* m_BarYStyle;
};

void RegisterGUILayoutEntries(Tarnix::Image* module);
} // namespace TrelmEngine
