/*
 * Defines the one object behind each message declared in EngineMessages.h, pairing the message's
 * name with the type record of the data it carries. Records are referred to by address, which is
 * valid before any constructor runs, so these definitions do not depend on the records being
 * filled in yet. The objects are not const, because start-up numbering sets their messageID later.
 * A null type covers two cases that the pointer alone cannot tell apart: no parameter noted, and a
 * parameter class named only in the comment beside it.
 */
#include "Runtime/BaseClasses/EngineMessages.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/NonObjectTypes.h"
#include "Runtime/BaseClasses/TypeRecord.h"

namespace
{
    // Parameter types of messages whose parameter class nobody registers (the engine never defines
    // them); each stays "[UNREGISTERED]".
    TypeRecord s_ControllerColliderHit = TRELM_UNREGISTERED_TYPE_RECORD;
    // A record of its own, so the 2D joint message does not share a type address with any other
    // message here.
    TypeRecord s_Joint2D = TRELM_UNREGISTERED_TYPE_RECORD;
    // Shared by the added and removed messages, so both name the same parameter type.
    TypeRecord s_CompositeCollider2D = TRELM_UNREGISTERED_TYPE_RECORD;
    TypeRecord s_SpriteTiling = TRELM_UNREGISTERED_TYPE_RECORD;
    // Shared by the three tilemap messages at the end of the list.
    TypeRecord s_TilemapChange = TRELM_UNREGISTERED_TYPE_RECORD;
}

namespace EngineMessages
{
    // A null type here does not mean that the message has no parameter: the comment names it, as
    // with the other trigger messages.
    MessageIdentifier kOnTriggerEnterMessage("OnTriggerEnter", 1, nullptr /* Collider */);
    MessageIdentifier kOnTriggerExitMessage("OnTriggerExit", 1, nullptr /* Collider */);
    // The second argument is not uniform within a family: this message has 9 where enter and exit
    // have 1, and the 2D stay message has 1 again. Check it when adding a message by copying a
    // neighbouring line.
    MessageIdentifier kOnTriggerStayMessage("OnTriggerStay", 9, nullptr /* Collider */);
    MessageIdentifier kOnCollisionEnterMessage("OnCollisionEnter", 9, &NonObjectTypes::Collision);
    MessageIdentifier kOnCollisionExitMessage("OnCollisionExit", 9, &NonObjectTypes::Collision);
    MessageIdentifier kOnCollisionStayMessage("OnCollisionStay", 9, &NonObjectTypes::Collision);
    // The 3D message carries a Float, while OnJointBreak2D names a joint record, so the data of
    // the two is not interchangeable.
    MessageIdentifier kOnJointBreakMessage("OnJointBreak", 1, &NonObjectTypes::Float);
    MessageIdentifier kOnDidVelocityChangeMessage("OnDidVelocityChange", 12, &NonObjectTypes::Vector3f);
    MessageIdentifier kOnControllerColliderHitMessage("OnControllerColliderHit", 1, &s_ControllerColliderHit);
    MessageIdentifier kForceRecreateColliderMessage("ForceRecreateCollider", 0, nullptr);
    MessageIdentifier kOnTriggerEnter2DMessage("OnTriggerEnter2D", 1, nullptr /* Collider2D */);
    MessageIdentifier kOnTriggerExit2DMessage("OnTriggerExit2D", 1, nullptr /* Collider2D */);
    MessageIdentifier kOnTriggerStay2DMessage("OnTriggerStay2D", 1, nullptr /* Collider2D */);
    MessageIdentifier kOnCollisionEnter2DMessage("OnCollisionEnter2D", 9, &NonObjectTypes::Collision2D);
    MessageIdentifier kOnCollisionExit2DMessage("OnCollisionExit2D", 9, &NonObjectTypes::Collision2D);
    MessageIdentifier kOnCollisionStay2DMessage("OnCollisionStay2D", 9, &NonObjectTypes::Collision2D);
    MessageIdentifier kOnJointBreak2DMessage("OnJointBreak2D", 1, &s_Joint2D);
    MessageIdentifier kOnCompositeColliderAddedMessage("OnCompositeColliderAdded", 0, &s_CompositeCollider2D);
    MessageIdentifier kOnCompositeColliderRemovedMessage("OnCompositeColliderRemoved", 0, &s_CompositeCollider2D);
    // No parameter type here, while OnAnimatorMoveBuiltin carries RootMotionData; the two are
    // separate messages with separate callbacks.
    MessageIdentifier kOnAnimatorMoveMessage("OnAnimatorMove", 13, nullptr);
    MessageIdentifier kOnAnimatorMoveBuiltinMessage("OnAnimatorMoveBuiltin", 0, &NonObjectTypes::RootMotionData);
    MessageIdentifier kOnAnimatorIKMessage("OnAnimatorIK", 13, &NonObjectTypes::Int);
    MessageIdentifier kOnDidModifyAnimatorControllerMessage("OnDidModifyAnimatorController", 0, nullptr);
    MessageIdentifier kOnDidModifyOverrideClipMessage("OnDidModifyOverrideClip", 0, nullptr);
    MessageIdentifier kOnDidModifyMotionMessage("OnDidModifyMotion", 0, nullptr);
    MessageIdentifier kOnDidDeleteMotionMessage("OnDidDeleteMotion", 0, nullptr);
    MessageIdentifier kOnDidModifyAvatarMessage("OnDidModifyAvatar", 0, nullptr);
    // Null stands in for AnimationClip here; the animator messages just above have no parameter
    // class noted.
    MessageIdentifier kOnDidChangeMotionEventsMessage("OnDidChangeMotionEvents", 0, nullptr /* AnimationClip */);
    MessageIdentifier kOnParticleCollisionMessage("OnParticleCollision", 1, nullptr /* GameObject */);
    MessageIdentifier kOnParticleTriggerMessage("OnParticleTrigger", 1, nullptr);
    MessageIdentifier kOnParticleSystemStoppedMessage("OnParticleSystemStopped", 1, nullptr);
    MessageIdentifier kOnPreCullMessage("OnPreCull", 5, nullptr);
    MessageIdentifier kOnPreRenderMessage("OnPreRender", 5, nullptr);
    MessageIdentifier kOnPostRenderMessage("OnPostRender", 5, nullptr);
    MessageIdentifier kOnWillRenderObjectMessage("OnWillRenderObject", 13, nullptr);
    MessageIdentifier kOnBecameVisibleMessage("OnBecameVisible", 1, nullptr);
    MessageIdentifier kOnBecameInvisibleMessage("OnBecameInvisible", 1, nullptr);
    MessageIdentifier kOnApplicationPauseMessage("OnApplicationPause", 1, &NonObjectTypes::Bool);
    MessageIdentifier kOnApplicationFocusMessage("OnApplicationFocus", 1, &NonObjectTypes::Bool);
    MessageIdentifier kOnApplicationQuitMessage("OnApplicationQuit", 1, nullptr);
    MessageIdentifier kOnLevelWasLoadedMessage("OnLevelWasLoaded", 1, &NonObjectTypes::Int);
    // The one definition with a fourth argument: the data is typed Int, and the extra string adds
    // the name TerrainChangedFlags to it.
    MessageIdentifier kOnTerrainChangedMessage("OnTerrainChanged", 1, &NonObjectTypes::Int, "TerrainChangedFlags");
    MessageIdentifier kOnBeforeTransformParentChangedMessage("OnBeforeTransformParentChanged", 1, nullptr);
    MessageIdentifier kOnTransformParentChangedMessage("OnTransformParentChanged", 1, nullptr);
    MessageIdentifier kOnTransformChildrenChangedMessage("OnTransformChildrenChanged", 1, nullptr);
    MessageIdentifier kOnRectTransformRemovedMessage("OnRectTransformRemoved", 1, nullptr);
    MessageIdentifier kOnRectTransformDimensionsChangeMessage("OnRectTransformDimensionsChange", 1, nullptr);
    MessageIdentifier kOnCanvasGroupChangedMessage("OnCanvasGroupChanged", 1, nullptr);
    MessageIdentifier kOnCanvasHierarchyChangedMessage("OnCanvasHierarchyChanged", 1, nullptr);
    MessageIdentifier kOnLayersChangedMessage("OnLayersChanged", 0, nullptr);
    // Component's own record is used, so the type is not left null; its address is valid even
    // before Component is registered.
    MessageIdentifier kOnDidAddComponentMessage("OnDidAddComponent", 0, &Component::s_TypeRecord);
    MessageIdentifier kOnDidRemoveComponentMessage("OnDidRemoveComponent", 0, &Component::s_TypeRecord);
    MessageIdentifier kOnDidModifyMeshMessage("OnDidModifyMesh", 0, nullptr);
    MessageIdentifier kOnDidModifyMeshBoundsMessage("OnDidModifyMeshBounds", 0, nullptr);
    MessageIdentifier kOnMeshFilterChangedMessage("OnMeshFilterChanged", 0, nullptr);
    // Notes Mesh as its parameter, which the other mesh messages above do not.
    MessageIdentifier kOnDidModifyMeshDeleteMessage("OnDidModifyMeshDelete", 0, nullptr /* Mesh */);
    MessageIdentifier kOnSetPolygon2DMessage("OnSetPolygon2D", 0, &NonObjectTypes::Polygon2D);
    MessageIdentifier kOnSpriteTilingPropertyChangeMessage("OnSpriteTilingPropertyChange", 0, &s_SpriteTiling);
    MessageIdentifier kOnGridDimensionsChangedMessage("OnGridDimensionsChanged", 0, nullptr);
    MessageIdentifier kOnTilemapChangedMessage("OnTilemapChanged", 0, &s_TilemapChange);
    // The leading k is part of the name text of this message and the next, so anything that refers
    // to them by text must include it.
    MessageIdentifier kOnTilemapTilePreChangeMessage("kOnTilemapTilePreChange", 0, &s_TilemapChange);
    MessageIdentifier kOnTilemapTileChangedMessage("kOnTilemapTileChanged", 0, &s_TilemapChange);
}
