/*
 * Gives senders and receivers one shared object per message, so both sides use the same messageID.
 * A sender passes the identifier with an untyped data pointer, as DependentsList::SendMessageToAll
 * does, and the handler finds the receiver's callback by that number. The compiler therefore
 * cannot check the data against the message's parameter type; the definitions in
 * EngineMessages.cpp say what it is. Adding a message takes a declaration here and a definition
 * there.
 */
#pragma once
// The messages the engine sends, one identifier each. Numbered at start-up by
// MessageHandler::Initialize; until then every messageID reads -1.

#include "Runtime/BaseClasses/MessageIdentifier.h"

// Message parameter types that name engine classes not built yet read null until those classes
// exist; "unregistered" types are records that are never registered.
namespace EngineMessages
{
    // The three trigger messages have a Collider parameter but a null type pointer, so the type
    // record cannot tell a caller what to pass.
    extern MessageIdentifier kOnTriggerEnterMessage;
    extern MessageIdentifier kOnTriggerExitMessage;
    extern MessageIdentifier kOnTriggerStayMessage;
    // The three collision messages carry NonObjectTypes::Collision and their 2D counterparts
    // Collision2D, so data for one family must not be sent with the other.
    extern MessageIdentifier kOnCollisionEnterMessage;
    extern MessageIdentifier kOnCollisionExitMessage;
    extern MessageIdentifier kOnCollisionStayMessage;
    extern MessageIdentifier kOnJointBreakMessage;
    extern MessageIdentifier kOnDidVelocityChangeMessage;
    // Points to a record that is never registered: the type pointer is non-null, yet it leads to
    // no registered class.
    extern MessageIdentifier kOnControllerColliderHitMessage;
    extern MessageIdentifier kForceRecreateColliderMessage;
    extern MessageIdentifier kOnTriggerEnter2DMessage;
    extern MessageIdentifier kOnTriggerExit2DMessage;
    extern MessageIdentifier kOnTriggerStay2DMessage;
    extern MessageIdentifier kOnCollisionEnter2DMessage;
    extern MessageIdentifier kOnCollisionExit2DMessage;
    extern MessageIdentifier kOnCollisionStay2DMessage;
    extern MessageIdentifier kOnJointBreak2DMessage;
    extern MessageIdentifier kOnCompositeColliderAddedMessage;
    extern MessageIdentifier kOnCompositeColliderRemovedMessage;
    extern MessageIdentifier kOnAnimatorMoveMessage;
    extern MessageIdentifier kOnAnimatorMoveBuiltinMessage;
    extern MessageIdentifier kOnAnimatorIKMessage;
    extern MessageIdentifier kOnDidModifyAnimatorControllerMessage;
    extern MessageIdentifier kOnDidModifyOverrideClipMessage;
    extern MessageIdentifier kOnDidModifyMotionMessage;
    extern MessageIdentifier kOnDidDeleteMotionMessage;
    extern MessageIdentifier kOnDidModifyAvatarMessage;
    extern MessageIdentifier kOnDidChangeMotionEventsMessage;
    extern MessageIdentifier kOnParticleCollisionMessage;
    extern MessageIdentifier kOnParticleTriggerMessage;
    extern MessageIdentifier kOnParticleSystemStoppedMessage;
    extern MessageIdentifier kOnPreCullMessage;
    extern MessageIdentifier kOnPreRenderMessage;
    extern MessageIdentifier kOnPostRenderMessage;
    extern MessageIdentifier kOnWillRenderObjectMessage;
    extern MessageIdentifier kOnBecameVisibleMessage;
    extern MessageIdentifier kOnBecameInvisibleMessage;
    extern MessageIdentifier kOnApplicationPauseMessage;
    extern MessageIdentifier kOnApplicationFocusMessage;
    extern MessageIdentifier kOnApplicationQuitMessage;
    extern MessageIdentifier kOnLevelWasLoadedMessage;
    // The data is an Int, as for OnLevelWasLoaded, with TerrainChangedFlags given as an additional
    // name.
    extern MessageIdentifier kOnTerrainChangedMessage;
    extern MessageIdentifier kOnBeforeTransformParentChangedMessage;
    extern MessageIdentifier kOnTransformParentChangedMessage;
    extern MessageIdentifier kOnTransformChildrenChangedMessage;
    extern MessageIdentifier kOnRectTransformRemovedMessage;
    extern MessageIdentifier kOnRectTransformDimensionsChangeMessage;
    extern MessageIdentifier kOnCanvasGroupChangedMessage;
    extern MessageIdentifier kOnCanvasHierarchyChangedMessage;
    extern MessageIdentifier kOnLayersChangedMessage;
    // This message and the next have Component's type record as their parameter type.
    extern MessageIdentifier kOnDidAddComponentMessage;
    extern MessageIdentifier kOnDidRemoveComponentMessage;
    extern MessageIdentifier kOnDidModifyMeshMessage;
    extern MessageIdentifier kOnDidModifyMeshBoundsMessage;
    extern MessageIdentifier kOnMeshFilterChangedMessage;
    extern MessageIdentifier kOnDidModifyMeshDeleteMessage;
    extern MessageIdentifier kOnSetPolygon2DMessage;
    extern MessageIdentifier kOnSpriteTilingPropertyChangeMessage;
    extern MessageIdentifier kOnGridDimensionsChangedMessage;
    extern MessageIdentifier kOnTilemapChangedMessage;
    // The name text of this message and the next starts with k, unlike that of the others.
    extern MessageIdentifier kOnTilemapTilePreChangeMessage;
    extern MessageIdentifier kOnTilemapTileChangedMessage;
}
