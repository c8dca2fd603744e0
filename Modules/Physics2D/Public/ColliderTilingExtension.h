#pragma once
// ColliderTilingExtension: the second base of the box and polygon colliders. It keeps the sprite
// renderer's tiling values ("OnSpriteTilingPropertyChange") and, with auto-tiling set, has the
// collider rebuilt from the sprite's sliced or tiled shape when they change. Main thread.

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/SerializeDeclaration.h"

#include <cstdint>

class Collider2D;
struct AABB;

// A sprite renderer's tiling values; sizes and border in world units.
struct SpriteTilingProperty
{
    enum DrawMode : int32_t
    {
        kSimple = 0,
        kSliced = 1,
        kTiled = 2
    };

    Vector4f border = Vector4f(0.0f, 0.0f, 0.0f, 0.0f); // left, bottom, right, top
    Vector2f pivot = Vector2f(0.0f, 0.0f);              // fraction of the sprite's size
    Vector2f oldSize = Vector2f(0.0f, 0.0f);            // the sprite's own size
    Vector2f newSize = Vector2f(0.0f, 0.0f);            // the size it is drawn at
    int32_t drawMode = kSimple;
    bool adaptiveTiling = false;
    float adaptiveTilingThreshold = 0.0f;

    // Every field equal, the thresholds within 1e-6.
    bool operator==(const SpriteTilingProperty& other) const;
    bool operator!=(const SpriteTilingProperty& other) const { return !(*this == other); }
    // Every float finite and every size at least 0: what the tiling generator can use.
    bool IsFinite() const;

    static const char* GetTypeString() { return "SpriteTilingProperty"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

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
