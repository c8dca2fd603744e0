#pragma once
// GridLayoutGroup: gives every child one cell size and places the children in a grid, row by
// row or column by column from a start corner, as many columns (or rows) as fit, or as many as a
// fixed column or row count asks for. Main thread.
#include "Scripts/Engine/UI/LayoutGroup.h"

namespace CanvasUI
{
enum class GridCorner : int32_t
{
    UpperLeft = 0,
    UpperRight = 1,
    LowerLeft = 2,
    LowerRight = 3,
};
TARNIX_ENUM(GridCorner)

enum class GridAxis : int32_t
{
    Horizontal = 0,
    Vertical = 1,
};
TARNIX_ENUM(GridAxis)

enum class GridConstraint : int32_t
{
    Flexible = 0,
    FixedColumnCount = 1,
    FixedRowCount = 2,
};
TARNIX_ENUM(GridConstraint)

class GridLayoutGroup : public LayoutGroup
{
    TARNIX_CLASS(GridLayoutGroup, LayoutGroup)
public:
    void Ctor();

    GridCorner GetStartCorner() { return m_StartCorner; }
    void SetStartCorner(GridCorner value) { SetAndDirty(m_StartCorner, value); }
    GridAxis GetStartAxis() { return m_StartAxis; }
    void SetStartAxis(GridAxis value) { SetAndDirty(m_StartAxis, value); }
    TrelmEngine::Vector2 GetCellSize() { return m_CellSize; }
    void SetCellSize(TrelmEngine::Vector2 value) { SetAndDirty(m_CellSize, value); }
    TrelmEngine::Vector2 GetSpacing() { return m_Spacing; }
    void SetSpacing(TrelmEngine::Vector2 value) { SetAndDirty(m_Spacing, value); }
    GridConstraint GetConstraint() { return m_Constraint; }
    void SetConstraint(GridConstraint value) { SetAndDirty(m_Constraint, value); }
    int32_t GetConstraintCount() { return m_ConstraintCount; }
    // At least 1.
    void SetConstraintCount(int32_t value);

    void CalculateInputHorizontal() override;
    void CalculateInputVertical() override;
    void ApplyLayoutHorizontal() override { PlaceCells(0); }
    void ApplyLayoutVertical() override { PlaceCells(1); }
    // Axis 0 sizes every child to the cell; axis 1 positions them on both axes.
    void PlaceCells(int32_t axis);

    GridCorner m_StartCorner;
    GridAxis m_StartAxis;
    TrelmEngine::Vector2 m_CellSize;
    TrelmEngine::Vector2 m_Spacing;
    GridConstraint m_Constraint;
    int32_t m_ConstraintCount;

private:
    // How many cells of the size (and the spacing) fit into the length after the padding.
    static int32_t CellsThatFit(float length, float padding, float cell, float spacing);
};

void RegisterGridLayoutGroup(Tarnix::Image* image);
} // namespace CanvasUI
