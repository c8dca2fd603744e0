/*
 * Turns the controls of a GUI pass into a layout tree and hands out their rectangles. In a layout
 * event the group and rectangle calls append entries to the current top group and return
 * placeholders; an arrange call then measures and places the tree, and other events read the same
 * entries back in order. A record per id keeps the tree between events, and the shared current
 * record points at the selected one's groups. A pass therefore has to begin first, open and close
 * its groups in pairs, and request the same controls in the same order each time.
 */
#include "Scripts/Engine/IMGUI/GUILayoutUtility.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Screen.h"
#include "Scripts/Engine/IMGUI/Event.h"
#include "Scripts/Engine/IMGUI/EventEnumNames.h"
#include "Scripts/Engine/IMGUI/GUIAutoLayout.h"
#include "Scripts/Engine/IMGUI/GUILayoutEntry.h"
#include "Scripts/Engine/IMGUI/GUIStyle.h"
#include "Scripts/Engine/IMGUI/GUIUtility.h"
#include "Scripts/Engine/IMGUI/IMGUIChecks.h"

#include <algorithm>
#include <new>
#include <string>

namespace TrelmEngine
{
namespace GUILayoutUtilityCallSites
{
Tarnix::InternalCallSite<void(int32_t, Rect*)> s_GetWindowRect("TrelmEngine.GUILayoutUtility::Internal_GetWindowRect_Injected(System.Int32,TrelmEngine.Rect&)");
Tarnix::InternalCallSite<void(int32_t, const Rect*)> s_MoveWindow("TrelmEngine.GUILayoutUtility::Internal_MoveWindow_Injected(System.Int32,TrelmEngine.Rect&)");

// Decides between declaring, replaying and answering a placeholder. A missing event raises a
// managed exception rather than dereferencing null.
int32_t CurrentType()
{
    Event* current = Event::GetCurrent();
    if (current == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "There is no current GUI event.");
    return current->GetType();
}

Tarnix::Dictionary<int32_t, GUILayoutRecord*>* NewStore()
{
    auto* store = Tarnix::Dictionary<int32_t, GUILayoutRecord*>::New();
    if (store == nullptr)
        throw std::bad_alloc();
    return store;
}

// Expects low to be no greater than high: 25 in the range 30 to 40 gives 30, and 55 gives 40.
float Clamp(float value, float low, float high)
{
    return value < low ? low : (value > high ? high : value);
}
} // namespace GUILayoutUtilityCallSites

// The root is also the first item on the open stack. The code keeps the top group equal to the
// last open one, so EndGroup can find the parent by removing an item.
void GUILayoutRecord::Ctor()
{
    GUILayoutGroup* top = GUILayoutGroup::New();
    Tarnix::Collector::StoreReference(&m_TopGroup, top);
    auto* stack = Tarnix::List<GUILayoutGroup*>::New();
    if (stack == nullptr)
        throw std::bad_alloc();
    stack->Add(top);
    Tarnix::Collector::StoreReference(&m_OpenGroups, stack);
    Tarnix::Collector::StoreReference(&m_FreeGroups, GUILayoutGroup::New());
}

GUILayoutRecord* GUILayoutRecord::New()
{
    auto* record = static_cast<GUILayoutRecord*>(StaticClass()->NewObject());
    if (record == nullptr)
        throw std::bad_alloc();
    record->Ctor();
    return record;
}

GUILayoutRecord& GUILayoutUtility::Current()
{
    // Created on first use. The static is stored after Ctor has finished, so a failed allocation
    // leaves it null and the next call tries again.
    if (s_Current == nullptr)
    {
        auto* current = static_cast<GUILayoutRecord*>(GUILayoutRecord::StaticClass()->NewObject());
        if (current == nullptr)
            throw std::bad_alloc();
        current->Ctor();
        Tarnix::Collector::StoreReference(&s_Current, current);
    }
    return *s_Current;
}

GUILayoutRecord* GUILayoutUtility::SelectRecord(int32_t id, bool isWindow)
{
    // A reference to the chosen static, so the lazy creation below fills the right store. Windows
    // and other layouts are kept apart, and the same id can be in both.
    auto*& store = isWindow ? s_WindowRecords : s_LayoutRecords;
    if (store == nullptr)
        Tarnix::Collector::StoreReference(&store, GUILayoutUtilityCallSites::NewStore());
    GUILayoutRecord* record = nullptr;
    // A null value stored under the id is treated like a missing one and replaced.
    if (!store->TryGetValue(id, record) || record == nullptr)
    {
        record = GUILayoutRecord::New();
        store->Set(id, record);
    }
    // The current record takes over references, not copies. It shares the open-groups list with
    // the selected record, so adding to or clearing the list through one is seen by the other. The
    // record's own m_TopGroup stays at the root while the current one moves through nested groups.
    GUILayoutRecord& current = Current();
    Tarnix::Collector::StoreReference(&current.m_TopGroup, record->m_TopGroup);
    Tarnix::Collector::StoreReference(&current.m_OpenGroups, record->m_OpenGroups);
    Tarnix::Collector::StoreReference(&current.m_FreeGroups, record->m_FreeGroups);
    return record;
}

// Call it right after SelectRecord for the same record: the open list is reached through the
// current record and must already be the list belonging to this one.
void GUILayoutUtility::StartTree(GUILayoutRecord* record, GUILayoutGroup* topGroup)
{
    GUILayoutRecord& current = Current();
    // The root goes into both. The record needs it to replay in later events, the current one to
    // receive the entries of this event.
    Tarnix::Collector::StoreReference(&record->m_TopGroup, topGroup);
    Tarnix::Collector::StoreReference(&current.m_TopGroup, topGroup);
    // Clearing drops groups that an earlier pass left open, so they cannot become parents in the
    // new tree.
    current.m_OpenGroups->Clear();
    current.m_OpenGroups->Add(topGroup);
    // A new holder forgets the previous layout's free groups, which ArrangeFreeGroups would
    // otherwise arrange again.
    GUILayoutGroup* holder = GUILayoutGroup::New();
    Tarnix::Collector::StoreReference(&record->m_FreeGroups, holder);
    Tarnix::Collector::StoreReference(&current.m_FreeGroups, holder);
}

void GUILayoutUtility::BeginPass(int32_t instanceID)
{
    GUILayoutRecord* record = SelectRecord(instanceID, false);
    // Other events keep the recorded tree, because they return the rectangles it was given.
    if (GUILayoutUtilityCallSites::CurrentType() == kEventLayout)
        StartTree(record, GUILayoutGroup::New());
}

void GUILayoutUtility::BeginWindowPass(int32_t windowID, GUIStyle* style, GUIAutoLayoutOptions* options)
{
    GUILayoutRecord* record = SelectRecord(windowID, true);
    if (GUILayoutUtilityCallSites::CurrentType() != kEventLayout)
        return;
    GUILayoutGroup* top = GUILayoutGroup::New();
    top->SetStyle(style);
    // An id other than -1 sends ArrangeScreen down the branch that sizes the group by its own
    // range instead of by the screen.
    top->m_WindowID = windowID;
    // Options come after the style, so that they can override what the style sets.
    if (options != nullptr)
        top->TakeOptions(options);
    StartTree(record, top);
}

GUILayoutGroup* GUILayoutUtility::BeginGroup(GUIStyle* style, GUIAutoLayoutOptions* options, Tarnix::Class* groupClass)
{
    GUILayoutRecord& current = Current();
    const int32_t type = GUILayoutUtilityCallSites::CurrentType();
    GUILayoutGroup* group = nullptr;
    // A used event gets a new group as well, so the caller has one to work with and a matching
    // EndGroup, and no recorded child is consumed.
    if (type == kEventLayout || type == kEventUsed)
    {
        group = CreateGroupOfType(groupClass);
        group->SetStyle(style);
        if (options != nullptr)
            group->TakeOptions(options);
        current.m_TopGroup->AddChild(group);
    }
    else
    {
        // Takes the child at the cursor. The class test has to precede the cast below: a plain
        // entry here means that the controls differ from those of the layout event.
        GUILayoutEntry* next = current.m_TopGroup->NextChild();
        if (next == nullptr || !GUILayoutGroup::StaticClass()->IsAssignableFrom(next->GetClass()))
        {
            const std::string message = "A group was opened where the layout event recorded another control, in event " + EventEnumNames::EventTypeText(type);
            Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), message.c_str());
        }
        group = static_cast<GUILayoutGroup*>(next);
        // The nested group's cursor may be left over from an earlier replay; its controls must be
        // read from the first child again.
        group->RewindChildren();
    }
    // Pushing the group and making it the top group belong together, since EndGroup restores the
    // parent from the stack.
    current.m_OpenGroups->Add(group);
    Tarnix::Collector::StoreReference(&current.m_TopGroup, group);
    return group;
}

void GUILayoutUtility::EndGroup()
{
    GUILayoutRecord& current = Current();
    Tarnix::List<GUILayoutGroup*>& open = *current.m_OpenGroups;
    if (open.Count() == 0)
    {
        Debug::LogError(Tarnix::String::New("A layout group was closed that was never opened (EndRow or EndColumn without its Begin)."));
        return;
    }
    open.RemoveAt(open.Count() - 1);
    // After the last open group is closed, a new unattached group takes the top place, so
    // m_TopGroup is not null. Entries added to it are not part of the recorded tree.
    Tarnix::Collector::StoreReference(&current.m_TopGroup, open.Count() > 0 ? open[open.Count() - 1] : GUILayoutGroup::New());
}

Rect GUILayoutUtility::ReserveContentRect(GUIContent* content, GUIStyle* style)
{
    return ReserveContentRect(content, style, nullptr);
}

Rect GUILayoutUtility::ReserveContentRect(GUIContent* content, GUIStyle* style, GUIAutoLayoutOptions* options)
{
    GUIUtility::RequireInsideGUI();
    const int32_t type = GUILayoutUtilityCallSites::CurrentType();
    if (type == kEventUsed)
        return PlaceholderRect();
    GUILayoutRecord& current = Current();
    // On replay the content, style and options play no part: the next recorded entry answers,
    // whatever it was declared with.
    if (type != kEventLayout)
        return current.m_TopGroup->NextChild()->m_Rect;
    // A style whose height follows its width cannot give a fixed size yet. Such content becomes a
    // wrapped entry, whose height is measured after its width has been placed.
    if (!NotNull(style)->GetHeightFollowsWidth())
    {
        // 0 stays where no maximum option was given; if an option is repeated, the last one
        // counts.
        Vector2 constraints{0.0f, 0.0f};
        if (options != nullptr)
            for (int32_t i = 0; i < options->GetLength(); ++i)
            {
                GUIAutoLayoutOption* option = options->Data()[i];
                if (option->m_Kind == GUIAutoLayoutOption::kMaxWidth)
                    constraints.x = option->FloatValue();
                else if (option->m_Kind == GUIAutoLayoutOption::kMaxHeight)
                    constraints.y = option->FloatValue();
            }
        const Vector2 size = style->CalcSizeWithConstraints(content, constraints);
        // Both ends of each range are the calculated size, and the entry's constructor then
        // applies the same options to that range.
        current.m_TopGroup->AddChild(GUILayoutEntry::New(size.x, size.x, size.y, size.y, style, options));
    }
    else
        current.m_TopGroup->AddChild(GUIWrappedContentEntry::New(style, content, options));
    return PlaceholderRect();
}

Rect GUILayoutUtility::ReserveRect(float width, float height, GUIStyle* style, GUIAutoLayoutOptions* options)
{
    // A fixed size is a range with equal ends: 20 by 6 becomes 20 to 20 and 6 to 6.
    return ReserveRangeRect(width, width, height, height, style, options);
}

Rect GUILayoutUtility::ReserveRangeRect(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style,
                                        GUIAutoLayoutOptions* options)
{
    const int32_t type = GUILayoutUtilityCallSites::CurrentType();
    if (type == kEventUsed)
        return PlaceholderRect();
    GUILayoutRecord& current = Current();
    if (type != kEventLayout)
        return current.m_TopGroup->NextChild()->m_Rect;
    current.m_TopGroup->AddChild(GUILayoutEntry::New(minWidth, maxWidth, minHeight, maxHeight, style, options));
    return PlaceholderRect();
}

void GUILayoutUtility::ArrangeScreen()
{
    GUILayoutRecord& current = Current();
    GUILayoutGroup* top = current.m_TopGroup;
    if (top->m_WindowID == -1)
    {
        const float pixelsPerPoint = GUIUtility::GetPixelsPerPoint();
        top->MeasureWidth();
        // The screen size is in pixels and the layout in points: 640 pixels at 2 per point give
        // 320. A root whose maximum is 200 gets 200, one whose maximum is 500 gets 320.
        top->PlaceX(0.0f, std::min(static_cast<float>(Screen::GetWidth()) / pixelsPerPoint, top->m_MaxWidth));
        // Heights are measured after PlaceX because wrapped content needs its final width. Moving
        // this up would use widths from before this placement.
        top->MeasureHeight();
        top->PlaceY(0.0f, std::min(static_cast<float>(Screen::GetHeight()) / pixelsPerPoint, top->m_MaxHeight));
    }
    else
        ArrangeGroup(top);
    // Free groups hang from their own holder and are not reached by arranging the root.
    ArrangeFreeGroups(current.m_FreeGroups);
}

void GUILayoutUtility::ArrangeWholeScreen()
{
    GUILayoutRecord& current = Current();
    GUILayoutGroup* top = current.m_TopGroup;
    if (top == nullptr)
    {
        Debug::LogError(Tarnix::String::New("The whole-screen layout has no top group to arrange."));
        return;
    }
    const float pixelsPerPoint = GUIUtility::GetPixelsPerPoint();
    top->MeasureWidth();
    // Unlike ArrangeScreen, the root gets the full width even when its own maximum is smaller.
    top->PlaceX(0.0f, static_cast<float>(Screen::GetWidth()) / pixelsPerPoint);
    top->MeasureHeight();
    top->PlaceY(0.0f, static_cast<float>(Screen::GetHeight()) / pixelsPerPoint);
    ArrangeFreeGroups(current.m_FreeGroups);
}

void GUILayoutUtility::ArrangeGroup(GUILayoutGroup* group)
{
    // MeasureWidth can overwrite the range, so the one set beforehand is saved as the limit. With
    // 100 to 300 kept, a measured maximum of 400 is cut to 300 and one of 60 is raised to 100.
    const float keptMinWidth = group->m_MinWidth;
    const float keptMaxWidth = group->m_MaxWidth;
    group->MeasureWidth();
    group->PlaceX(group->m_Rect.x, GUILayoutUtilityCallSites::Clamp(group->m_MaxWidth, keptMinWidth, keptMaxWidth));
    // Heights follow the same scheme, read just before MeasureHeight replaces them; the group
    // stays at the position already in its rectangle.
    const float keptMinHeight = group->m_MinHeight;
    const float keptMaxHeight = group->m_MaxHeight;
    group->MeasureHeight();
    group->PlaceY(group->m_Rect.y, GUILayoutUtilityCallSites::Clamp(group->m_MaxHeight, keptMinHeight, keptMaxHeight));
}

void GUILayoutUtility::ArrangeFreeGroups(GUILayoutGroup* holder)
{
    for (int32_t i = 0; i < holder->GetChildCount(); ++i)
    {
        GUILayoutEntry* child = holder->GetChild(i);
        // The holder's list accepts plain entries too, so the class is tested before the cast, and
        // a null or a plain entry raises.
        if (child == nullptr || !GUILayoutGroup::StaticClass()->IsAssignableFrom(child->GetClass()))
            Tarnix::RaiseNew(Tarnix::InvalidCastException::StaticClass(), "A free layout entry is not a group.");
        ArrangeGroup(static_cast<GUILayoutGroup*>(child));
    }
    // Later events take the free groups from the holder in order, so its cursor has to be at the
    // first one.
    holder->RewindChildren();
}

GUILayoutGroup* GUILayoutUtility::CreateGroupOfType(Tarnix::Class* groupClass)
{
    // Checked before anything is created, because the result is cast to GUILayoutGroup without a
    // further test.
    if (groupClass == nullptr || !GUILayoutGroup::StaticClass()->IsAssignableFrom(groupClass))
        Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), "A layout group can only be made of a layout group class.");
    auto* group = static_cast<GUILayoutGroup*>(groupClass->NewObject());
    if (group == nullptr)
        throw std::bad_alloc();
    // NewObject does not construct the object. Running the constructor through the class lets a
    // scroll group be set up by its own constructor and not by the base one.
    groupClass->RunDefaultConstructor(group);
    return group;
}

GUIStyle* GUILayoutUtility::GetSpacerStyle()
{
    if (s_SpacerStyle == nullptr)
        Tarnix::Collector::StoreReference(&s_SpacerStyle, GUIStyle::New());
    // Repeated on each call, because the style is shared and a caller could have changed it; a new
    // style stretches its width, which a spacer must not do.
    s_SpacerStyle->SetStretchWidth(false);
    return s_SpacerStyle;
}

GUILayoutGroup* GUILayoutUtility::GetTopGroup()
{
    return Current().m_TopGroup;
}

Rect GUILayoutUtility::Internal_GetWindowRect(int32_t windowID)
{
    // Starts as zeros and is filled in through its address by the native call.
    Rect rect{};
    GUILayoutUtilityCallSites::s_GetWindowRect(windowID, &rect);
    return rect;
}

void GUILayoutUtility::Internal_MoveWindow(int32_t windowID, Rect rect) { GUILayoutUtilityCallSites::s_MoveWindow(windowID, &rect); }

void RegisterGUILayoutUtility(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    typedef GUILayoutRecord R;
    typedef GUILayoutUtility U;
    // The strings are the names under which the members are registered. They are separate from the
    // C++ names, so renaming a member here does not rename it for code that looks it up.
    ClassBuilder<R>(module, "TrelmEngine", "GUILayoutRecord", TypeAttributes::NotPublic)
        .Field("topGroup", &R::m_TopGroup)
        .Field("openGroups", &R::m_OpenGroups)
        .Field("freeGroups", &R::m_FreeGroups);
    ClassBuilder<U>(module, "TrelmEngine", "GUILayoutUtility", TypeAttributes::Public)
        .StaticField("layoutRecords", &U::s_LayoutRecords, kPrivateStatic)
        .StaticField("windowRecords", &U::s_WindowRecords, kPrivateStatic)
        .StaticField("current", &U::s_Current, kPrivateStatic)
        .StaticField("s_SpacerStyle", &U::s_SpacerStyle, kPrivateStatic)
        .Method("SelectRecord", &U::SelectRecord, kInternal)
        .Method("BeginPass", &U::BeginPass, kInternal)
        .Method("BeginWindowPass", &U::BeginWindowPass, kInternal)
        .Method("EndGroup", &U::EndGroup, kInternal)
        .Method("ArrangeScreen", &U::ArrangeScreen, kInternal)
        .Method("ArrangeWholeScreen", &U::ArrangeWholeScreen, kInternal)
        .Method("get_spacerStyle", &U::GetSpacerStyle, kAccessor)
        .Method("Internal_GetWindowRect", &U::Internal_GetWindowRect, kInternal)
        .Method("Internal_MoveWindow", &U::Internal_MoveWindow, kInternal);
}
} // namespace TrelmEngine
