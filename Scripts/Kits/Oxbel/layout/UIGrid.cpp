/*
 * Arranges children into an evenly spaced block in two passes: GetChildList gathers and orders
 * them afresh, and ResetPosition gives out cells by counting along that list, then shifts
 * everything for the pivot. Start, Update and OnValidate go through Reposition, which adds the
 * panel constraint and the callback; AddChild and RemoveChild call ResetPosition directly and skip
 * both. The enabled state serves as the request: SetRepositionNow switches the behaviour on, and
 * Start and Update switch it off after one layout. A layout can run scripts that destroy the grid,
 * so IsLive is tested before its fields are used again.
 */
#include "Scripts/Kits/Oxbel/layout/UIGrid.h"

#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/core/KitLinks.h"
#include "Scripts/Kits/Oxbel/events/UIDragAndDropItem.h"
#include "Scripts/Kits/Oxbel/tools/OxbelMath.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/tweens/SpringPosition.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

#include <cmath>

namespace Oxbel
{
using Tarnix::Collector;

namespace
{
// Stored cell sizes that are no number lay nothing out along that axis.
float Cell(float size)
{
    // Zero times infinity is NaN, so an unchecked size would spoil even the first cell's position.
    // CellSnap takes 0 as an axis without snapping.
    return std::isfinite(size) ? size : 0.0f;
}
} // namespace

void UIGridRepositioned::Invoke()
{
    MulticastDelegate::Invoke(nullptr, nullptr);
}

int32_t TransformComparison::Invoke(TE::Transform* a, TE::Transform* b)
{
    void* arguments[] = {a, b};
    Tarnix::Object* result = MulticastDelegate::Invoke(arguments, nullptr);
    // A call without a result counts as "equal".
    return result != nullptr ? *static_cast<int32_t*>(Tarnix::Unbox(result)) : 0;
}

// Compares UTF-8 bytes, not numbers or a language's alphabet: "Item10" comes before "Item2", and
// "Z" before "a".
int32_t CompareByName(TE::Transform* a, TE::Transform* b)
{
    const std::string left = Tarnix::Utf8Of(a->GetGameObject()->GetName()), right = Tarnix::Utf8Of(b->GetGameObject()->GetName());
    return left < right ? -1 : (right < left ? 1 : 0);
}

namespace
{
// The float ordering of the class library: NaN before every number, equal to itself.
int32_t CompareFloats(float x, float y)
{
    // Comparisons with NaN are false, so the plain test below would call NaN equal to every number
    // and give the sort a contradictory order.
    if (std::isnan(x) || std::isnan(y))
        return std::isnan(x) ? (std::isnan(y) ? 0 : -1) : 1;
    return x < y ? -1 : (x > y ? 1 : 0);
}
} // namespace

int32_t CompareHorizontally(TE::Transform* a, TE::Transform* b)
{
    return CompareFloats(a->GetLocalPosition().x, b->GetLocalPosition().x);
}

int32_t CompareVertically(TE::Transform* a, TE::Transform* b)
{
    // The arguments are swapped so that the larger y comes first: y 0 precedes y -50.
    return CompareFloats(b->GetLocalPosition().y, a->GetLocalPosition().y);
}

void UIGrid::Ctor()
{
    cellWidth = 200.0f;
    cellHeight = 200.0f;
}

void UIGrid::SetRepositionNow(bool value)
{
    // False does not cancel a pending layout.
    if (!value)
        return;
    reposition = true;
    // Enabling is what brings the layout about, through the next Update; requests made before then
    // share one layout.
    SetEnabled(true);
}

// Builds a new list on each call, so a caller may change it without touching the hierarchy;
// RemoveChild relies on this.
ObjectList* UIGrid::GetChildList()
{
    ObjectList* list = NewObjectList<TE::Transform>();
    TE::Transform* t = GetTransform();
    for (int32_t i = 0, count = t->GetChildCount(); i < count; ++i)
    {
        TE::Transform* child = t->GetChild(i);
        // Tests the child's own active flag, not its parents', so a grid under an inactive object
        // still finds its children.
        if (hideInactive && (!IsLive(child) || !child->GetGameObject()->GetActiveSelf()))
            continue;
        if (!IsLive(child) || UIDragAndDropItem::IsDragged(child->GetGameObject()))
            continue;
        list->Add(AsItem(child));
    }
    // CellSnap derives each cell from the child's present position, so the order does not matter
    // to it.
    if (sorting == int32_t(Sorting::None) || arrangement == int32_t(Arrangement::CellSnap))
        return list;
    auto at = [](Tarnix::Canon<0>* item) { return static_cast<TE::Transform*>(Tarnix::ToObject(item)); };
    // Custom without a comparison ends in the virtual Sort, which keeps the hierarchy order unless
    // a subclass overrides it.
    if (sorting == int32_t(Sorting::Alphabetic))
        list->SortBy([&](Tarnix::Canon<0>* a, Tarnix::Canon<0>* b) { return CompareByName(at(a), at(b)); });
    else if (sorting == int32_t(Sorting::Horizontal))
        list->SortBy([&](Tarnix::Canon<0>* a, Tarnix::Canon<0>* b) { return CompareHorizontally(at(a), at(b)); });
    else if (sorting == int32_t(Sorting::Vertical))
        list->SortBy([&](Tarnix::Canon<0>* a, Tarnix::Canon<0>* b) { return CompareVertically(at(a), at(b)); });
    else if (onCustomSort != nullptr)
    {
        // The local keeps one comparison for the whole sort, even if a call replaces the field.
        TransformComparison* compare = onCustomSort;
        list->SortBy([&](Tarnix::Canon<0>* a, Tarnix::Canon<0>* b) { return compare->Invoke(at(a), at(b)); });
    }
    else
        Sort(list);
    return list;
}

// Gathers and sorts again for each call, so a loop over indices is better run on one GetChildList
// result. An index outside the list gives null.
TE::Transform* UIGrid::GetChild(int32_t index)
{
    ObjectList* list = GetChildList();
    return index >= 0 && index < list->size ? ItemOf<TE::Transform>(list, index) : nullptr;
}

// Gives the place in layout order, not the sibling index; a child that was filtered out gives -1.
int32_t UIGrid::GetIndex(TE::Transform* transform)
{
    ObjectList* list = GetChildList();
    for (int32_t i = 0; i < list->size; ++i)
        if (ItemOf<TE::Transform>(list, i) == transform)
            return i;
    return -1;
}

// Lays out at once. The new child's cell follows from the sorting, or from its place among the
// siblings when there is none.
void UIGrid::AddChild(TE::Transform* transform)
{
    if (!IsLive(transform))
        return;
    transform->SetParent(GetTransform(), true);
    ResetPosition(GetChildList());
}

// The flag has no effect: the order depends on the sorting field alone.
void UIGrid::AddChild(TE::Transform* transform, bool)
{
    AddChild(transform);
}

// Takes the transform out of a temporary list and closes the gap, but leaves it parented here, so
// a later layout includes it again unless the caller moves it away or it is filtered out. False
// means that it was not among the laid-out children, and nothing moves.
bool UIGrid::RemoveChild(TE::Transform* transform)
{
    ObjectList* list = GetChildList();
    if (!list->Remove(AsItem(transform)))
        return false;
    ResetPosition(list);
    return true;
}

void UIGrid::Init()
{
    // Set whether or not a panel is found, so a grid outside any panel does not search again at
    // each layout.
    initDone = true;
    Collector::StoreReference(&panel, OxbelTools::FindInParents<UIPanel>(GetTransform()));
}

void UIGrid::Start()
{
    if (!initDone)
        Init();
    const bool smooth = animateSmoothly;
    // The first layout puts children straight into their cells, without springs; the stored
    // setting comes back afterwards.
    animateSmoothly = false;
    Reposition();
    if (!IsLive(this))
        return;
    animateSmoothly = smooth;
    SetEnabled(false);
}

void UIGrid::Update()
{
    Reposition();
    if (IsLive(this))
        SetEnabled(false);
}

void UIGrid::OnValidate()
{
    // Shows changed settings outside play mode only; while playing, a change waits for the next
    // layout.
    if (!TE::Application::GetIsPlaying() && GetEnabled() && GetGameObject()->GetActiveInHierarchy())
        Reposition();
}

void UIGrid::Reposition()
{
    // A layout may be asked for before Start has run, and the constraint below needs the panel.
    if (TE::Application::GetIsPlaying() && !initDone && GetGameObject()->GetActiveInHierarchy())
        Init();
    // The stored flag is turned into Alphabetic once and then cleared, so that a later choice of
    // None holds. A sorting already chosen wins over it.
    if (sorted)
    {
        sorted = false;
        if (sorting == int32_t(Sorting::None))
            sorting = int32_t(Sorting::Alphabetic);
    }
    ResetPosition(GetChildList());
    if (!IsLive(this))
        return;
    if (keepWithinPanel)
        ConstrainWithinPanel();
    if (IsLive(this) && onReposition != nullptr)
        onReposition->Invoke();
}

void UIGrid::ConstrainWithinPanel()
{
    if (!IsLive(panel))
        return;
    panel->ConstrainTarget(GetTransform(), true);
    // Tested again because the panel may not have outlived the call above.
    if (IsLive(panel))
        SyncScrollBars(ScrollViewOf(panel->GetGameObject()), true);
}

// Expects the children in layout order. x counts places along a line and y counts lines; in
// Vertical a line runs downwards. With maxPerLine 3 and cells of 100 by 50, the sixth child has x
// 2 and y 1: Horizontal puts it at (200, -50), Vertical at (100, -100).
void UIGrid::ResetPosition(ObjectList* list)
{
    reposition = false;
    const float width = Cell(cellWidth), height = Cell(cellHeight);
    const bool playing = TE::Application::GetIsPlaying();
    int32_t x = 0, y = 0, maxX = 0, maxY = 0;
    for (int32_t i = 0; i < list->size; ++i)
    {
        TE::Transform* t = ItemOf<TE::Transform>(list, i);
        // Skipped before the counters move, so a dead entry leaves no empty cell.
        if (!IsLive(t))
            continue;
        const TE::Vector3 current = t->GetLocalPosition();
        TE::Vector3 p = current;
        if (arrangement == int32_t(Arrangement::CellSnap))
        {
            // Dividing by a size of 0 is avoided, and that axis keeps its value. With width 100, x
            // 130 snaps to 100 and x 160 to 200.
            if (width > 0.0f)
                p.x = float(TE::Mathf::RoundToInt(p.x / width)) * width;
            if (height > 0.0f)
                p.y = float(TE::Mathf::RoundToInt(p.y / height)) * height;
        }
        else if (arrangement == int32_t(Arrangement::Horizontal))
            p = TE::Vector3{width * float(x), -height * float(y), p.z};
        else
            p = TE::Vector3{width * float(y), -height * float(x), p.z};
        // A child within 0.01 units of its cell needs no spring. With a pivot the distance is not
        // asked for, because p still lacks the shift added below and says nothing about how far
        // the child has to go.
        if (animateSmoothly && playing && (pivot != 0 || TE::Vector3::SqrMagnitude(current - p) >= 0.0001f))
        {
            SpringPosition* spring = SpringPosition::Begin(t->GetGameObject(), p, 15.0f);
            spring->updateScrollView = true;
            spring->useUnscaledTime = true;
        }
        else
            t->SetLocalPosition(p);
        // Taken before the counters advance, so a full last line does not count the empty one
        // after it.
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
        // A maxPerLine of 0 or less never wraps, which gives a single line.
        if (maxPerLine > 0 && x + 1 >= maxPerLine)
        {
            x = 0;
            ++y;
        }
        else
            ++x;
    }
    if (pivot == 0)
        return;
    // The shift spans the distance from the first cell to the last, one cell less than their
    // number. Three by two cells of 100 by 50 with an offset of (0.5, 0.5) give maxX 2, maxY 1, fx
    // 100 and fy -25, so the first child ends at (-100, 25) and the last at (100, -25).
    const TE::Vector2 po = OxbelMath::GetPivotOffset(pivot);
    float fx, fy;
    if (arrangement == int32_t(Arrangement::Horizontal) || arrangement == int32_t(Arrangement::CellSnap))
    {
        fx = TE::Mathf::Lerp(0.0f, width * float(maxX), po.x);
        fy = TE::Mathf::Lerp(-height * float(maxY), 0.0f, po.y);
    }
    else
    {
        // Vertical lines stand side by side, so here maxY measures the width and maxX the height.
        fx = TE::Mathf::Lerp(0.0f, width * float(maxY), po.x);
        fy = TE::Mathf::Lerp(-height * float(maxX), 0.0f, po.y);
    }
    for (int32_t i = 0; i < list->size; ++i)
    {
        TE::Transform* t = ItemOf<TE::Transform>(list, i);
        if (!IsLive(t))
            continue;
        auto* spring = t->GetComponent<SpringPosition>();
        // A child still under way has the shift put into its spring's target; moving only the
        // transform would leave the spring heading for the unshifted cell.
        if (IsLive(spring) && spring->GetEnabled())
        {
            spring->SetEnabled(false);
            spring->target = TE::Vector3{spring->target.x - fx, spring->target.y - fy, spring->target.z};
            spring->SetEnabled(true);
        }
        else
        {
            const TE::Vector3 p = t->GetLocalPosition();
            t->SetLocalPosition(TE::Vector3{p.x - fx, p.y - fy, p.z});
        }
    }
}

void RegisterUIGrid(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = UIGrid;
    // State that is worked out anew in each run stays out of the saved data.
    constexpr uint16_t kRunTime = FieldAttributes::Private | FieldAttributes::NotSerialized;
    Class* grid = ClassBuilder<Self>(game, "", "UIGrid");
    ClassBuilder<UIGridRepositioned>(grid, "OnReposition", TypeAttributes::NestedPublic | TypeAttributes::Sealed).Method("Invoke", &UIGridRepositioned::Invoke);
    ClassBuilder<TransformComparison>(grid, "TransformComparison", TypeAttributes::NestedPublic | TypeAttributes::Sealed)
        .Method("Invoke", &TransformComparison::Invoke);
    // sorted is private yet serialized, so that Reposition can convert a stored flag. The cast at
    // AddChild picks the one-argument overload.
    ClassBuilder<Self>::Extend(grid)
        .Field("arrangement", &Self::arrangement)
        .Field("sorting", &Self::sorting)
        .Field("pivot", &Self::pivot)
        .Field("maxPerLine", &Self::maxPerLine)
        .Field("cellWidth", &Self::cellWidth)
        .Field("cellHeight", &Self::cellHeight)
        .Field("animateSmoothly", &Self::animateSmoothly)
        .Field("hideInactive", &Self::hideInactive)
        .Field("keepWithinPanel", &Self::keepWithinPanel)
        .Field("onReposition", &Self::onReposition, FieldAttributes::Public | FieldAttributes::NotSerialized)
        .Field("onCustomSort", &Self::onCustomSort, FieldAttributes::Public | FieldAttributes::NotSerialized)
        .Field("sorted", &Self::sorted, FieldAttributes::Private).MemberAttribute<TE::SerializeField>()
        .Field("reposition", &Self::reposition, kRunTime)
        .Field("panel", &Self::panel, kRunTime)
        .Field("initDone", &Self::initDone, kRunTime)
        .Constructor<&Self::Ctor>()
        .Method("set_repositionNow", &Self::SetRepositionNow, RH::kAccessor)
        .Method("GetChildList", &Self::GetChildList)
        .Method("GetChild", &Self::GetChild)
        .Method("GetIndex", &Self::GetIndex)
        .Method("AddChild", static_cast<void (Self::*)(TE::Transform*)>(&Self::AddChild))
        .Method("RemoveChild", &Self::RemoveChild)
        .Method("ConstrainWithinPanel", &Self::ConstrainWithinPanel)
        .Method("OnValidate", &Self::OnValidate, MethodAttributes::Private)
        .Method("Init", &Self::Init, MethodAttributes::Family | MethodAttributes::Virtual)
        .Method("Start", &Self::Start, MethodAttributes::Family | MethodAttributes::Virtual)
        .Method("Update", &Self::Update, MethodAttributes::Family | MethodAttributes::Virtual)
        .Method("Sort", &Self::Sort, MethodAttributes::Family | MethodAttributes::Virtual)
        .Method("Reposition", &Self::Reposition, MethodAttributes::Public | MethodAttributes::Virtual)
        .Method("ResetPosition", &Self::ResetPosition, MethodAttributes::Family | MethodAttributes::Virtual);
}
} // namespace Oxbel
