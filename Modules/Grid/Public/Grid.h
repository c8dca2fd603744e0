#pragma once
// Grid: the component that lays cells out in its game object's space with one of the four
// cell layouts (CellLayout.h) and an axis swizzle (GridSwizzle.h).
//
// Every change of its dimensions (the four setters, enabling and disabling, leaving its
// manager, creation from code) sends "OnGridDimensionsChanged" to its own game object and to
// every object below it, except below a nested grid that is enabled: that one speaks for its
// own subtree. Receivers may destroy anything, the grid included; the walk re-checks each
// object before it goes on.
//
// Invariants after loading (CheckConsistency) and kept by the setters: size finite and >= 0,
// gap finite and >= -size (SetCellSize does not re-clamp the gap), no gap in Hexagon, layout
// 0-3, swizzle 0-5 (any other acts as XYZ where one is met). Main thread only.

#include "Modules/Grid/Public/GridLayout.h"
#include "Runtime/Serialize/SerializeDeclaration.h"

struct CellLayoutParams;
class ICellLayout;

class Grid : public GridLayout
{
    TRELM_DECLARE_OBJECT_CLASS(Grid, GridLayout)
    TRELM_DECLARE_SERIALIZE(Grid)
public:
    explicit Grid(MemLabelId label);

    // Size (1, 1, 1), no gap, Rectangle, XYZ.
    void Reset() override;
    // Repairs loaded values: non-finite size -> (1, 1, 1), negative size components -> 0,
    // non-finite gap -> 0, gap below -size -> -size, gap 0 in Hexagon, layout and swizzle out
    // of range -> 0.
    void CheckConsistency() override;
    // Notifies after the behaviour part when mode is 0 or has bit 4 or 16.
    void AwakeFromLoad(int mode) override;
    // Notifies whether or not the value changed.
    void SetEnabled(bool enabled) override;
    void AddToManager() override {}
    void RemoveFromManager() override;

    // A non-finite component: nothing. Negative components become 0; the gap is kept.
    void SetCellSize(const Vector3f& size);
    // A non-finite component: nothing. Hexagon takes no gap: warning, gap 0. Otherwise
    // clamped to -size per component. Notifies in both cases.
    void SetCellGap(const Vector3f& gap);
    // The same value: nothing. A value outside 0-3: warning, nothing changed, no
    // notification. Hexagon clears the gap.
    void SetCellLayout(int32_t layout);
    // A value outside 0-5: warning, nothing changed, no notification. Otherwise stored and
    // notified (the same value too).
    void SetCellSwizzle(int32_t swizzle);

    // "OnGridDimensionsChanged" to the game object and down the hierarchy (see above).
    void NotifyDimensionsChanged();

    Vector3f GetCellSize() const override { return m_CellSize; }
    Vector3f GetCellGap() const override { return m_CellGap; }
    int32_t GetCellLayout() const override { return m_CellLayout; }
    int32_t GetCellSwizzle() const override { return m_CellSwizzle; }

    Vector3f CellToLocal(const Vector3Int& cell) const override;
    Vector3Int LocalToCell(const Vector3f& localPosition) const override;
    Vector3f CellToLocalInterpolated(const Vector3f& cell) const override;
    Vector3f LocalToCellInterpolated(const Vector3f& localPosition) const override;
    Vector3f CellToWorld(const Vector3Int& cell) const override;
    Vector3Int WorldToCell(const Vector3f& worldPosition) const override;
    Vector3f LocalToWorld(const Vector3f& localPosition) const override;
    Vector3f WorldToLocal(const Vector3f& worldPosition) const override;
    AABB GetBoundsLocal(const Vector3Int& cell) const override;
    AABB GetBoundsLocal(const Vector3f& origin, const Vector3f& size) const override;
    int32_t GetCellShapeVertexCount() const override;
    const Vector3f* GetCellShapeVertices() const override;
    Vector3f GetLayoutCellCenter() const override;

protected:
    ~Grid() override {}

private:
    // Built afresh from the virtual getters for every operation.
    CellLayoutParams GetParams() const;
    const ICellLayout& GetLayoutImpl() const;

    Vector3f m_CellSize;
    Vector3f m_CellGap;
    int32_t m_CellLayout;
    int32_t m_CellSwizzle;
};
