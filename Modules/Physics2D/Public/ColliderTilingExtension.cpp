/*
 * Receives the sprite renderer's tiling values and the auto-tiling switch, and asks the collider
 * for a rebuild through OnTilingChanged when a change can alter its shape.
 */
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
        // The receiver arrives as an Object, which is unrelated to this second base, so only a
        // dynamic_cast can cross over to it.
        ColliderTilingExtension* extension = dynamic_cast<ColliderTilingExtension*>(receiver);
        if (extension != nullptr && data != nullptr)
            extension->OnSpriteTilingPropertyChange(*static_cast<const SpriteTilingProperty*>(data));
    }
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
    // Switching off rebuilds too, to drop the tiled shape; a simply drawn sprite has the same
    // shape either way.
    if (m_SpriteTilingProperty.drawMode != SpriteTilingProperty::kSimple)
        OnTilingChanged();
}

void ColliderTilingExtension::OnSpriteTilingPropertyChange(const SpriteTilingProperty& value)
{
    if (value == m_SpriteTilingProperty)
        return;
    // Stored even with auto-tiling off, so a later SetAutoTiling(true) builds from current values.
    m_SpriteTilingProperty = value;
    if (m_AutoTiling)
        OnTilingChanged();
}
