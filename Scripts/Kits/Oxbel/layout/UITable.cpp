/*
 * Lays children out in columns and rows sized by their contents. Reposition collects and orders
 * them with GetChildList, then RepositionVariableSize measures them all before it places any,
 * since a column's width is known only once its widest child has been seen. Start makes the first
 * layout; SetRepositionNow requests later ones by marking the table pending and enabling it until
 * LateUpdate has run. The comparisons by name and position are shared with UIGrid. Registration
 * also fills two kit links, through which a table can be found above an object and asked for a
 * layout by way of its base type.
 */
#include "Scripts/Kits/Oxbel/layout/UITable.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/Bounds.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/core/KitLinks.h"
#include "Scripts/Kits/Oxbel/layout/UIGrid.h"
#include "Scripts/Kits/Oxbel/tools/OxbelMath.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/tweens/SpringPosition.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

#include <algorithm>
#include <vector>

namespace Oxbel
{
using Tarnix::Collector;

namespace
{
// Casts without checking the type, so the lists handed in must hold transforms only.
TE::Transform* TableChildAt(Tarnix::Canon<0>* item)
{
    return static_cast<TE::Transform*>(Tarnix::ToObject(item));
}

// The empty box at the origin: every column and row box starts as it.
TE::Bounds Empty()
{
    return TE::Bounds{};
}
} // namespace

void UITableRepositionCallback::Invoke()
{
    MulticastDelegate::Invoke(nullptr, nullptr);
}

void UITable::Ctor()
{
    hideInactive = true;
}

void UITable::SetRepositionNow(bool value)
{
    if (!value)
        return;
    repositionPending = true;
    // The work waits for LateUpdate, so requests made before it share one layout, which sees all
    // the changes made by then.
    SetEnabled(true);
}

ObjectList* UITable::GetChildList()
{
    ObjectList* list = NewObjectList<TE::Transform>();
    TE::Transform* t = GetTransform();
    for (int32_t i = 0, count = t->GetChildCount(); i < count; ++i)
    {
        TE::Transform* child = t->GetChild(i);
        // Looks at the whole parent chain, where UIGrid looks at the child alone: with
        // hideInactive, an inactive table finds no children and places nothing.
        if (hideInactive && (!IsLive(child) || !child->GetGameObject()->GetActiveInHierarchy()))
            continue;
        list->Add(AsItem(child));
    }
    if (sorting == int32_t(Sorting::None))
        return list;
    if (sorting == int32_t(Sorting::Alphabetic))
        list->SortBy([](Tarnix::Canon<0>* a, Tarnix::Canon<0>* b) { return CompareByName(TableChildAt(a), TableChildAt(b)); });
    else if (sorting == int32_t(Sorting::Horizontal))
        list->SortBy([](Tarnix::Canon<0>* a, Tarnix::Canon<0>* b) { return CompareHorizontally(TableChildAt(a), TableChildAt(b)); });
    else if (sorting == int32_t(Sorting::Vertical))
        list->SortBy([](Tarnix::Canon<0>* a, Tarnix::Canon<0>* b) { return CompareVertically(TableChildAt(a), TableChildAt(b)); });
    else if (onCustomSort != nullptr)
    {
        // Captured by value, so the whole sort uses one comparison even if a call replaces the
        // field.
        TransformComparison* compare = onCustomSort;
        list->SortBy([compare](Tarnix::Canon<0>* a, Tarnix::Canon<0>* b) { return compare->Invoke(TableChildAt(a), TableChildAt(b)); });
    }
    else
        Sort(list);
    return list;
}

// Reached when the sorting is Custom but no comparison is set; a subclass can override it with an
// order of its own. The default goes by name, where UIGrid leaves the children as they are.
void UITable::Sort(ObjectList* list)
{
    list->SortBy([](Tarnix::Canon<0>* a, Tarnix::Canon<0>* b) { return CompareByName(TableChildAt(a), TableChildAt(b)); });
}

void UITable::Start()
{
    // Comes before the layout because Reposition needs the panel for its constraint.
    Init();
    Reposition();
    if (IsLive(this))
        SetEnabled(false);
}

void UITable::Init()
{
    initDone = true;
    Collector::StoreReference(&panel, OxbelTools::FindInParents<UIPanel>(GetTransform()));
}

void UITable::LateUpdate()
{
    // Being enabled does not by itself mean that a layout was asked for; with none pending, the
    // table just switches itself off again.
    if (repositionPending)
        Reposition();
    if (IsLive(this))
        SetEnabled(false);
}

void UITable::OnValidate()
{
    // Outside play mode a changed setting shows at once; while playing it waits for the next
    // layout.
    if (!TE::Application::GetIsPlaying() && GetEnabled() && GetGameObject()->GetActiveInHierarchy())
        Reposition();
}

void UITable::Reposition()
{
    // A call ahead of Start still needs the panel; later calls find initDone set and skip the
    // search.
    if (TE::Application::GetIsPlaying() && !initDone && GetEnabled() && GetGameObject()->GetActiveInHierarchy())
        Init();
    repositionPending = false;
    ObjectList* children = GetChildList();
    // An empty table has nothing to measure, but the constraint and the callback below still run.
    if (children->size > 0)
        RepositionVariableSize(children);
    if (!IsLive(this))
        return;
    if (keepWithinPanel && IsLive(panel))
    {
        panel->ConstrainTarget(GetTransform(), true);
        if (IsLive(panel))
            SyncScrollBars(ScrollViewOf(panel->GetGameObject()), true);
    }
    if (IsLive(this) && onReposition != nullptr)
        onReposition->Invoke();
}

void UITable::RepositionVariableSize(ObjectList* children)
{
    const int32_t n = children->size;
    // More columns than children leave the rest empty: no more boxes than children are needed.
    const int32_t columnCount = columns > 0 ? std::min(columns, n) : n;
    // Integer division plus one leaves room for a partly filled last row: 7 children in 3 columns
    // need 3 rows, while 6 children get a third row that stays unused. With columns at 0 or less,
    // all children stand in one row.
    const int32_t rowCount = columns > 0 ? n / columns + 1 : 1;
    std::vector<TE::Bounds> cells(size_t(rowCount) * size_t(std::max(columnCount, 1)), Empty());
    std::vector<TE::Bounds> columnBoxes(size_t(std::max(columnCount, 1)), Empty()), rowBoxes(size_t(rowCount), Empty());
    int32_t x = 0, y = 0;
    for (int32_t i = 0; i < n; ++i)
    {
        TE::Transform* t = TableChildAt(children->buffer->Data()[i]);
        TE::Bounds b = OxbelMath::CalculateRelativeWidgetBoundsSelf(t, !hideInactive);
        const TE::Vector3 scale = t->GetLocalScale();
        // The bounds are in the child's own units and its scale turns them into the table's: -50
        // to 50 at scale 0.5 becomes -25 to 25.
        b.SetMinMax(TE::Vector3::Scale(b.GetMin(), scale), TE::Vector3::Scale(b.GetMax(), scale));
        cells[size_t(y) * size_t(columnCount) + size_t(x)] = b;
        // The boxes grow from the origin, so they always contain the child's own zero point:
        // contents from 20 to 50 make a column 50 wide, not 30.
        columnBoxes[size_t(x)].GrowToInclude(b);
        rowBoxes[size_t(y)].GrowToInclude(b);
        if (++x >= columnCount && columns > 0)
        {
            x = 0;
            ++y;
        }
    }
    const TE::Vector2 align = OxbelMath::GetPivotOffset(cellAlignment);
    float xOffset = 0.0f, yOffset = 0.0f;
    // This pass must step through the cells exactly as the first one did, because x and y index
    // the boxes filled there.
    x = y = 0;
    for (int32_t i = 0; i < n; ++i)
    {
        TE::Transform* t = TableChildAt(children->buffer->Data()[i]);
        const TE::Bounds b = cells[size_t(y) * size_t(columnCount) + size_t(x)];
        const TE::Bounds c = columnBoxes[size_t(x)], r = rowBoxes[size_t(y)];
        const TE::Vector3 bMin = b.GetMin(), bMax = b.GetMax(), cMin = c.GetMin(), cMax = c.GetMax(), rMin = r.GetMin(), rMax = r.GetMax();
        // The offset plus extents minus centre puts the child's left edge at the column's start,
        // and the Lerp term adds a share of the free width. A child from -20 to 20 in a first
        // column 100 wide, with align.x 0.5 and padding 5, lands at 0 + 20 - 0 + 30 + 5 = 55.
        const float px = xOffset + b.extents.x - b.center.x - TE::Mathf::Lerp(0.0f, (bMax.x - bMin.x) - (cMax.x - cMin.x), align.x) + padding.x;
        float py;
        // Going down, the child's top edge starts at the row's top; going up, its bottom edge
        // starts at the row's bottom. In both, an align.y of 1 means the top of the row: going
        // down, a child 20 high in a row of 50 then stays there, and with 0 it drops by 30.
        if (direction == int32_t(Direction::Down))
            py = -yOffset - b.extents.y - b.center.y + TE::Mathf::Lerp((bMax.y - bMin.y) - (rMax.y - rMin.y), 0.0f, align.y) - padding.y;
        else
            py = yOffset + b.extents.y - b.center.y - TE::Mathf::Lerp(0.0f, (bMax.y - bMin.y) - (rMax.y - rMin.y), align.y) + padding.y;
        t->SetLocalPosition(TE::Vector3{px, py, t->GetLocalPosition().z});
        // Padding counts on both sides of a column: a width of 100 with padding 5 advances by 110.
        xOffset += c.GetSize().x + 2.0f * padding.x;
        if (++x >= columnCount && columns > 0)
        {
            x = 0;
            ++y;
            xOffset = 0.0f;
            yOffset += r.GetSize().y + 2.0f * padding.y;
        }
    }
    if (pivot == 0)
        return;
    const TE::Vector2 q = OxbelMath::GetPivotOffset(pivot);
    TE::Transform* self = GetTransform();
    // Measured after the children are placed, so that the shift fits the block as it now stands. A
    // size of 300 by 200 with an offset of (0.5, 0.5) gives fx 150 and fy -100, which moves
    // children 150 to the left and 100 up.
    const TE::Bounds whole = OxbelMath::CalculateRelativeWidgetBoundsSelf(self);
    const float fx = TE::Mathf::Lerp(0.0f, whole.GetSize().x, q.x), fy = TE::Mathf::Lerp(-whole.GetSize().y, 0.0f, q.y);
    for (int32_t i = 0, count = self->GetChildCount(); i < count; ++i)
    {
        TE::Transform* t = self->GetChild(i);
        if (auto* spring = t->GetComponent<SpringPosition>(); IsLive(spring))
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

void RegisterUITable(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = UITable;
    // These fields are found or set anew in each run, so they are not saved with the object.
    constexpr uint16_t kRunTime = FieldAttributes::Private | FieldAttributes::NotSerialized;
    Class* table = ClassBuilder<Self>(game, "", "UITable");
    ClassBuilder<UITableRepositionCallback>(table, "RepositionCallback", TypeAttributes::NestedPublic | TypeAttributes::Sealed)
        .Method("Invoke", &UITableRepositionCallback::Invoke);
    ClassBuilder<Self>::Extend(table)
        .Field("columns", &Self::columns)
        .Field("direction", &Self::direction)
        .Field("sorting", &Self::sorting)
        .Field("pivot", &Self::pivot)
        .Field("cellAlignment", &Self::cellAlignment)
        .Field("hideInactive", &Self::hideInactive)
        .Field("keepWithinPanel", &Self::keepWithinPanel)
        .Field("padding", &Self::padding)
        .Field("onReposition", &Self::onReposition, FieldAttributes::Public | FieldAttributes::NotSerialized)
        .Field("onCustomSort", &Self::onCustomSort, FieldAttributes::Public | FieldAttributes::NotSerialized)
        .Field("panel", &Self::panel, kRunTime)
        .Field("initDone", &Self::initDone, kRunTime)
        .Field("repositionPending", &Self::repositionPending, kRunTime)
        .Constructor<&Self::Ctor>()
        .Method("set_repositionNow", &Self::SetRepositionNow, RH::kAccessor)
        .Method("GetChildList", &Self::GetChildList)
        .Method("RepositionVariableSize", &Self::RepositionVariableSize, MethodAttributes::Family)
        .Method("OnValidate", &Self::OnValidate, MethodAttributes::Private)
        .Method("Sort", &Self::Sort, MethodAttributes::Family | MethodAttributes::Virtual)
        .Method("Start", &Self::Start, MethodAttributes::Family | MethodAttributes::Virtual)
        .Method("Init", &Self::Init, MethodAttributes::Family | MethodAttributes::Virtual)
        .Method("LateUpdate", &Self::LateUpdate, MethodAttributes::Family | MethodAttributes::Virtual)
        .Method("Reposition", &Self::Reposition, MethodAttributes::Public | MethodAttributes::Virtual);
    KitLinks& links = GetKitLinks();
    // Hands the table out as a plain MonoBehaviour, so a caller needs no knowledge of UITable;
    // null means that no table was found.
    links.tableAbove = [](TE::GameObject* gameObject) -> TE::MonoBehaviour* {
        if (!IsLive(gameObject))
            return nullptr;
        auto* table = OxbelTools::FindInParents<UITable>(gameObject->GetTransform());
        return IsLive(table) ? table : nullptr;
    };
    links.repositionTable = [](TE::MonoBehaviour* table) {
        // The argument may be any behaviour, so its class is checked before the cast and other
        // classes are ignored. The call only requests the layout, which follows in LateUpdate.
        if (IsLive(table) && UITable::StaticClass()->IsAssignableFrom(table->GetClass()))
            static_cast<UITable*>(table)->SetRepositionNow(true);
    };
}
} // namespace Oxbel
