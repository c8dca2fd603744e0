#include "Modules/Physics2D/Public/ColliderTilingExtension.h"

#include "Modules/Physics2D/Public/ColliderTilingExtensionTransfer.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Object.h"

#include <cmath>

namespace
{
    void OnSpriteTilingPropertyChangeMessage(Object* receiver, int, void* data)
    {
        ColliderTilingExtension* extension = dynamic_cast<ColliderTilingExtension*>(receiver);
        if (extension != nullptr && data != nullptr)
            extension->OnSpriteTilingPropertyChange(*static_cast<const SpriteTilingProperty*>(data));
    }

    bool IsFiniteVector(const Vector2f& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
}

bool SpriteTilingProperty::operator==(const SpriteTilingProperty& other) const
{
    return border.x == other.border.x && border.y == other.border.y && border.z == other.border.z && border.w == other.border.w &&
           pivot == other.pivot && oldSize == other.oldSize && newSize == other.newSize && drawMode == other.drawMode &&
           adaptiveTiling == other.adaptiveTiling && std::fabs(adaptiveTilingThreshold - other.adaptiveTilingThreshold) <= 1e-6f;
}

bool SpriteTilingProperty::IsFinite() const
{
    return std::isfinite(border.x) && std::isfinite(border.y) && std::isfinite(border.z) && std::isfinite(border.w) && IsFiniteVector(pivot) &&
           IsFiniteVector(oldSize) && IsFiniteVector(newSize) && oldSize.x >= 0.0f && oldSize.y >= 0.0f && newSize.x >= 0.0f && newSize.y >= 0.0f;
}

void ColliderTilingExtension::RegisterTilingMessage(const TypeRecord* colliderType)
{
    GetMessageHandler().RegisterMessageCallback(colliderType, EngineMessages::kOnSpriteTilingPropertyChangeMessage, &OnSpriteTilingPropertyChangeMessage, nullptr);
}

void ColliderTilingExtension::SetAutoTiling(bool autoTiling)
{
    if (autoTiling == m_AutoTiling)
        return;
    m_AutoTiling = autoTiling;
    if (m_SpriteTilingProperty.drawMode != SpriteTilingProperty::kSimple)
        OnTilingChanged();
}

void ColliderTilingExtension::OnSpriteTilingPropertyChange(const SpriteTilingProperty& value)
{
    if (value == m_SpriteTilingProperty)
        return;
    m_SpriteTilingProperty = value;
    if (m_AutoTiling)
        OnTilingChanged();
}
