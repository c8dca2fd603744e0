#pragma once
// ColliderTilingExtension: the second base of the box and polygon colliders. It keeps the sprite
// renderer's tiling values ("OnSpriteTilingPropertyChange") and, with auto-tiling set, has the
// collider rebuilt from the sprite's sliced or tiled shape when they change. Main thread.

#include "Runtime/2D/SpriteRenderer/SpriteTilingProperty.h"

#include <cstdint>

class Collider2D;
struct AABB;

class ColliderTilingExtension
{
public:
    virtual ~ColliderTilingExtension() {}

    // Registers the message handler for the collider class.
    static void RegisterTilingMessage(const struct TypeRecord* colliderType);

    virtual void ResetTiling() { m_AutoTiling = false; }
    // Rebuilds the collider's shapes.
    virtual void OnTilingChanged() = 0;

    bool GetAutoTiling() const { return m_AutoTiling; }
    void SetAutoTiling(bool autoTiling);
    const SpriteTilingProperty& GetSpriteTilingProperty() const { return m_SpriteTilingProperty; }
    // Auto-tiling set and a sprite drawn other than plainly.
    bool IsAutoTilingActive() const { return m_AutoTiling && m_SpriteTilingProperty.drawMode != SpriteTilingProperty::kSimple; }
    // Stores a changed value; rebuilds when auto-tiling is set.
    void OnSpriteTilingPropertyChange(const SpriteTilingProperty& value);

    // The tiling block of the stored layout.
    template<class TransferFunction>
    void TransferTiling(TransferFunction& transfer);

protected:
    bool m_AutoTiling = false;
    SpriteTilingProperty m_SpriteTilingProperty;
};
