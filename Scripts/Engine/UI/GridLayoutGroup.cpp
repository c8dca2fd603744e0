/*
 * Lays out children in a grid of equal cells. The two CalculateInput passes report the space the
 * grid wants on each axis, and PlaceCells then sizes the children on axis 0 and positions them on
 * both axes on axis 1. The vertical input and the final placing read the rect's current width, so
 * the width must be settled before either runs. The passes share the child list, which the
 * vertical pass uses as the horizontal one left it.
 */
#include "Scripts/Engine/UI/GridLayoutGroup.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"

#include <cmath>
#include <limits>

namespace CanvasUI
{
namespace TE = TrelmEngine;

namespace
{
constexpr int32_t kMaxCells = std::numeric_limits<int32_t>::max();

// The lower bound is tested first: below it gives it even when it passes the upper bound.
int32_t ClampCount(int32_t value, int32_t low, int32_t high)
{
    // With no children the upper bound is 0, so a count of 3 comes back as 0.
    if (value < low)
        return low;
    return value > high ? high : value;
}

// Rows (or columns) for n cells at perLine a line: n / perLine rounded up.
int32_t LinesFor(int32_t n, int32_t perLine)
{
    // 7 cells at 3 a line give 2.33, hence 3 lines. A perLine of kMaxCells gives a tiny fraction,
    // which still rounds up to one line. perLine must not be 0.
    return static_cast<int32_t>(std::ceil(static_cast<float>(n) / static_cast<float>(perLine)));
}

// Lines of a fixed count's other axis: 1 up to the count, else whole lines plus a partial one.
int32_t OtherLines(int32_t n, int32_t count)
{
    // With a count of 3, 7 cells need 3 lines, 6 need 2, and none still give 1.
    if (n <= count)
        return 1;
    return n / count + (n % count > 0 ? 1 : 0);
}
} // namespace

void GridLayoutGroup::Ctor()
{
    LayoutGroup::Ctor();
    // The count of 2 has no effect until a fixed column or row constraint is chosen.
    m_CellSize = {100.0f, 100.0f};
    m_ConstraintCount = 2;
}

void GridLayoutGroup::SetConstraintCount(int32_t value)
{
    // Raised to 1 before it is stored, because the input passes and OtherLines divide by the
    // count.
    SetAndDirty(m_ConstraintCount, value < 1 ? 1 : value);
}

int32_t GridLayoutGroup::CellsThatFit(float length, float padding, float cell, float spacing)
{
    // No positive step: every cell fits on one line.
    if (!(cell + spacing > 0.0f))
        return kMaxCells;
    // One spacing is added to the length because n cells have only n - 1 gaps. Length 340, padding
    // 20, cell 100 and spacing 10 give 330 / 110 = 3 cells. The 0.001 keeps an exact fit from
    // rounding down to 2.
    const float fit = std::floor((length - padding + spacing + 0.001f) / (cell + spacing));
    // Written as a negation so that NaN also ends here. A rect too small for one cell still gets
    // one, so callers can divide by the result.
    if (!(fit >= 1.0f))
        return 1;
    // As a float, kMaxCells rounds up to 2147483648, so anything that reaches the cast fits in
    // int32_t.
    return fit >= static_cast<float>(kMaxCells) ? kMaxCells : static_cast<int32_t>(fit);
}

void GridLayoutGroup::CalculateInputHorizontal()
{
    LayoutGroup::CalculateInputHorizontal();
    const int32_t n = m_LayoutChildren->Count();
    int32_t minColumns = 1;
    int32_t preferredColumns;
    // A fixed row count derives the columns: 7 children in 2 rows give 3.5 - 0.001, rounded up to
    // 4, while 6 give exactly 3. The flexible case can shrink to one column but prefers a
    // near-square grid, so 10 children ask for 4 columns.
    if (m_Constraint == GridConstraint::FixedColumnCount)
        minColumns = preferredColumns = m_ConstraintCount;
    else if (m_Constraint == GridConstraint::FixedRowCount)
        minColumns = preferredColumns =
            static_cast<int32_t>(std::ceil(static_cast<float>(n) / static_cast<float>(m_ConstraintCount) - 0.001f));
    else
        preferredColumns = static_cast<int32_t>(std::ceil(std::sqrt(static_cast<float>(n))));
    const float padding = PaddingOnAxis(0);
    const float step = m_CellSize.x + m_Spacing.x;
    // The step counts a gap after the last column too, so one spacing is taken off: 3 columns of
    // 100 with spacing 10 and padding 20 need 20 + 330 - 10 = 340.
    SetAxisTotals(padding + step * static_cast<float>(minColumns) - m_Spacing.x, padding + step * static_cast<float>(preferredColumns) - m_Spacing.x,
                  -1.0f, 0);
}

void GridLayoutGroup::CalculateInputVertical()
{
    const int32_t n = m_LayoutChildren->Count();
    int32_t minRows;
    // The flexible case wraps at the rect's present width, so a stale width would give the wrong
    // number of rows.
    if (m_Constraint == GridConstraint::FixedColumnCount)
        minRows = static_cast<int32_t>(std::ceil(static_cast<float>(n) / static_cast<float>(m_ConstraintCount) - 0.001f));
    else if (m_Constraint == GridConstraint::FixedRowCount)
        minRows = m_ConstraintCount;
    else
        minRows = LinesFor(n, CellsThatFit(RectSize(0), PaddingOnAxis(0), m_CellSize.x, m_Spacing.x));
    const float space = PaddingOnAxis(1) + (m_CellSize.y + m_Spacing.y) * static_cast<float>(minRows) - m_Spacing.y;
    // Minimum and preferred are equal because the row count is already decided here.
    SetAxisTotals(space, space, -1.0f, 1);
}

void GridLayoutGroup::PlaceCells(int32_t axis)
{
    const int32_t n = m_LayoutChildren->Count();
    if (axis == 0)
    {
        for (int32_t i = 0; i < n; ++i)
        {
            TE::RectTransform* child = (*m_LayoutChildren)[i];
            if (!IsAlive(child))
                continue;
            // With both anchors at the parent's upper left corner, the size delta is the child's
            // whole size and not an offset from a stretched one.
            child->SetAnchorMin({0.0f, 1.0f});
            child->SetAnchorMax({0.0f, 1.0f});
            child->SetSizeDelta(m_CellSize);
        }
        return;
    }
    int32_t cellsX;
    int32_t cellsY;
    if (m_Constraint == GridConstraint::FixedColumnCount)
    {
        cellsX = m_ConstraintCount;
        cellsY = OtherLines(n, cellsX);
    }
    else if (m_Constraint == GridConstraint::FixedRowCount)
    {
        cellsY = m_ConstraintCount;
        cellsX = OtherLines(n, cellsY);
    }
    else
    {
        cellsX = CellsThatFit(RectSize(0), PaddingOnAxis(0), m_CellSize.x, m_Spacing.x);
        cellsY = CellsThatFit(RectSize(1), PaddingOnAxis(1), m_CellSize.y, m_Spacing.y);
    }
    // The low bit of the corner means right and the next bit means lower, so LowerLeft (2) flips
    // only y. The GridCorner values must keep this pattern.
    const int32_t corner = static_cast<int32_t>(m_StartCorner);
    const bool flipX = corner % 2 == 1;
    const bool flipY = corner / 2 == 1;
    const bool byRows = m_StartAxis == GridAxis::Horizontal;
    // Cells placed along the start axis before the next line begins.
    const int32_t perMain = byRows ? cellsX : cellsY;
    int32_t usedX;
    int32_t usedY;
    if (byRows)
    {
        // Only occupied cells count, so 2 children in a row with room for 5 are aligned as a block
        // of 2. A flipped corner also mirrors within this block.
        usedX = ClampCount(cellsX, 1, n);
        usedY = ClampCount(cellsY, 1, LinesFor(n, perMain));
    }
    else
    {
        usedY = ClampCount(cellsY, 1, n);
        usedX = ClampCount(cellsX, 1, LinesFor(n, perMain));
    }
    // One gap fewer than cells: 3 columns of 100 with spacing 10 take 320.
    const float requiredX = static_cast<float>(usedX) * m_CellSize.x + static_cast<float>(usedX - 1) * m_Spacing.x;
    const float requiredY = static_cast<float>(usedY) * m_CellSize.y + static_cast<float>(usedY - 1) * m_Spacing.y;
    const float startX = StartOffset(0, requiredX);
    const float startY = StartOffset(1, requiredY);
    for (int32_t i = 0; i < n; ++i)
    {
        // By rows with 3 a line, child 5 lands at x 2, y 1. From a right corner with 3 columns
        // used, x becomes 0.
        int32_t x = byRows ? i % perMain : i / perMain;
        int32_t y = byRows ? i / perMain : i % perMain;
        if (flipX)
            x = usedX - 1 - x;
        if (flipY)
            y = usedY - 1 - y;
        TE::RectTransform* child = (*m_LayoutChildren)[i];
        PlaceChildSized(child, 0, startX + (m_CellSize.x + m_Spacing.x) * static_cast<float>(x), m_CellSize.x);
        PlaceChildSized(child, 1, startY + (m_CellSize.y + m_Spacing.y) * static_cast<float>(y), m_CellSize.y);
    }
}

void RegisterGridLayoutGroup(Tarnix::Image* image)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using G = GridLayoutGroup;
    constexpr uint16_t kStored = FieldAttributes::Family;
    ClassBuilder<GridCorner>(image, kNamespace, "GridCorner");
    ClassBuilder<GridAxis>(image, kNamespace, "GridAxis");
    ClassBuilder<GridConstraint>(image, kNamespace, "GridConstraint");
    // MemberAttribute names no member, so it goes with the Field call just before it; keep each
    // pair together when adding or moving fields.
    ClassBuilder<G>(image, kNamespace, "GridLayoutGroup")
        .Field("m_StartCorner", &G::m_StartCorner, kStored)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_StartAxis", &G::m_StartAxis, kStored)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_CellSize", &G::m_CellSize, kStored)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_Spacing", &G::m_Spacing, kStored)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_Constraint", &G::m_Constraint, kStored)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_ConstraintCount", &G::m_ConstraintCount, kStored)
        .MemberAttribute<TE::SerializeField>()
        .Constructor<&G::Ctor>()
        .Method("get_startCorner", &G::GetStartCorner, RH::kAccessor)
        .Method("set_startCorner", &G::SetStartCorner, RH::kAccessor)
        .Method("get_startAxis", &G::GetStartAxis, RH::kAccessor)
        .Method("set_startAxis", &G::SetStartAxis, RH::kAccessor)
        .Method("get_cellSize", &G::GetCellSize, RH::kAccessor)
        .Method("set_cellSize", &G::SetCellSize, RH::kAccessor)
        .Method("get_spacing", &G::GetSpacing, RH::kAccessor)
        .Method("set_spacing", &G::SetSpacing, RH::kAccessor)
        .Method("get_constraint", &G::GetConstraint, RH::kAccessor)
        .Method("set_constraint", &G::SetConstraint, RH::kAccessor)
        .Method("get_constraintCount", &G::GetConstraintCount, RH::kAccessor)
        .Method("set_constraintCount", &G::SetConstraintCount, RH::kAccessor)
        .Method("CalculateInputHorizontal", &G::CalculateInputHorizontal, RH::kOverride)
        .Method("CalculateInputVertical", &G::CalculateInputVertical, RH::kOverride)
        .Method("ApplyLayoutHorizontal", &G::ApplyLayoutHorizontal, RH::kOverride)
        .Method("ApplyLayoutVertical", &G::ApplyLayoutVertical, RH::kOverride)
        .Method("PlaceCells", &G::PlaceCells, MethodAttributes::Private);
}
} // namespace CanvasUI
