/*
 * Turns script calls on colliders, rigid bodies, character controllers and physics queries into
 * calls on the physics engine. Script code finds a function by its full signature text in the
 * constant table at the end, which GetPhysicsBindings hands out. An instance call resolves its
 * script object to the native component first, while a scene query reads a scene handle instead.
 * Structs such as vectors and rays come in and go out through untyped pointers, so a binding reads
 * the typed value, calls the engine and writes the result back. Nothing here keeps state between
 * calls; the engine objects hold it.
 */
#include "Player/Export/Physics/PhysicsExport.h"

#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsQuery.h"
#include "Modules/Physics/PhysicsScriptingClasses.h"
#include "Modules/Physics/Public/BoxCollider.h"
#include "Modules/Physics/Public/CapsuleCollider.h"
#include "Modules/Physics/Public/CharacterController.h"
#include "Modules/Physics/Public/Collider.h"
#include "Modules/Physics/Public/MeshCollider.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Modules/Physics/Public/SphereCollider.h"
#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/ArrayArguments.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Player/Export/Marshalling/ScriptingObjectOfType.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <cstring>

namespace
{
    using Marshalling::ReadInjectedArgument;

    // Text of the ArgumentException that RaycastAll raises when there is no script class for a
    // hit. It is passed as the argument of a "%s" format, so a percent sign in it would be printed
    // as it stands.
    const char* const kNoRaycastHitClass = "Cannot unmarshal. No scripting class type for element!";

    // Reads the scene handle that script code passes by address. A PhysicsScene struct arrives as
    // a pointer to its int32, so a struct holding 3 becomes the plain value 3 that PhysicsQuery
    // takes. All the scene queries below go through here.
    int32_t SceneOf(const void* scene)
    {
        return ReadInjectedArgument<int32_t>(scene);
    }

    // Resolves a script object to its native component of type T. A null self raises
    // System.NullReferenceException here, so the dereference is not reached with a null pointer.
    // Call it before writing through any out pointer, because the tests check that a failed call
    // leaves the caller's values as they were.
    template<class T>
    T& Native(ScriptingObjectPtr self)
    {
        return *ScriptingObjectOfType<T>(self).GetPtr();
    }

    // --- Collider ---------------------------------------------------------------------------------

    Marshalling::ScriptingBool Bind_Collider_get_enabled(ScriptingObjectPtr self)
    {
        // Script booleans cross as a ScriptingBool, so the native bool is turned into exactly 1 or
        // 0, here and in the other boolean results.
        return Native<Collider>(self).GetEnabled() ? 1 : 0;
    }

    // BoolArgument accepts any non-zero byte as true: the tests send 2 to set_isKinematic and the
    // body reads back as kinematic. The other boolean setters convert their argument the same way.
    void Bind_Collider_set_enabled(ScriptingObjectPtr self, Marshalling::ScriptingBool value)
    {
        Native<Collider>(self).SetEnabled(Marshalling::BoolArgument(value));
    }

    Marshalling::ScriptingBool Bind_Collider_get_isTrigger(ScriptingObjectPtr self)
    {
        return Native<Collider>(self).GetIsTrigger() ? 1 : 0;
    }

    void Bind_Collider_set_isTrigger(ScriptingObjectPtr self, Marshalling::ScriptingBool value)
    {
        Native<Collider>(self).SetIsTrigger(Marshalling::BoolArgument(value));
    }

    // Writes the bounds as six floats in a row, centre x, y, z and then extents x, y, z. The
    // engine gives two separate vectors, so they are packed into one block whose order must match
    // the script's Bounds struct. Centre (1, 2, 3) with extents (4, 5, 6) is written as 1, 2, 3,
    // 4, 5, 6.
    void Bind_Collider_get_bounds_Injected(ScriptingObjectPtr self, void* result)
    {
        Vector3f center, extents;
        Native<Collider>(self).GetBounds(center, extents);
        const float values[6] = {center.x, center.y, center.z, extents.x, extents.y, extents.z};
        // Since values is a local array, sizeof gives the size of all six floats, 24 bytes, and
        // not that of a pointer.
        std::memcpy(result, values, sizeof(values));
    }

    void Bind_Collider_set_sharedMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material)
    {
        // Resolved on a line of its own, so a null self raises before the material argument is
        // looked at.
        Collider& collider = Native<Collider>(self);
        // The material is handed over as an instance ID, not as a pointer, just as set_sharedMesh
        // does with a mesh.
        collider.SetMaterial(Scripting::GetInstanceIDFromScriptWrapper(material));
    }

    // Casts a ray against this one collider, so it takes no scene and no layer mask. The answer
    // goes back through two pointers, the found flag and the hit, and both are written whether or
    // not the ray hits.
    void Bind_Collider_Raycast_Injected(ScriptingObjectPtr self, const void* ray, float maxDistance, void* hasHit, void* result)
    {
        Collider& collider = Native<Collider>(self);
        const Ray value = ReadInjectedArgument<Ray>(ray);
        // Zeroed first because the struct is copied out even on a miss; without this the script
        // could receive leftover stack contents.
        RaycastHit hit = {};
        const Marshalling::ScriptingBool found = collider.Raycast(value.origin, value.direction, maxDistance, hit) ? 1 : 0;
        // Copies exactly the size of a ScriptingBool, so memory next to the caller's flag is left
        // alone.
        std::memcpy(hasHit, &found, sizeof(found));
        Marshalling::CopyInjectedResult(hit, result);
    }

    // --- Rigidbody ----------------------------------------------------------------------------------

    void Bind_Rigidbody_get_velocity_Injected(ScriptingObjectPtr self, void* result)
    {
        // Native runs while the arguments are evaluated, so a null self raises before
        // CopyInjectedResult can write to result. The other getters that copy a struct out have
        // the same shape and depend on the same order.
        Marshalling::CopyInjectedResult(Native<Rigidbody>(self).GetVelocity(), result);
    }

    // The script's Vector3 arrives by address and is only read, which is why the parameter is
    // const while the getter's is not.
    void Bind_Rigidbody_set_velocity_Injected(ScriptingObjectPtr self, const void* value)
    {
        Native<Rigidbody>(self).SetVelocity(ReadInjectedArgument<Vector3f>(value));
    }

    void Bind_Rigidbody_get_angularVelocity_Injected(ScriptingObjectPtr self, void* result)
    {
        Marshalling::CopyInjectedResult(Native<Rigidbody>(self).GetAngularVelocity(), result);
    }

    void Bind_Rigidbody_set_angularVelocity_Injected(ScriptingObjectPtr self, const void* value)
    {
        Native<Rigidbody>(self).SetAngularVelocity(ReadInjectedArgument<Vector3f>(value));
    }

    void Bind_Rigidbody_set_useGravity(ScriptingObjectPtr self, Marshalling::ScriptingBool value)
    {
        Native<Rigidbody>(self).SetUseGravity(Marshalling::BoolArgument(value));
    }

    void Bind_Rigidbody_set_isKinematic(ScriptingObjectPtr self, Marshalling::ScriptingBool value)
    {
        Native<Rigidbody>(self).SetIsKinematic(Marshalling::BoolArgument(value));
    }

    void Bind_Rigidbody_set_centerOfMass_Injected(ScriptingObjectPtr self, const void* value)
    {
        Native<Rigidbody>(self).SetCenterOfMass(ReadInjectedArgument<Vector3f>(value));
    }

    void Bind_Rigidbody_get_position_Injected(ScriptingObjectPtr self, void* result)
    {
        Marshalling::CopyInjectedResult(Native<Rigidbody>(self).GetPosition(), result);
    }

    // Passes the flags true and false to SetPosition, the same pair that the rotation setter uses.
    // MovePosition below is a separate path with a different effect.
    void Bind_Rigidbody_set_position_Injected(ScriptingObjectPtr self, const void* value)
    {
        Native<Rigidbody>(self).SetPosition(ReadInjectedArgument<Vector3f>(value), true, false);
    }

    void Bind_Rigidbody_get_rotation_Injected(ScriptingObjectPtr self, void* result)
    {
        Marshalling::CopyInjectedResult(Native<Rigidbody>(self).GetRotation(), result);
    }

    // The length of the quaternion is not tested here. The engine's SetRotation does that: for (0,
    // 0, 0, 2) it logs an error and the body keeps its rotation, so the script sees no exception.
    void Bind_Rigidbody_set_rotation_Injected(ScriptingObjectPtr self, const void* value)
    {
        Native<Rigidbody>(self).SetRotation(ReadInjectedArgument<Quaternionf>(value), true, false);
    }

    // Gives the body a target to move to. On a kinematic body the tests read the same value back
    // from the actor's kinematic target straight after the call.
    void Bind_Rigidbody_MovePosition_Injected(ScriptingObjectPtr self, const void* value)
    {
        Native<Rigidbody>(self).MovePosition(ReadInjectedArgument<Vector3f>(value));
    }

    void Bind_Rigidbody_MoveRotation_Injected(ScriptingObjectPtr self, const void* value)
    {
        Native<Rigidbody>(self).MoveRotation(ReadInjectedArgument<Quaternionf>(value));
    }

    Marshalling::ScriptingBool Bind_Rigidbody_IsSleeping(ScriptingObjectPtr self)
    {
        return Native<Rigidbody>(self).IsSleeping() ? 1 : 0;
    }

    // --- CharacterController ----------------------------------------------------------------------

    int32_t Bind_CharacterController_Move_Injected(ScriptingObjectPtr self, const void* motion)
    {
        // The engine's int32 result goes back to the script unchanged.
        return Native<CharacterController>(self).Move(ReadInjectedArgument<Vector3f>(motion));
    }

    void Bind_CharacterController_get_velocity_Injected(ScriptingObjectPtr self, void* result)
    {
        Marshalling::CopyInjectedResult(Native<CharacterController>(self).GetVelocity(), result);
    }

    // --- MeshCollider -----------------------------------------------------------------------------

    ScriptingObjectPtr Bind_MeshCollider_get_sharedMesh(ScriptingObjectPtr self)
    {
        Mesh* mesh = Native<MeshCollider>(self).GetSharedMesh();
        // A collider without a mesh yields null to the script, and the check keeps a null pointer
        // from reaching ScriptingWrapperFor.
        return mesh != nullptr ? Scripting::ScriptingWrapperFor(mesh) : nullptr;
    }

    // Takes a script wrapper but passes on an instance ID, so no Mesh pointer is handled here,
    // unlike in the getter above.
    void Bind_MeshCollider_set_sharedMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
    {
        MeshCollider& collider = Native<MeshCollider>(self);
        collider.SetSharedMesh(Scripting::GetInstanceIDFromScriptWrapper(mesh));
    }

    void Bind_MeshCollider_set_convex(ScriptingObjectPtr self, Marshalling::ScriptingBool value)
    {
        Native<MeshCollider>(self).SetConvex(Marshalling::BoolArgument(value));
    }

    // --- The primitive colliders ------------------------------------------------------------------

    void Bind_CapsuleCollider_set_radius(ScriptingObjectPtr self, float radius)
    {
        // The value is passed on as it came, so zero, negative or NaN radii reach SetRadius. The
        // same holds for the other size setters of the primitive colliders.
        Native<CapsuleCollider>(self).SetRadius(radius);
    }

    void Bind_CapsuleCollider_set_height(ScriptingObjectPtr self, float height)
    {
        Native<CapsuleCollider>(self).SetHeight(height);
    }

    void Bind_BoxCollider_get_center_Injected(ScriptingObjectPtr self, void* result)
    {
        Marshalling::CopyInjectedResult(Native<BoxCollider>(self).GetCenter(), result);
    }

    void Bind_BoxCollider_set_center_Injected(ScriptingObjectPtr self, const void* value)
    {
        Native<BoxCollider>(self).SetCenter(ReadInjectedArgument<Vector3f>(value));
    }

    void Bind_BoxCollider_get_size_Injected(ScriptingObjectPtr self, void* result)
    {
        Marshalling::CopyInjectedResult(Native<BoxCollider>(self).GetSize(), result);
    }

    void Bind_BoxCollider_set_size_Injected(ScriptingObjectPtr self, const void* value)
    {
        Native<BoxCollider>(self).SetSize(ReadInjectedArgument<Vector3f>(value));
    }

    void Bind_SphereCollider_set_radius(ScriptingObjectPtr self, float radius)
    {
        Native<SphereCollider>(self).SetRadius(radius);
    }

    // --- PhysicsScene and Physics -----------------------------------------------------------------

    Marshalling::ScriptingBool Bind_PhysicsScene_Internal_RaycastTest_Injected(const void* scene, const void* ray, float maxDistance, int32_t layerMask,
                                                                               int32_t triggers)
    {
        // Answers only whether something is hit. layerMask has one bit for each layer, so layer 5
        // is selected by 1 << 5, which is 32. The trigger setting is a script enum that crosses as
        // an int32 and is passed on as it is.
        return PhysicsQuery::RaycastTest(SceneOf(scene), ReadInjectedArgument<Ray>(ray), maxDistance, layerMask, triggers) ? 1 : 0;
    }

    Marshalling::ScriptingBool Bind_PhysicsScene_Internal_Raycast_Injected(const void* scene, const void* ray, float maxDistance, void* result,
                                                                           int32_t layerMask, int32_t triggers)
    {
        // Starts as zeros because it is copied out on a miss as well. The script has to go by the
        // returned byte, not by the contents of the hit.
        RaycastHit hit = {};
        const bool found = PhysicsQuery::Raycast(SceneOf(scene), ReadInjectedArgument<Ray>(ray), maxDistance, hit, layerMask, triggers);
        Marshalling::CopyInjectedResult(hit, result);
        return found ? 1 : 0;
    }

    int32_t Bind_PhysicsScene_Internal_RaycastNonAlloc_Injected(const void* scene, const void* ray, ScriptingArrayPtr results, float maxDistance,
                                                                int32_t layerMask, int32_t triggers)
    {
        // Comes before anything reads the array. The length call below needs a non-null array, so
        // the code relies on this raise not returning.
        if (results == nullptr)
            Scripting::RaiseManagedException(Scripting::CreateArgumentNullException("raycastHits"));
        // An empty array has no room for a hit, so the call returns 0 without running a query, and
        // the element type is not checked.
        const int length = Scripting::GetArrayLength(results);
        if (length <= 0)
            return 0;
        // The hits are written as 44-byte elements: an array of other elements would be overrun.
        const int elementSize = Scripting::GetArrayClassElementSize(Scripting::GetObjectClass(reinterpret_cast<ScriptingObjectPtr>(results)));
        // An int array has 4-byte elements and is refused even if its total size could hold a hit.
        // The check stands before the temporary buffer is created, so a raise here leaves nothing
        // to free.
        if (elementSize != int(sizeof(RaycastHit)))
            Scripting::RaiseArgumentException("Cannot marshal %zu-byte elements into an array of %d-byte elements.", sizeof(RaycastHit), elementSize);
        // The query fills native temporary memory, and the hits are copied into the script array
        // afterwards.
        dynamic_array<RaycastHit> hits(kMemTempAlloc);
        // Can stay uninitialised, since only the first count elements, which the query has filled,
        // are read later.
        hits.resize_uninitialized(size_t(length));
        const int32_t count = PhysicsQuery::RaycastNonAlloc(SceneOf(scene), ReadInjectedArgument<Ray>(ray), hits.data(), length, maxDistance, layerMask, triggers);
        // Slots past the last hit keep what the script had in them. With 4 slots and 1 hit, slot 0
        // is written, slots 1 to 3 stay as they were and 1 is returned. count must not exceed
        // length, as both arrays have that many elements.
        for (int32_t i = 0; i < count; ++i)
            std::memcpy(Scripting::GetArrayElementAddress(results, i, int(sizeof(RaycastHit))), &hits[size_t(i)], sizeof(RaycastHit));
        return count;
    }

    // A static call, so there is no self. The handle written here is what SceneOf later reads when
    // the script passes the scene to a query.
    void Bind_Physics_get_defaultPhysicsScene_Injected(void* result)
    {
        Marshalling::CopyInjectedResult(PhysicsManager::GetDefaultPhysicsSceneHandle(), result);
    }

    // Collects the hits in a native buffer of any size, then builds a new script array of exactly
    // that many elements. Unlike the NonAlloc form, it cannot run out of slots.
    ScriptingArrayPtr Bind_Physics_Internal_RaycastAll_Injected(const void* scene, const void* ray, float maxDistance, int32_t layerMask, int32_t triggers)
    {
        // A failure is only noted in this variable inside the block and raised after it; exactly
        // one of exception and array is assigned.
        ScriptingExceptionPtr exception = nullptr;
        ScriptingArrayPtr array = nullptr;
        {
            // The inner block exists for this buffer: it ends the buffer's life before the raise
            // below.
            dynamic_array<RaycastHit> hits(kMemTempAlloc);
            PhysicsQuery::RaycastAll(SceneOf(scene), ReadInjectedArgument<Ray>(ray), maxDistance, layerMask, triggers, hits);
            ScriptingClassPtr hitClass = PhysicsScriptingClasses::Get(PhysicsScriptingClasses::kRaycastHit);
            if (hitClass == nullptr)
                exception = Scripting::CreateArgumentException("%s", kNoRaycastHitClass);
            else
                array = Marshalling::BlittableArrayResult(hitClass, hits.data(), sizeof(RaycastHit), hits.size());
        }
        // By now the buffer has been released, so a raise that leaves the function at once skips
        // no clean-up. With no exception set, control goes on to the return.
        Marshalling::RaiseIfSet(exception);
        return array;
    }

    // Finds the colliders that the sphere touches and returns them as an array of script objects,
    // where the ray casts return plain hit structs.
    ScriptingArrayPtr Bind_Physics_OverlapSphere_Internal_Injected(const void* scene, const void* center, float radius, int32_t layerMask, int32_t triggers)
    {
        dynamic_array<Collider*> colliders(kMemTempAlloc);
        PhysicsQuery::OverlapSphere(SceneOf(scene), ReadInjectedArgument<Vector3f>(center), radius, layerMask, triggers, colliders);
        const MonoManager* manager = GetMonoManager();
        // The element class is looked up through the runtime type index of Collider, so the array
        // is typed as Collider whatever kinds of collider are found. Without a manager the class
        // is null and is passed on as null.
        ScriptingClassPtr colliderClass = manager != nullptr ? manager->GetScriptingClassForRuntimeType(Collider::GetTypeStatic()->runtimeTypeIndex) : nullptr;
        // The cast reinterprets the pointers without adjusting them, so it needs the Object part
        // of a Collider to start at the collider's own address. The space before ::Object keeps
        // older compilers from reading "<:" as a digraph.
        return Marshalling::ObjectArrayResult(colliderClass, reinterpret_cast< ::Object* const*>(colliders.data()), colliders.size());
    }

    // Pairs each signature text with its function by hand, so a change to one needs the same
    // change to the other. An instance call has self as an extra first parameter that the text
    // leaves out; a static call has none. Types ending in & become pointers, System.Boolean
    // becomes ScriptingBool and the enum becomes int32_t. So Raycast_Injected of Collider lists
    // four parameters and its function takes five.
    const InternalCallBinding kPhysicsBindings[] = {
        {"TrelmEngine.Collider::get_enabled()", BindingFunction(&Bind_Collider_get_enabled)},
        {"TrelmEngine.Collider::set_enabled(System.Boolean)", BindingFunction(&Bind_Collider_set_enabled)},
        {"TrelmEngine.Collider::get_isTrigger()", BindingFunction(&Bind_Collider_get_isTrigger)},
        {"TrelmEngine.Collider::set_isTrigger(System.Boolean)", BindingFunction(&Bind_Collider_set_isTrigger)},
        {"TrelmEngine.Collider::get_bounds_Injected(TrelmEngine.Bounds&)", BindingFunction(&Bind_Collider_get_bounds_Injected)},
        {"TrelmEngine.Collider::set_sharedMaterial(TrelmEngine.PhysicMaterial)", BindingFunction(&Bind_Collider_set_sharedMaterial)},
        {"TrelmEngine.Collider::Raycast_Injected(TrelmEngine.Ray&,System.Single,System.Boolean&,TrelmEngine.RaycastHit&)", BindingFunction(&Bind_Collider_Raycast_Injected)},
        {"TrelmEngine.CharacterController::Move_Injected(TrelmEngine.Vector3&)", BindingFunction(&Bind_CharacterController_Move_Injected)},
        {"TrelmEngine.CharacterController::get_velocity_Injected(TrelmEngine.Vector3&)", BindingFunction(&Bind_CharacterController_get_velocity_Injected)},
        {"TrelmEngine.MeshCollider::get_sharedMesh()", BindingFunction(&Bind_MeshCollider_get_sharedMesh)},
        {"TrelmEngine.MeshCollider::set_sharedMesh(TrelmEngine.Mesh)", BindingFunction(&Bind_MeshCollider_set_sharedMesh)},
        {"TrelmEngine.MeshCollider::set_convex(System.Boolean)", BindingFunction(&Bind_MeshCollider_set_convex)},
        {"TrelmEngine.CapsuleCollider::set_radius(System.Single)", BindingFunction(&Bind_CapsuleCollider_set_radius)},
        {"TrelmEngine.CapsuleCollider::set_height(System.Single)", BindingFunction(&Bind_CapsuleCollider_set_height)},
        {"TrelmEngine.BoxCollider::get_center_Injected(TrelmEngine.Vector3&)", BindingFunction(&Bind_BoxCollider_get_center_Injected)},
        {"TrelmEngine.BoxCollider::set_center_Injected(TrelmEngine.Vector3&)", BindingFunction(&Bind_BoxCollider_set_center_Injected)},
        {"TrelmEngine.BoxCollider::get_size_Injected(TrelmEngine.Vector3&)", BindingFunction(&Bind_BoxCollider_get_size_Injected)},
        {"TrelmEngine.BoxCollider::set_size_Injected(TrelmEngine.Vector3&)", BindingFunction(&Bind_BoxCollider_set_size_Injected)},
        {"TrelmEngine.SphereCollider::set_radius(System.Single)", BindingFunction(&Bind_SphereCollider_set_radius)},
        {"TrelmEngine.Rigidbody::get_velocity_Injected(TrelmEngine.Vector3&)", BindingFunction(&Bind_Rigidbody_get_velocity_Injected)},
        {"TrelmEngine.Rigidbody::set_velocity_Injected(TrelmEngine.Vector3&)", BindingFunction(&Bind_Rigidbody_set_velocity_Injected)},
        {"TrelmEngine.Rigidbody::get_angularVelocity_Injected(TrelmEngine.Vector3&)", BindingFunction(&Bind_Rigidbody_get_angularVelocity_Injected)},
        {"TrelmEngine.Rigidbody::set_angularVelocity_Injected(TrelmEngine.Vector3&)", BindingFunction(&Bind_Rigidbody_set_angularVelocity_Injected)},
        {"TrelmEngine.Rigidbody::set_useGravity(System.Boolean)", BindingFunction(&Bind_Rigidbody_set_useGravity)},
        {"TrelmEngine.Rigidbody::set_isKinematic(System.Boolean)", BindingFunction(&Bind_Rigidbody_set_isKinematic)},
        {"TrelmEngine.Rigidbody::set_centerOfMass_Injected(TrelmEngine.Vector3&)", BindingFunction(&Bind_Rigidbody_set_centerOfMass_Injected)},
        {"TrelmEngine.Rigidbody::get_position_Injected(TrelmEngine.Vector3&)", BindingFunction(&Bind_Rigidbody_get_position_Injected)},
        {"TrelmEngine.Rigidbody::set_position_Injected(TrelmEngine.Vector3&)", BindingFunction(&Bind_Rigidbody_set_position_Injected)},
        {"TrelmEngine.Rigidbody::get_rotation_Injected(TrelmEngine.Quaternion&)", BindingFunction(&Bind_Rigidbody_get_rotation_Injected)},
        {"TrelmEngine.Rigidbody::set_rotation_Injected(TrelmEngine.Quaternion&)", BindingFunction(&Bind_Rigidbody_set_rotation_Injected)},
        {"TrelmEngine.Rigidbody::MovePosition_Injected(TrelmEngine.Vector3&)", BindingFunction(&Bind_Rigidbody_MovePosition_Injected)},
        {"TrelmEngine.Rigidbody::MoveRotation_Injected(TrelmEngine.Quaternion&)", BindingFunction(&Bind_Rigidbody_MoveRotation_Injected)},
        {"TrelmEngine.Rigidbody::IsSleeping()", BindingFunction(&Bind_Rigidbody_IsSleeping)},
        {"TrelmEngine.PhysicsScene::Internal_RaycastTest_Injected(TrelmEngine.PhysicsScene&,TrelmEngine.Ray&,System.Single,System.Int32,TrelmEngine.QueryTriggerInteraction)",
         BindingFunction(&Bind_PhysicsScene_Internal_RaycastTest_Injected)},
        {"TrelmEngine.PhysicsScene::Internal_Raycast_Injected(TrelmEngine.PhysicsScene&,TrelmEngine.Ray&,System.Single,TrelmEngine.RaycastHit&,System.Int32,TrelmEngine.QueryTriggerInteraction)",
         BindingFunction(&Bind_PhysicsScene_Internal_Raycast_Injected)},
        {"TrelmEngine.PhysicsScene::Internal_RaycastNonAlloc_Injected(TrelmEngine.PhysicsScene&,TrelmEngine.Ray&,TrelmEngine.RaycastHit[],System.Single,System.Int32,TrelmEngine.QueryTriggerInteraction)",
         BindingFunction(&Bind_PhysicsScene_Internal_RaycastNonAlloc_Injected)},
        {"TrelmEngine.Physics::get_defaultPhysicsScene_Injected(TrelmEngine.PhysicsScene&)", BindingFunction(&Bind_Physics_get_defaultPhysicsScene_Injected)},
        {"TrelmEngine.Physics::Internal_RaycastAll_Injected(TrelmEngine.PhysicsScene&,TrelmEngine.Ray&,System.Single,System.Int32,TrelmEngine.QueryTriggerInteraction)",
         BindingFunction(&Bind_Physics_Internal_RaycastAll_Injected)},
        {"TrelmEngine.Physics::OverlapSphere_Internal_Injected(TrelmEngine.PhysicsScene&,TrelmEngine.Vector3&,System.Single,System.Int32,TrelmEngine.QueryTriggerInteraction)",
         BindingFunction(&Bind_Physics_OverlapSphere_Internal_Injected)},
    };

    // The row count is computed from the array, so a new row needs no other edit.
    const InternalCallBindingTable kPhysicsTable = {"Runtime/Export/Physics/PhysicsExport", kPhysicsBindings,
                                                    sizeof(kPhysicsBindings) / sizeof(kPhysicsBindings[0])};
}

// Returns a reference to a constant with static lifetime, so the caller may keep it and must not
// free it.
const InternalCallBindingTable& GetPhysicsBindings()
{
    return kPhysicsTable;
}
