/*
 * Works out the sizes and positions of nested GUI controls. Each entry holds a width range, a
 * height range, stretch weights and a rectangle; groups measure their children to get their own
 * ranges, then place the children inside the rectangle they are given. The order is MeasureWidth,
 * PlaceX, MeasureHeight, PlaceY, because wrapped content needs its placed width before its height
 * can be known. Both axes run through the same Measure, PlaceAlong and PlaceAcross, told apart by
 * kX and kY. A scroll group wraps these steps so that its content can be larger than its own
 * rectangle.
 */
#include "Scripts/Engine/IMGUI/GUILayoutEntry.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RectOffset.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/IMGUI/Event.h"
#include "Scripts/Engine/IMGUI/GUIAutoLayout.h"
#include "Scripts/Engine/IMGUI/GUIContent.h"
#include "Scripts/Engine/IMGUI/GUIStyle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

namespace TrelmEngine
{
namespace GUILayoutMath
{
// Nearest integer, halves to the even neighbour.
float Round(float value)
{
    // Follows the floating-point rounding mode, which by default sends 2.5 to 2 and 3.5 to 4.
    return std::nearbyint(value);
}

float Clamp(float value, float low, float high)
{
    // The low bound is tested first: if low is above high, a value under low gives low and any
    // other value gives high.
    return value < low ? low : (value > high ? high : value);
}

float Lerp(float from, float to, float t)
{
    // t is held to 0..1, so the result does not run past either end: from 50 to 100 with t 0.5
    // gives 75, and with t 3 gives 100.
    return from + (to - from) * Clamp(t, 0.0f, 1.0f);
}

std::string Number(float value)
{
    char text[32];
    // %g keeps six significant digits and drops trailing zeros, so 20.0 prints as 20. The result
    // is for the debug text, not for reading values back.
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return text;
}

template<class T>
T* NewOf()
{
    auto* object = static_cast<T*>(T::StaticClass()->NewObject());
    if (object == nullptr)
        throw std::bad_alloc();
    return object;
}
} // namespace GUILayoutMath

// --- GUILayoutEntry ---

void GUILayoutEntry::Ctor(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style)
{
    m_MinWidth = minWidth;
    m_MaxWidth = maxWidth;
    m_MinHeight = minHeight;
    m_MaxHeight = maxHeight;
    m_Rect = Rect{0.0f, 0.0f, 0.0f, 0.0f};
    m_UsesMargins = true;
    // This overload falls back to the shared empty style, which the group code recognises by its
    // address. The overload with options passes a null style on to TakeStyleSettings, which
    // raises.
    if (style == nullptr)
        style = GUIStyle::GetEmptyStyle();
    SetStyle(style);
}

void GUILayoutEntry::Ctor(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style, GUIAutoLayoutOptions* options)
{
    m_MinWidth = minWidth;
    m_MaxWidth = maxWidth;
    m_MinHeight = minHeight;
    m_MaxHeight = maxHeight;
    m_Rect = Rect{0.0f, 0.0f, 0.0f, 0.0f};
    m_UsesMargins = true;
    Tarnix::Collector::StoreReference(&m_Style, style);
    TakeStyleSettings(style);
    // Options come last so that they override both the sizes passed in and the stretch taken from
    // the style.
    TakeOptions(options);
}

GUILayoutEntry* GUILayoutEntry::New(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style, GUIAutoLayoutOptions* options)
{
    auto* entry = GUILayoutMath::NewOf<GUILayoutEntry>();
    entry->Ctor(minWidth, maxWidth, minHeight, maxHeight, style, options);
    return entry;
}

void GUILayoutEntry::SetStyle(GUIStyle* style)
{
    Tarnix::Collector::StoreReference(&m_Style, style);
    TakeStyleSettings(style);
}

float GUILayoutEntry::GetMarginLeft() { return static_cast<float>(m_Style->GetMargin()->GetLeft()); }
float GUILayoutEntry::GetMarginRight() { return static_cast<float>(m_Style->GetMargin()->GetRight()); }
float GUILayoutEntry::GetMarginTop() { return static_cast<float>(m_Style->GetMargin()->GetTop()); }
float GUILayoutEntry::GetMarginBottom() { return static_cast<float>(m_Style->GetMargin()->GetBottom()); }

void GUILayoutEntry::PlaceX(float x, float width)
{
    m_Rect.x = x;
    m_Rect.width = width;
}

void GUILayoutEntry::PlaceY(float y, float height)
{
    m_Rect.y = y;
    m_Rect.height = height;
}

void GUILayoutEntry::TakeStyleSettings(GUIStyle* style)
{
    if (style == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object");
    // A fixed size in the style rules out stretching, whatever its stretch flag says. The result
    // is a weight rather than a flag: an option can later set it above 1 for a larger share of the
    // spare space.
    m_StretchWidth = style->GetFixedWidth() == 0.0f && style->GetStretchWidth() ? 1 : 0;
    m_StretchHeight = style->GetFixedHeight() == 0.0f && style->GetStretchHeight() ? 1 : 0;
    Tarnix::Collector::StoreReference(&m_Style, style);
}

void GUILayoutEntry::TakeOptions(GUIAutoLayoutOptions* options)
{
    if (options == nullptr)
        return;
    // Options apply in list order, so a later one wins: a maximum width ends stretching, but a
    // stretch option after it turns stretching on again.
    for (int32_t i = 0; i < options->GetLength(); ++i)
    {
        GUIAutoLayoutOption* option = options->Data()[i];
        switch (option->m_Kind)
        {
        case GUIAutoLayoutOption::kFixedWidth:
            // A fixed size is a range with equal ends, so placement between minimum and maximum
            // has nothing to vary.
            m_MinWidth = m_MaxWidth = option->FloatValue();
            m_StretchWidth = 0;
            break;
        case GUIAutoLayoutOption::kFixedHeight:
            m_MinHeight = m_MaxHeight = option->FloatValue();
            m_StretchHeight = 0;
            break;
        case GUIAutoLayoutOption::kMinWidth:
            m_MinWidth = option->FloatValue();
            // The maximum is pulled up to keep the range in order. An open maximum of 0 is pulled
            // up too: a minimum of 100 on a 0-0 range gives 100-100. Stretching is left as it was.
            if (m_MinWidth > m_MaxWidth)
                m_MaxWidth = m_MinWidth;
            break;
        case GUIAutoLayoutOption::kMaxWidth:
            m_MaxWidth = option->FloatValue();
            // Here the latest option wins the other way: a maximum of 50 on a range of 80-120
            // gives 50-50.
            if (m_MaxWidth < m_MinWidth)
                m_MinWidth = m_MaxWidth;
            m_StretchWidth = 0;
            break;
        case GUIAutoLayoutOption::kMinHeight:
            m_MinHeight = option->FloatValue();
            if (m_MinHeight > m_MaxHeight)
                m_MaxHeight = m_MinHeight;
            break;
        case GUIAutoLayoutOption::kMaxHeight:
            m_MaxHeight = option->FloatValue();
            if (m_MaxHeight < m_MinHeight)
                m_MinHeight = m_MaxHeight;
            m_StretchHeight = 0;
            break;
        case GUIAutoLayoutOption::kStretchWidth:
            m_StretchWidth = option->IntValue();
            break;
        case GUIAutoLayoutOption::kStretchHeight:
            m_StretchHeight = option->IntValue();
            break;
        default:
            break;
        }
    }
    // A maximum of 0 means that none has been set and measuring will supply it, so it is left
    // alone. Otherwise a range passed in as 80-40 becomes 80-80.
    if (m_MaxWidth != 0.0f && m_MaxWidth < m_MinWidth)
        m_MaxWidth = m_MinWidth;
    if (m_MaxHeight != 0.0f && m_MaxHeight < m_MinHeight)
        m_MaxHeight = m_MinHeight;
}

std::string GUILayoutEntry::EntryText()
{
    using GUILayoutMath::Number;
    const std::string name = m_Style != nullptr ? Tarnix::Utf8Of(m_Style->GetName()) : "NULL";
    // A style named "box" with x 10, width 100, y 0 and height 20 reads "box GUILayoutEntry
    // 10-110, 0-20 w 50-100+ h 20-20", where "+" marks a stretching axis. The indent is held at 0
    // or more because a negative value turned into size_t would ask for a huge string.
    return std::string(static_cast<size_t>(std::max(0, s_DebugIndent)), ' ') + name + " " + GetClass()->GetName() + " " + Number(m_Rect.x) + "-" +
           Number(m_Rect.x + m_Rect.width) + ", " + Number(m_Rect.y) + "-" + Number(m_Rect.y + m_Rect.height) + " w " + Number(m_MinWidth) +
           "-" + Number(m_MaxWidth) + (m_StretchWidth != 0 ? "+" : "") + " h " + Number(m_MinHeight) + "-" + Number(m_MaxHeight) +
           (m_StretchHeight != 0 ? "+" : "");
}

Tarnix::String* GUILayoutEntry::ToString()
{
    return Tarnix::String::New(EntryText().c_str());
}

// --- GUIWrappedContentEntry ---

void GUIWrappedContentEntry::Ctor(GUIStyle* style, GUIContent* content, GUIAutoLayoutOptions* options)
{
    GUILayoutEntry::Ctor(0.0f, 0.0f, 0.0f, 0.0f, style);
    // The content passed in may be the shared temporary, which the next TempContent call rewrites,
    // so the entry keeps its own copy for the later measuring. A null content raises in Copy.
    Tarnix::Collector::StoreReference(&m_Content, GUIContent::Copy(content));
    TakeOptions(options);
    // Taken after the options, while the heights still hold only what was asked for. MeasureHeight
    // overwrites m_MinHeight and m_MaxHeight, and these two let it tell a requested height from a
    // measured one. Zero means that nothing was requested.
    m_ForcedMinHeight = m_MinHeight;
    m_ForcedMaxHeight = m_MaxHeight;
}

GUIWrappedContentEntry* GUIWrappedContentEntry::New(GUIStyle* style, GUIContent* content, GUIAutoLayoutOptions* options)
{
    auto* entry = GUILayoutMath::NewOf<GUIWrappedContentEntry>();
    entry->Ctor(style, content, options);
    return entry;
}

void GUIWrappedContentEntry::MeasureWidth()
{
    // Zero marks an end that is still to be measured. When options have set both ends, the style
    // is not asked at all.
    if (m_MinWidth != 0.0f && m_MaxWidth != 0.0f)
        return;
    float minimum = 0.0f;
    float maximum = 0.0f;
    m_Style->CalcMinMaxWidth(m_Content, minimum, maximum);
    if (m_MinWidth == 0.0f)
        m_MinWidth = std::ceil(minimum);
    if (m_MaxWidth == 0.0f)
        m_MaxWidth = std::ceil(maximum);
}

void GUIWrappedContentEntry::MeasureHeight()
{
    // With both ends requested, the range needs no measuring and the placed width does not matter.
    if (m_ForcedMinHeight != 0.0f && m_ForcedMaxHeight != 0.0f)
        return;
    // Uses the width stored by PlaceX, so that must have run first. Starting from the forced
    // values rather than the last result lets a scroll group measure again after narrowing its
    // content. With no forced minimum, a forced maximum of 60 and a height of 45, the range is
    // 45-60.
    const float height = m_Style->CalcHeight(m_Content, m_Rect.width);
    m_MinHeight = m_ForcedMinHeight != 0.0f ? m_ForcedMinHeight : height;
    m_MaxHeight = m_ForcedMaxHeight != 0.0f ? m_ForcedMaxHeight : height;
}

// --- GUILayoutGroup ---

void GUILayoutGroup::InitGroup()
{
    // The zero range leaves both axes open, so Measure fills them from the children unless options
    // set them later. This also resets the style, so a caller must set its own style and options
    // after the constructor.
    GUILayoutEntry::Ctor(0.0f, 0.0f, 0.0f, 0.0f, GUIStyle::GetEmptyStyle());
    auto* children = Tarnix::List<GUILayoutEntry*>::New();
    if (children == nullptr)
        throw std::bad_alloc();
    Tarnix::Collector::StoreReference(&m_Children, children);
    m_Vertical = true;
    m_OriginAtZero = false;
    m_Spacing = 0.0f;
    m_WindowID = -1;
    m_NextChild = 0;
    // These starting totals stay only until Measure runs with at least one child. An empty group
    // returns from Measure early and keeps them.
    m_StretchSumX = 100;
    m_StretchSumY = 100;
    m_HeightOptionGiven = false;
    m_WidthOptionGiven = false;
    m_ChildMinWidth = m_ChildMaxWidth = 100.0f;
    m_ChildMinHeight = m_ChildMaxHeight = 100.0f;
}

void GUILayoutGroup::Ctor()
{
    InitGroup();
}

GUILayoutGroup* GUILayoutGroup::New()
{
    auto* group = GUILayoutMath::NewOf<GUILayoutGroup>();
    group->Ctor();
    return group;
}

void GUILayoutGroup::AddChild(GUILayoutEntry* entry) { m_Children->Add(entry); }
int32_t GUILayoutGroup::GetChildCount() { return m_Children->Count(); }
GUILayoutEntry* GUILayoutGroup::GetChild(int32_t index) { return (*m_Children)[index]; }

GUILayoutEntry* GUILayoutGroup::NextChild()
{
    // Hands the children back in the order they were added, one per call, so a later event must
    // ask for the same controls as the event that built the group. In a group of three the fourth
    // call finds m_NextChild at 3 and raises, leaving the cursor where it is.
    if (m_NextChild < m_Children->Count())
        return (*m_Children)[m_NextChild++];
    Event* current = Event::GetCurrent();
    const std::string rawType = current != nullptr ? std::to_string(current->GetRawType()) : "none";
    const std::string message = "Layout replay overran: entry " + std::to_string(m_NextChild) + " asked of a group of " +
                                std::to_string(m_Children->Count()) + " in event type " + rawType +
                                "; the layout event declared other controls than this one";
    Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), message.c_str());
}

bool GUILayoutGroup::HasEmptyStyle()
{
    // Compares addresses: another style with the same values does not count as empty.
    return m_Style == GUIStyle::GetEmptyStyle();
}

void GUILayoutGroup::TakeStyleSettings(GUIStyle* style)
{
    // Runs first because it raises on a null style, before the margin is read below.
    GUILayoutEntry::TakeStyleSettings(style);
    RectOffset* margin = style->GetMargin();
    // Kept on the group itself because Measure may replace them with margins taken from the
    // children, which must not be written into a style shared with others.
    m_MarginLeftStored = margin->GetLeft();
    m_MarginRightStored = margin->GetRight();
    m_MarginTopStored = margin->GetTop();
    m_MarginBottomStored = margin->GetBottom();
}

void GUILayoutGroup::TakeOptions(GUIAutoLayoutOptions* options)
{
    if (options == nullptr)
        return;
    // The base pass sets the ranges and stretch; the loop below goes over the same list again for
    // what only a group needs.
    GUILayoutEntry::TakeOptions(options);
    for (int32_t i = 0; i < options->GetLength(); ++i)
    {
        GUIAutoLayoutOption* option = options->Data()[i];
        switch (option->m_Kind)
        {
        case GUIAutoLayoutOption::kFixedWidth:
        case GUIAutoLayoutOption::kMinWidth:
        case GUIAutoLayoutOption::kMaxWidth:
            // Records that a size was asked for, which the ranges alone do not show once measured.
            // Measure reads this flag while working on the height. Stretch options do not set it.
            m_WidthOptionGiven = true;
            break;
        case GUIAutoLayoutOption::kFixedHeight:
        case GUIAutoLayoutOption::kMinHeight:
        case GUIAutoLayoutOption::kMaxHeight:
            m_HeightOptionGiven = true;
            break;
        case GUIAutoLayoutOption::kSpacing:
            m_Spacing = static_cast<float>(option->IntValue());
            break;
        default:
            break;
        }
    }
}

namespace GUILayoutMath
{
// One axis of a group's measuring and placement, so the width and the height share them. Along
// the main axis the children's ranges add up, with spacing and the larger of touching margins;
// across it the group takes the widest child. Along the main axis the children share the space
// by t between their ranges, then stretch; across it each child fills the group, less margins or
// padding, within its range when it does not stretch.
struct Axis
{
    // Pointers to members, bound to an object at the point of use: group.*axis.minimum is
    // m_MinWidth with kX and m_MinHeight with kY.
    float GUILayoutEntry::*minimum;
    float GUILayoutEntry::*maximum;
    int32_t GUILayoutEntry::*stretch;
    float (GUILayoutEntry::*marginBefore)();
    float (GUILayoutEntry::*marginAfter)();
    int32_t (RectOffset::*paddingBefore)();
    int32_t (RectOffset::*paddingAfter)();
    void (GUILayoutEntry::*place)(float, float);
    void (GUILayoutEntry::*measure)();
    // Measure leaves the children's totals here and PlaceAlong gets them back later, so the two
    // must agree on what the totals include.
    float GUILayoutGroup::*childMinimum;
    float GUILayoutGroup::*childMaximum;
    int32_t GUILayoutGroup::*stretchSum;
    int32_t GUILayoutGroup::*storedMarginBefore;
    int32_t GUILayoutGroup::*storedMarginAfter;
    // The padding rule of each axis follows the other axis's options.
    bool GUILayoutGroup::*otherOptionGiven;
    bool (GUIStyle::*styleStretch)();
    float (GUIStyle::*styleFixed)();
    int32_t (RectOffset::*paddingSum)();
    // An axis is the main one when the group's m_Vertical equals this value: a vertical group runs
    // along kY and across kX.
    bool mainWhenVertical;
    // Across, the widest child counts its margins and the group's edges give them back; the
    // tallest child counts none.
    bool acrossCountsMargins;
};

// otherOptionGiven crosses over to the height flag here, and to the width flag in kY. When adding
// a field to Axis, fill it in both tables.
const Axis kX = {
    .minimum = &GUILayoutEntry::m_MinWidth,
    .maximum = &GUILayoutEntry::m_MaxWidth,
    .stretch = &GUILayoutEntry::m_StretchWidth,
    .marginBefore = &GUILayoutEntry::GetMarginLeft,
    .marginAfter = &GUILayoutEntry::GetMarginRight,
    .paddingBefore = &RectOffset::GetLeft,
    .paddingAfter = &RectOffset::GetRight,
    .place = &GUILayoutEntry::PlaceX,
    .measure = &GUILayoutEntry::MeasureWidth,
    .childMinimum = &GUILayoutGroup::m_ChildMinWidth,
    .childMaximum = &GUILayoutGroup::m_ChildMaxWidth,
    .stretchSum = &GUILayoutGroup::m_StretchSumX,
    .storedMarginBefore = &GUILayoutGroup::m_MarginLeftStored,
    .storedMarginAfter = &GUILayoutGroup::m_MarginRightStored,
    .otherOptionGiven = &GUILayoutGroup::m_HeightOptionGiven,
    .styleStretch = &GUIStyle::GetStretchWidth,
    .styleFixed = &GUIStyle::GetFixedWidth,
    .paddingSum = &RectOffset::GetHorizontal,
    .mainWhenVertical = false,
    .acrossCountsMargins = true,
};
const Axis kY = {
    .minimum = &GUILayoutEntry::m_MinHeight,
    .maximum = &GUILayoutEntry::m_MaxHeight,
    .stretch = &GUILayoutEntry::m_StretchHeight,
    .marginBefore = &GUILayoutEntry::GetMarginTop,
    .marginAfter = &GUILayoutEntry::GetMarginBottom,
    .paddingBefore = &RectOffset::GetTop,
    .paddingAfter = &RectOffset::GetBottom,
    .place = &GUILayoutEntry::PlaceY,
    .measure = &GUILayoutEntry::MeasureHeight,
    .childMinimum = &GUILayoutGroup::m_ChildMinHeight,
    .childMaximum = &GUILayoutGroup::m_ChildMaxHeight,
    .stretchSum = &GUILayoutGroup::m_StretchSumY,
    .storedMarginBefore = &GUILayoutGroup::m_MarginTopStored,
    .storedMarginAfter = &GUILayoutGroup::m_MarginBottomStored,
    .otherOptionGiven = &GUILayoutGroup::m_WidthOptionGiven,
    .styleStretch = &GUIStyle::GetStretchHeight,
    .styleFixed = &GUIStyle::GetFixedHeight,
    .paddingSum = &RectOffset::GetVertical,
    .mainWhenVertical = true,
    .acrossCountsMargins = false,
};

// Measures the children first, then turns their ranges into the group's own: sum or largest child,
// then padding or passed-on margins, then the group's own limits, and last the style's fixed size.
void Measure(GUILayoutGroup& group, const Axis& axis)
{
    RectOffset* padding = group.m_Style->GetPadding();
    Tarnix::List<GUILayoutEntry*>& children = *group.m_Children;
    const int32_t count = children.Count();
    float& minimum = group.*axis.minimum;
    float& maximum = group.*axis.maximum;
    int32_t& stretch = group.*axis.stretch;
    if (count == 0)
    {
        // With no children only the padding counts: 4 before and 6 after give 10-10. The stretch
        // and the child totals stay as they were.
        minimum = maximum = static_cast<float>((padding->*axis.paddingSum)());
        return;
    }
    float& childMin = group.*axis.childMinimum;
    float& childMax = group.*axis.childMaximum;
    int32_t& stretchSum = group.*axis.stretchSum;
    childMin = 0.0f;
    childMax = 0.0f;
    stretchSum = 0;
    float marginBefore = 0.0f;
    float marginAfter = 0.0f;
    // Main axis: ranges add up. Take minimums of 50 and 30, spacing 4, a margin of 5 after the
    // first child and 3 before the second. The loop gives 54 + 39 = 93, and taking back one
    // spacing leaves 89, which is 50 + 4 + 5 + 30.
    if (group.m_Vertical == axis.mainWhenVertical)
    {
        float lastMargin = 0.0f;
        bool first = true;
        for (int32_t i = 0; i < count; ++i)
        {
            GUILayoutEntry* child = children[i];
            (child->*axis.measure)();
            if (!child->m_UsesMargins)
            {
                // A child that ignores margins adds its bare size and leaves lastMargin alone, so
                // the margins of its neighbours still meet each other across it.
                childMin += child->*axis.minimum;
                childMax += child->*axis.maximum;
            }
            else
            {
                // Touching margins overlap instead of adding up. The first child's leading margin
                // is left out because it belongs to the group's edge, set below as marginBefore.
                const float margin = first ? 0.0f : std::max(lastMargin, (child->*axis.marginBefore)());
                childMin += child->*axis.minimum + group.m_Spacing + margin;
                childMax += child->*axis.maximum + group.m_Spacing + margin;
                lastMargin = (child->*axis.marginAfter)();
                first = false;
            }
            stretchSum += child->*axis.stretch;
        }
        // Each child that uses margins added one spacing, but spacing lies only between children,
        // so the last one comes off.
        childMin -= group.m_Spacing;
        childMax -= group.m_Spacing;
        marginBefore = (children[0]->*axis.marginBefore)();
        marginAfter = lastMargin;
    }
    else
    {
        bool first = true;
        for (int32_t i = 0; i < count; ++i)
        {
            GUILayoutEntry* child = children[i];
            (child->*axis.measure)();
            if (child->m_UsesMargins)
            {
                if (first)
                {
                    marginBefore = (child->*axis.marginBefore)();
                    marginAfter = (child->*axis.marginAfter)();
                }
                else
                {
                    // The group's edge takes the smallest margin among the children. A child with
                    // a larger margin makes up the difference inside the group.
                    marginBefore = std::min((child->*axis.marginBefore)(), marginBefore);
                    marginAfter = std::min((child->*axis.marginAfter)(), marginAfter);
                }
                float childMinimum = child->*axis.minimum;
                float childMaximum = child->*axis.maximum;
                // Take widths of 100 with margins 4+4 and 90 with margins 10+10. The totals are
                // 108 and 110, so 110 is kept; the smallest margins, 4 and 4, come off after the
                // loop and leave 102.
                if (axis.acrossCountsMargins)
                {
                    const float margins = (child->*axis.marginBefore)() + (child->*axis.marginAfter)();
                    childMinimum += margins;
                    childMaximum += margins;
                }
                childMin = std::max(childMinimum, childMin);
                childMax = std::max(childMaximum, childMax);
                first = false;
            }
            stretchSum += child->*axis.stretch;
        }
        if (axis.acrossCountsMargins)
        {
            childMin -= marginBefore + marginAfter;
            childMax -= marginBefore + marginAfter;
        }
    }
    float paddingBefore = 0.0f;
    float paddingAfter = 0.0f;
    // An empty style draws no box of its own, so the children's margins pass through and become
    // the group's margins, with no padding. Otherwise the edge is inside the group and takes the
    // larger value: padding 6 and margin 4 give 6.
    if (group.m_Style == GUIStyle::GetEmptyStyle() && !(group.*axis.otherOptionGiven))
    {
        group.*axis.storedMarginBefore = static_cast<int32_t>(marginBefore);
        group.*axis.storedMarginAfter = static_cast<int32_t>(marginAfter);
    }
    else
    {
        paddingBefore = std::max(static_cast<float>((padding->*axis.paddingBefore)()), marginBefore);
        paddingAfter = std::max(static_cast<float>((padding->*axis.paddingAfter)()), marginAfter);
    }
    // The children can only raise the minimum: a requested 200 stays 200 when they need 102.
    minimum = std::max(minimum, childMin + paddingBefore + paddingAfter);
    // A maximum of 0 is open, so the group takes its children's maximum and their stretch weights,
    // plus one if its own style stretches. A maximum that is already set ends stretching.
    if (maximum == 0.0f)
    {
        stretch += stretchSum + ((group.m_Style->*axis.styleStretch)() ? 1 : 0);
        maximum = childMax + paddingBefore + paddingAfter;
    }
    else
        stretch = 0;
    // The minimum wins over a smaller maximum: 200 with a maximum of 150 gives 200-200.
    maximum = std::max(maximum, minimum);
    // Applied last so that a fixed size in the style overrides the children and the options alike.
    const float fixed = (group.m_Style->*axis.styleFixed)();
    if (fixed != 0.0f)
    {
        minimum = maximum = fixed;
        stretch = 0;
    }
}

void PlaceAlong(GUILayoutGroup& group, const Axis& axis, float position, float size, float childMin, float childMax, int32_t stretchSum)
{
    Tarnix::List<GUILayoutEntry*>& children = *group.m_Children;
    const int32_t count = children.Count();
    // A styled group insets its children by the larger of its padding and the outer child's
    // margin, as Measure counted it. With the empty style the children start right at the group's
    // edge.
    if (group.m_Style != GUIStyle::GetEmptyStyle())
    {
        RectOffset* padding = group.m_Style->GetPadding();
        float before = static_cast<float>((padding->*axis.paddingBefore)());
        float after = static_cast<float>((padding->*axis.paddingAfter)());
        if (count > 0)
        {
            before = std::max(before, (children[0]->*axis.marginBefore)());
            after = std::max(after, (children[count - 1]->*axis.marginAfter)());
        }
        position += before;
        size -= before + after;
    }
    const float available = size - group.m_Spacing * static_cast<float>(count - 1);
    // Places every child equally far between its minimum and maximum. Two children of 50-100 with
    // no spacing or margins in 150 give (150 - 100) / (200 - 100) = 0.5, so each gets 75. Equal
    // totals skip the division by zero.
    const float t = childMin == childMax ? 0.0f : Clamp((available - childMin) / (childMax - childMin), 0.0f, 1.0f);
    // Space beyond all maximums is split by weight. With a total maximum of 200, 260 available and
    // weights 1 and 2, each unit is worth 20, so the children gain 20 and 40. With no stretching
    // child the space stays empty.
    const float extra = available > childMax && stretchSum > 0 ? (available - childMax) / static_cast<float>(stretchSum) : 0.0f;
    float lastMargin = 0.0f;
    bool first = true;
    for (int32_t i = 0; i < count; ++i)
    {
        GUILayoutEntry* child = children[i];
        float extent = Lerp(child->*axis.minimum, child->*axis.maximum, t);
        if (child->m_UsesMargins)
        {
            // The first child's leading margin is left out, since it is already part of the
            // group's edge. Between later children the larger of the two touching margins applies,
            // as in Measure.
            position += std::max(lastMargin, first ? 0.0f : (child->*axis.marginBefore)());
            lastMargin = (child->*axis.marginAfter)();
            first = false;
        }
        extent += extra * static_cast<float>(child->*axis.stretch);
        (child->*axis.place)(Round(position), Round(extent));
        // The position moves on by the unrounded extent, so rounding errors do not add up. Three
        // children of 33.4 start at 0, 33 and 67, where adding rounded sizes would put the third
        // at 66.
        position += extent + group.m_Spacing;
    }
}

void PlaceAcross(GUILayoutGroup& group, const Axis& axis, float position, float size)
{
    Tarnix::List<GUILayoutEntry*>& children = *group.m_Children;
    const int32_t count = children.Count();
    if (group.m_Style == GUIStyle::GetEmptyStyle())
    {
        // The group's margins came from its children, so each child is laid out in the whole
        // space, margins included, using its own. At position 10 with size 100 and group margins 4
        // and 4, a child with margins 10 and 6 starts at 10 - 4 + 10 = 16 and gets 108 - 6 - 10 =
        // 92.
        const float ownBefore = (group.*axis.marginBefore)();
        const float whole = size + ownBefore + (group.*axis.marginAfter)();
        for (int32_t i = 0; i < count; ++i)
        {
            GUILayoutEntry* child = children[i];
            const float start = position - ownBefore + (child->*axis.marginBefore)();
            float extent = whole - (child->*axis.marginAfter)() - (child->*axis.marginBefore)();
            // A stretching child takes the whole extent, even beyond its maximum. Others stay in
            // their range: 92 with a maximum of 60 gives 60.
            if (child->*axis.stretch == 0)
                extent = Clamp(extent, child->*axis.minimum, child->*axis.maximum);
            (child->*axis.place)(start, extent);
        }
        return;
    }
    RectOffset* padding = group.m_Style->GetPadding();
    for (int32_t i = 0; i < count; ++i)
    {
        GUILayoutEntry* child = children[i];
        // Padding and margin overlap here, and the larger one counts on each side. With size 200,
        // padding 5 and 5, and margins 8 and 2, the child starts 8 in and gets 200 - 5 - 8 = 187.
        const float before = std::max((child->*axis.marginBefore)(), static_cast<float>((padding->*axis.paddingBefore)()));
        const float after = std::max((child->*axis.marginAfter)(), static_cast<float>((padding->*axis.paddingAfter)()));
        float extent = size - after - before;
        if (child->*axis.stretch == 0)
            extent = Clamp(extent, child->*axis.minimum, child->*axis.maximum);
        (child->*axis.place)(position + before, extent);
    }
}
} // namespace GUILayoutMath

void GUILayoutGroup::MeasureWidth()
{
    GUILayoutMath::Measure(*this, GUILayoutMath::kX);
}

void GUILayoutGroup::MeasureHeight()
{
    // Must follow PlaceX, because wrapped children work out their height from the width they were
    // given.
    GUILayoutMath::Measure(*this, GUILayoutMath::kY);
}

void GUILayoutGroup::PlaceX(float x, float width)
{
    GUILayoutEntry::PlaceX(x, width);
    // The group's own rectangle keeps x, while the children are placed from 0, in coordinates
    // local to the group.
    if (m_OriginAtZero)
        x = 0.0f;
    if (!m_Vertical)
        GUILayoutMath::PlaceAlong(*this, GUILayoutMath::kX, x, width, m_ChildMinWidth, m_ChildMaxWidth, m_StretchSumX);
    else
        GUILayoutMath::PlaceAcross(*this, GUILayoutMath::kX, x, width);
}

void GUILayoutGroup::PlaceY(float y, float height)
{
    GUILayoutEntry::PlaceY(y, height);
    // The group's own rectangle is already stored, so an empty group has nothing left to place.
    if (m_Children->Count() == 0)
        return;
    if (m_OriginAtZero)
        y = 0.0f;
    if (m_Vertical)
        GUILayoutMath::PlaceAlong(*this, GUILayoutMath::kY, y, height, m_ChildMinHeight, m_ChildMaxHeight, m_StretchSumY);
    else
        GUILayoutMath::PlaceAcross(*this, GUILayoutMath::kY, y, height);
}

Tarnix::String* GUILayoutGroup::ToString()
{
    const std::string indent(static_cast<size_t>(std::max(0, s_DebugIndent)), ' ');
    std::string text = indent + EntryText() + " children min height " + GUILayoutMath::Number(m_ChildMinHeight) + " {\n";
    // Nested entries read this shared indent when they build their own text, so it is raised only
    // around the loop. The closing brace uses the indent taken at the start.
    s_DebugIndent += 4;
    for (int32_t i = 0; i < m_Children->Count(); ++i)
        text += Tarnix::Utf8Of((*m_Children)[i]->ToString()) + "\n";
    s_DebugIndent -= 4;
    text += indent + "}";
    return Tarnix::String::New(text.c_str());
}

// --- GUIScrollGroup ---

namespace GUILayoutMath
{
// A scrolling axis measured its content freely; it keeps its own range: its kept minimum, else
// 32 once the content is larger, and its kept maximum, which ends its stretching.
void KeepScrollRange(float& minimum, float& maximum, int32_t& stretch, float keptMin, float keptMax)
{
    // A group need not be as large as its content, since it can scroll. With no kept minimum,
    // content of 300 gives 32 and content of 20 stays 20; a kept minimum of 100 gives 100 in both
    // cases.
    if (minimum > 32.0f || keptMin != 0.0f)
        minimum = keptMin != 0.0f ? keptMin : 32.0f;
    if (keptMax != 0.0f)
    {
        maximum = keptMax;
        stretch = 0;
    }
}
} // namespace GUILayoutMath

void GUIScrollGroup::Ctor()
{
    // Sets up the plain group first, then scrolling on both axes with no bars showing. The two bar
    // styles are not set here; they must be in place before layout, because the placing code reads
    // their sizes.
    InitGroup();
    m_ContentMinWidth = m_ContentMaxWidth = m_ContentMinHeight = m_ContentMaxHeight = 0.0f;
    m_ViewWidth = m_ViewHeight = 0.0f;
    m_CanScrollX = m_CanScrollY = true;
    m_ShowBarX = m_ShowBarY = false;
}

GUIScrollGroup* GUIScrollGroup::New()
{
    auto* group = GUILayoutMath::NewOf<GUIScrollGroup>();
    group->Ctor();
    return group;
}

void GUIScrollGroup::MeasureWidth()
{
    const float keptMin = m_MinWidth;
    const float keptMax = m_MaxWidth;
    // Clearing the range opens the axis, so the base measure returns what the content wants rather
    // than what the group was limited to. An axis that cannot scroll keeps its limits and measures
    // like a plain group.
    if (m_CanScrollX)
        m_MinWidth = m_MaxWidth = 0.0f;
    GUILayoutGroup::MeasureWidth();
    // Saved before the scroll range replaces it; PlaceX compares the view against this content
    // width.
    m_ContentMinWidth = m_MinWidth;
    m_ContentMaxWidth = m_MaxWidth;
    if (m_CanScrollX)
        GUILayoutMath::KeepScrollRange(m_MinWidth, m_MaxWidth, m_StretchWidth, keptMin, keptMax);
}

void GUIScrollGroup::PlaceX(float x, float width)
{
    float view = width;
    // A vertical bar takes its width and left margin out of the view: 200 with a bar of 15 and a
    // margin of 1 leaves 184.
    if (m_ShowBarY)
        view -= m_BarYStyle->GetFixedWidth() + static_cast<float>(m_BarYStyle->GetMargin()->GetLeft());
    // Content that does not fit is laid out at its full minimum width. With a view of 184 and
    // content of 300 the children are spread over 300 and the horizontal bar shows.
    if (m_CanScrollX && view < m_ContentMinWidth)
    {
        m_ShowBarX = true;
        m_MinWidth = m_ContentMinWidth;
        m_MaxWidth = m_ContentMaxWidth;
        GUILayoutGroup::PlaceX(x, m_ContentMinWidth);
        // The base PlaceX stored the content's width in the rectangle. The group itself takes up
        // only the width it was given, and m_ViewWidth keeps the content's width.
        m_Rect.width = width;
        m_ViewWidth = m_ContentMinWidth;
        return;
    }
    m_ShowBarX = false;
    if (m_CanScrollX)
    {
        m_MinWidth = m_ContentMinWidth;
        m_MaxWidth = m_ContentMaxWidth;
    }
    GUILayoutGroup::PlaceX(x, view);
    m_Rect.width = width;
    m_ViewWidth = view;
}

void GUIScrollGroup::MeasureHeight()
{
    const float keptMin = m_MinHeight;
    const float keptMax = m_MaxHeight;
    if (m_CanScrollY)
        m_MinHeight = m_MaxHeight = 0.0f;
    GUILayoutGroup::MeasureHeight();
    // Saved before the bar is added, so PlaceY compares the view with the content alone.
    m_ContentMinHeight = m_MinHeight;
    m_ContentMaxHeight = m_MaxHeight;
    // PlaceX decides whether this bar shows, another reason for the width to be placed first.
    if (m_ShowBarX)
    {
        const float bar = m_BarXStyle->GetFixedHeight() + static_cast<float>(m_BarXStyle->GetMargin()->GetTop());
        m_MinHeight += bar;
        m_MaxHeight += bar;
    }
    if (m_CanScrollY)
        GUILayoutMath::KeepScrollRange(m_MinHeight, m_MaxHeight, m_StretchHeight, keptMin, keptMax);
}

void GUIScrollGroup::PlaceY(float y, float height)
{
    float view = height;
    if (m_ShowBarX)
        view -= m_BarXStyle->GetFixedHeight() + static_cast<float>(m_BarXStyle->GetMargin()->GetTop());
    if (m_CanScrollY && view < m_ContentMinHeight)
    {
        // The content is too tall and the width was placed with no bar in mind, so make room for
        // the vertical bar and lay the content out again. Wrapped text may grow taller in the
        // narrower space, so the height is measured again too.
        if (!m_ShowBarX && !m_ShowBarY)
        {
            m_ViewWidth = m_Rect.width - m_BarYStyle->GetFixedWidth() - static_cast<float>(m_BarYStyle->GetMargin()->GetLeft());
            // The content is not squeezed below its minimum: a width of 200 less 16 for the bar
            // gives 184, but a content minimum of 190 makes it 190.
            if (m_ViewWidth < m_ContentMinWidth)
                m_ViewWidth = m_ContentMinWidth;
            const float keptWidth = m_Rect.width;
            PlaceX(m_Rect.x, m_ViewWidth);
            MeasureHeight();
            // The second PlaceX stored the narrower width; the group still takes up the width it
            // was first given.
            m_Rect.width = keptWidth;
        }
        // The content's range stands in for the group's own only while the children are placed,
        // then the scroll range comes back.
        const float keptMin = m_MinHeight;
        const float keptMax = m_MaxHeight;
        m_MinHeight = m_ContentMinHeight;
        m_MaxHeight = m_ContentMaxHeight;
        GUILayoutGroup::PlaceY(y, m_ContentMinHeight);
        m_MinHeight = keptMin;
        m_MaxHeight = keptMax;
        // The rectangle is the visible part and m_ViewHeight the scrolled extent: a height of 100
        // with content of 400 stores 100 and 400.
        m_Rect.height = height;
        m_ViewHeight = m_ContentMinHeight;
        return;
    }
    if (m_CanScrollY)
    {
        m_MinHeight = m_ContentMinHeight;
        m_MaxHeight = m_ContentMaxHeight;
    }
    // The content fits, so the children are laid out in the view, which leaves out the horizontal
    // bar. The full height goes back into the rectangle afterwards.
    GUILayoutGroup::PlaceY(y, view);
    m_Rect.height = height;
    m_ViewHeight = view;
}

void RegisterGUILayoutEntries(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    typedef GUILayoutEntry E;
    typedef GUIWrappedContentEntry W;
    typedef GUILayoutGroup G;
    typedef GUIScrollGroup S;
    // The field names are given as strings, so renaming a C++ member does not change what the
    // runtime sees.
    ClassBuilder<E>(module, "TrelmEngine", "GUILayoutEntry", TypeAttributes::NotPublic)
        .Field("minWidth", &E::m_MinWidth)
        .Field("maxWidth", &E::m_MaxWidth)
        .Field("minHeight", &E::m_MinHeight)
        .Field("maxHeight", &E::m_MaxHeight)
        .Field("rect", &E::m_Rect)
        .Field("stretchWidth", &E::m_StretchWidth)
        .Field("stretchHeight", &E::m_StretchHeight)
        .Field("usesMargins", &E::m_UsesMargins)
        .Field("m_Style", &E::m_Style, FieldAttributes::Private)
        .StaticField("debugIndent", &E::s_DebugIndent, FieldAttributes::Public | FieldAttributes::Static)
        .Method("get_style", &E::GetStyle, kAccessor)
        .Method("set_style", &E::SetStyle, kAccessor)
        .Method("ToString", &E::ToString, kOverride);
    ClassBuilder<W>(module, "TrelmEngine", "GUIWrappedContentEntry", TypeAttributes::NotPublic)
        .Field("content", &W::m_Content)
        .Field("forcedMinHeight", &W::m_ForcedMinHeight)
        .Field("forcedMaxHeight", &W::m_ForcedMaxHeight);
    // Some names differ from the members by more than the prefix: "marginLeft" is
    // m_MarginLeftStored, the value Measure may replace, not the style's margin.
    ClassBuilder<G>(module, "TrelmEngine", "GUILayoutGroup", TypeAttributes::NotPublic)
        .Field("children", &G::m_Children)
        .Field("vertical", &G::m_Vertical)
        .Field("originAtZero", &G::m_OriginAtZero)
        .Field("spacing", &G::m_Spacing)
        .Field("windowId", &G::m_WindowID)
        .Field("nextChild", &G::m_NextChild, FieldAttributes::Private)
        .Field("stretchSumX", &G::m_StretchSumX, FieldAttributes::Private)
        .Field("stretchSumY", &G::m_StretchSumY, FieldAttributes::Private)
        .Field("heightOptionGiven", &G::m_HeightOptionGiven, FieldAttributes::Private)
        .Field("widthOptionGiven", &G::m_WidthOptionGiven, FieldAttributes::Private)
        .Field("childMinWidth", &G::m_ChildMinWidth, FieldAttributes::Private)
        .Field("childMaxWidth", &G::m_ChildMaxWidth, FieldAttributes::Private)
        .Field("childMinHeight", &G::m_ChildMinHeight, FieldAttributes::Private)
        .Field("childMaxHeight", &G::m_ChildMaxHeight, FieldAttributes::Private)
        .Field("marginLeft", &G::m_MarginLeftStored, FieldAttributes::Private)
        .Field("marginRight", &G::m_MarginRightStored, FieldAttributes::Private)
        .Field("marginTop", &G::m_MarginTopStored, FieldAttributes::Private)
        .Field("marginBottom", &G::m_MarginBottomStored, FieldAttributes::Private)
        .Method(".ctor", &G::Ctor, kConstructor)
        .Constructor<&G::Ctor>();
    ClassBuilder<S>(module, "TrelmEngine", "GUIScrollGroup", TypeAttributes::NotPublic)
        .Field("contentMinWidth", &S::m_ContentMinWidth)
        .Field("contentMaxWidth", &S::m_ContentMaxWidth)
        .Field("contentMinHeight", &S::m_ContentMinHeight)
        .Field("contentMaxHeight", &S::m_ContentMaxHeight)
        .Field("viewWidth", &S::m_ViewWidth)
        .Field("viewHeight", &S::m_ViewHeight)
        .Field("canScrollX", &S::m_CanScrollX)
        .Field("canScrollY", &S::m_CanScrollY)
        .Field("showBarX", &S::m_ShowBarX)
        .Field("showBarY", &S::m_ShowBarY)
        .Field("barXStyle", &S::m_BarXStyle)
        .Field("barYStyle", &S::m_BarYStyle)
        .Method(".ctor", &S::Ctor, kConstructor)
        .Constructor<&S::Ctor>();
}
} // namespace TrelmEngine
