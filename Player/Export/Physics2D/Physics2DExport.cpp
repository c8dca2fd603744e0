/*
 * Binds script-side 2-D physics calls to the engine: scene queries, body state and collider
 * settings. Struct arguments arrive as raw addresses and are read into native types; answers go
 * back through a result address, a return value or a script array or list. Instance bindings first
 * turn the script object into its native counterpart, while scene queries start from an integer
 * handle read out of the scene struct. The table at the end pairs the functions with their managed
 * signatures, and GetPhysics2DBindings is the one way to reach them from outside.
 */
#include "Player/Export/Physics2D/Physics2DExport.h"

#include "Modules/Physics2D/Physics2DScriptingClasses.h"
#include "Modules/Physics2D/PhysicsQuery2D.h"
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/EdgeCollider2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/PolygonCollider2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/ArrayArguments.h"
#include "Player/Export/Marshalling/ListResult.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Player/Export/Marshalling/ScriptingObjectOfType.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <cstring>

namespace
{
    using Marshalling::ReadInjectedArgument;

    // Passed as the argument of a "%s" format, never as the format itself. It reports a missing
    // element class and, in the list query, also an array that could not be created.
    const char* const kNoElementClass = "Cannot unmarshal. No scripting class type for element!";

    // Reads the first four bytes of the scene struct as its handle, so the managed struct has to
    // begin with that int32.
    int32_t HandleOf(const void* scene)
    {
        return ReadInjectedArgument<int32_t>(scene);
    }

    // The array and list queries call this first, before they read a length or create a temporary
    // buffer. The code after the call uses results without testing it again, so it depends on the
    // raise not returning.
    void RequireResults(const void* results)
    {
        if (results == nullptr)
            Scripting::RaiseManagedException(Scripting::CreateArgumentNullException("results"));
    }

    // Copies hits byte for byte into elements 0 to count - 1, which needs the managed struct to
    // have the same size and layout as the native RaycastHit2D. The array must already hold at
    // least count elements, as no length is checked here. A count of 0 writes nothing, and
    // elements past count keep their old values.
    void StoreHits(ScriptingArrayPtr array, const RaycastHit2D* hits, int count)
    {
        for (int i = 0; i < count; ++i)
            std::memcpy(Scripting::GetArrayElementAddress(array, i, int(sizeof(RaycastHit2D))), &hits[i], sizeof(RaycastHit2D));
    }

    // The script class of the native Collider2D type (its nearest scripted base when it has none).
    ScriptingClassPtr ColliderArrayClass()
    {
        // Without a manager the class is null, and the caller passes that null on to
        // ObjectArrayResult.
        const MonoManager* manager = GetMonoManager();
        return manager != nullptr ? manager->GetScriptingClassForRuntimeType(Collider2D::GetTypeStatic()->runtimeTypeIndex) : nullptr;
    }

    // --- PhysicsScene2D ---------------------------------------------------------------------------

    void Bind_PhysicsScene2D_Linecast_Internal_Injected(const void* scene, const void* start, const void* end, const void* filter, void* result)
    {
        // The _Binding queries take the raw handle, whereas the array and list queries below call
        // FindScene themselves and pass on what it returns.
        const RaycastHit2D hit = PhysicsQuery2D::Linecast_Binding(HandleOf(scene), ReadInjectedArgument<Vector2f>(start), ReadInjectedArgument<Vector2f>(end),
                                                                  ReadInjectedArgument<ContactFilter>(filter));
        Marshalling::CopyInjectedResult(hit, result);
    }

    void Bind_PhysicsScene2D_Raycast_Internal_Injected(const void* scene, const void* origin, const void* direction, float distance, const void* filter,
                                                       void* result)
    {
        const RaycastHit2D hit = PhysicsQuery2D::Raycast_Binding(HandleOf(scene), ReadInjectedArgument<Vector2f>(origin), ReadInjectedArgument<Vector2f>(direction),
                                                                 distance, ReadInjectedArgument<ContactFilter>(filter));
        // The copy is unconditional: the caller's struct is overwritten with whatever the query
        // returned, even when the ray met nothing, so no old content survives in it.
        Marshalling::CopyInjectedResult(hit, result);
    }

    // Fills a caller-owned array and returns how many hits were stored. The array is never
    // resized: its length is the limit handed to the query. With a length of 8 and 3 hits,
    // elements 0 to 2 are written, 3 is returned and elements 3 to 7 stay as they were, so scripts
    // must go by the returned count.
    int32_t Bind_PhysicsScene2D_RaycastArray_Internal_Injected(const void* scene, const void* origin, const void* direction, float distance,
                                                               const void* filter, ScriptingArrayPtr results)
    {
        RequireResults(results);
        const int length = Scripting::GetArrayLength(results);
        // An empty array can take no hits, so the scene lookup and the query are skipped.
        if (length == 0)
            return 0;
        dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
        // The elements start out uninitialized; only the first count of them, as reported by the
        // query, are read afterwards.
        hits.resize_uninitialized(size_t(length));
        const int count = PhysicsQuery2D::Raycast(PhysicsQuery2D::FindScene(HandleOf(scene)), ReadInjectedArgument<Vector2f>(origin),
                                                  ReadInjectedArgument<Vector2f>(direction), distance, ReadInjectedArgument<ContactFilter>(filter), hits.data(), length);
        StoreHits(results, hits.data(), count);
        return count;
    }

    // List counterpart of the array query: it stores all hits found, replacing the list's backing
    // array when that is too short. A failure is kept in exception and raised at the very end,
    // once the native buffer is gone.
    int32_t Bind_PhysicsScene2D_RaycastList_Internal_Injected(const void* scene, const void* origin, const void* direction, float distance,
                                                              const void* filter, ScriptingObjectPtr results)
    {
        RequireResults(results);
        ScriptingExceptionPtr exception = nullptr;
        int count = 0;
        {
            // The inner scope bounds the lifetime of hits, so its temporary memory is released
            // before RaiseIfSet can leave the function.
            dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
            // This overload takes the dynamic_array itself instead of a pointer and a limit, so
            // the number of hits does not depend on the list's present capacity.
            PhysicsQuery2D::Raycast(PhysicsQuery2D::FindScene(HandleOf(scene)), ReadInjectedArgument<Vector2f>(origin), ReadInjectedArgument<Vector2f>(direction),
                                    distance, ReadInjectedArgument<ContactFilter>(filter), hits);
            count = int(hits.size());
            ScriptingArrayPtr items = Marshalling::GetListItems(results);
            // Compares with the capacity of the backing array, not with the list's count. A
            // capacity of 4 with 6 hits gives a new array of exactly 6; with 3 hits the old array
            // is kept. No hits never needs a new array, and the list simply ends up with count 0.
            if (Scripting::GetArrayLength(items) < count)
            {
                ScriptingClassPtr hitClass = Physics2DScriptingClasses::Get(Physics2DScriptingClasses::kRaycastHit2D);
                // A missing class and a failed allocation both leave items null, so one test below
                // covers the two cases.
                items = hitClass != nullptr ? Scripting::NewArray(hitClass, int(sizeof(RaycastHit2D)), count) : nullptr;
                if (items == nullptr)
                    exception = Scripting::CreateArgumentException("%s", kNoElementClass);
                else
                    ScriptingReferenceWrapper::Assign(reinterpret_cast<char*>(results) + Marshalling::kListItemsOffset, reinterpret_cast<ScriptingObjectPtr>(items));
            }
            // After a failure neither the backing array nor the count has been changed, so the
            // list keeps its former contents.
            if (exception == nullptr)
            {
                // The elements are stored before the count is set, so the list never reports
                // entries that are still unfilled. Old elements beyond count are not cleared.
                StoreHits(items, hits.data(), count);
                Marshalling::SetListCount(results, count);
            }
        }
        Marshalling::RaiseIfSet(exception);
        return count;
    }

    // Works like the array raycast, with the array's length as the limit, but takes a 3-D origin
    // and direction and a plain layer mask in place of a contact filter.
    int32_t Bind_PhysicsScene2D_GetRayIntersectionArray_Internal_Injected(const void* scene, const void* origin, const void* direction, float distance,
                                                                          int32_t layerMask, ScriptingArrayPtr results)
    {
        RequireResults(results);
        const int length = Scripting::GetArrayLength(results);
        if (length == 0)
            return 0;
        dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
        hits.resize_uninitialized(size_t(length));
        const int count = PhysicsQuery2D::GetRayIntersection(PhysicsQuery2D::FindScene(HandleOf(scene)), ReadInjectedArgument<Vector3f>(origin),
                                                             ReadInjectedArgument<Vector3f>(direction), distance, layerMask, hits.data(), length);
        StoreHits(results, hits.data(), count);
        return count;
    }

    // Returns one collider as a script object rather than filling a struct, so the native pointer
    // goes through ObjectResult and there is no result address.
    ScriptingObjectPtr Bind_PhysicsScene2D_OverlapPoint_Internal_Injected(const void* scene, const void* point, const void* filter)
    {
        return Marshalling::ObjectResult(
            PhysicsQuery2D::OverlapPoint_Binding(HandleOf(scene), ReadInjectedArgument<Vector2f>(point), ReadInjectedArgument<ContactFilter>(filter)));
    }

    // Follows the same contract as the raycast into an array: the length is the limit, the return
    // value is the number stored, and later elements are left alone.
    int32_t Bind_PhysicsScene2D_OverlapPointArray_Internal_Injected(const void* scene, const void* point, const void* filter, ScriptingArrayPtr results)
    {
        RequireResults(results);
        const int length = Scripting::GetArrayLength(results);
        if (length == 0)
            return 0;
        dynamic_array<Collider2D*> colliders(kMemTempAlloc);
        colliders.resize_uninitialized(size_t(length));
        const int count = PhysicsQuery2D::OverlapPoint(PhysicsQuery2D::FindScene(HandleOf(scene)), ReadInjectedArgument<Vector2f>(point),
                                                       ReadInjectedArgument<ContactFilter>(filter), colliders.data(), length);
        // Colliders are references, so the bytes cannot be copied as StoreHits does for hits. The
        // native pointer is turned into its script wrapper, and that reference is stored through
        // SetArrayElement.
        for (int i = 0; i < count; ++i)
            Scripting::SetArrayElement(results, i, Scripting::ScriptingWrapperFor(colliders[size_t(i)]));
        return count;
    }

    // --- Physics2D --------------------------------------------------------------------------------

    Marshalling::ScriptingBool Bind_Physics2D_get_queriesHitTriggers()
    {
        const Physics2DSettings* settings = GetPhysics2DSettings();
        // Reports false when there are no settings, and otherwise narrows the flag to exactly 1 or
        // 0 for the script side.
        return settings != nullptr && settings->m_QueriesHitTriggers ? 1 : 0;
    }

    // Returns a new array sized to the hits found, so there is no limit to pass and no count to
    // return. As in the list query, the failure is raised only after the inner scope has destroyed
    // hits.
    ScriptingArrayPtr Bind_Physics2D_GetRayIntersectionAll_Internal_Injected(const void* scene, const void* origin, const void* direction, float distance,
                                                                             int32_t layerMask)
    {
        ScriptingExceptionPtr exception = nullptr;
        ScriptingArrayPtr array = nullptr;
        {
            const dynamic_array<RaycastHit2D> hits = PhysicsQuery2D::GetRayIntersectionAll_Binding(
                HandleOf(scene), ReadInjectedArgument<Vector3f>(origin), ReadInjectedArgument<Vector3f>(direction), distance, layerMask);
            ScriptingClassPtr hitClass = Physics2DScriptingClasses::Get(Physics2DScriptingClasses::kRaycastHit2D);
            // Without the element class no array can be made, so array stays null and the
            // exception is raised below. An empty result is no error: it still goes to
            // BlittableArrayResult, with a size of 0.
            if (hitClass == nullptr)
                exception = Scripting::CreateArgumentException("%s", kNoElementClass);
            else
                array = Marshalling::BlittableArrayResult(hitClass, hits.data(), sizeof(RaycastHit2D), hits.size());
        }
        Marshalling::RaiseIfSet(exception);
        return array;
    }

    ScriptingArrayPtr Bind_Physics2D_OverlapCircleAll_Internal_Injected(const void* scene, const void* centre, float radius, const void* filter)
    {
        const dynamic_array<Collider2D*> colliders = PhysicsQuery2D::OverlapCircleAll_Binding(
            HandleOf(scene), ReadInjectedArgument<Vector2f>(centre), radius, ReadInjectedArgument<ContactFilter>(filter));
        // The whole pointer buffer is reinterpreted instead of being converted pointer by pointer.
        // That holds only while the Object part lies at the very start of Collider2D; a base class
        // placed before it would make these addresses wrong.
        return Marshalling::ObjectArrayResult(ColliderArrayClass(), reinterpret_cast< ::Object* const*>(colliders.data()), colliders.size());
    }

    // --- Rigidbody2D ------------------------------------------------------------------------------

    Rigidbody2D& BodyOf(ScriptingObjectPtr self)
    {
        // The Rigidbody2D bindings all come through here. The native body is looked up afresh on
        // each call and the reference is used at once, never kept between calls.
        return *ScriptingObjectOfType<Rigidbody2D>(self).GetPtr();
    }

    void Bind_Rigidbody2D_get_position_Injected(ScriptingObjectPtr self, void* result)
    {
        Marshalling::CopyInjectedResult(BodyOf(self).GetPosition(), result);
    }

    void Bind_Rigidbody2D_set_position_Injected(ScriptingObjectPtr self, const void* value)
    {
        BodyOf(self).SetPosition(ReadInjectedArgument<Vector2f>(value));
    }

    float Bind_Rigidbody2D_get_rotation(ScriptingObjectPtr self)
    {
        return BodyOf(self).GetRotation();
    }

    void Bind_Rigidbody2D_set_rotation(ScriptingObjectPtr self, float degrees)
    {
        // The angle is passed on in degrees, with no conversion to radians on this side.
        BodyOf(self).SetRotation(degrees);
    }

    void Bind_Rigidbody2D_MovePosition_Injected(ScriptingObjectPtr self, const void* position)
    {
        // Goes to the body's own MovePosition, not to SetPosition, so the two script calls stay
        // distinct operations; the same holds for MoveRotation and SetRotation.
        BodyOf(self).MovePosition(ReadInjectedArgument<Vector2f>(position));
    }

    void Bind_Rigidbody2D_MoveRotation_Angle(ScriptingObjectPtr self, float degrees)
    {
        BodyOf(self).MoveRotation(degrees);
    }

    void Bind_Rigidbody2D_get_velocity_Injected(ScriptingObjectPtr self, void* result)
    {
        Marshalling::CopyInjectedResult(BodyOf(self).GetVelocity(), result);
    }

    void Bind_Rigidbody2D_set_velocity_Injected(ScriptingObjectPtr self, const void* value)
    {
        BodyOf(self).SetVelocity(ReadInjectedArgument<Vector2f>(value));
    }

    float Bind_Rigidbody2D_get_angularVelocity(ScriptingObjectPtr self)
    {
        return BodyOf(self).GetAngularVelocity();
    }

    void Bind_Rigidbody2D_set_angularVelocity(ScriptingObjectPtr self, float degreesPerSecond)
    {
        // The rate is in degrees per second and, like the angles above, is handed over
        // unconverted.
        BodyOf(self).SetAngularVelocity(degreesPerSecond);
    }

    void Bind_Rigidbody2D_set_bodyType(ScriptingObjectPtr self, int32_t type)
    {
        // The managed enum crosses as a plain int32 and reaches the body unchanged, so its values
        // have to agree with the numbers SetBodyType expects.
        BodyOf(self).SetBodyType(type, false);
    }

    // --- Colliders --------------------------------------------------------------------------------

    Collider2D& ColliderOf(ScriptingObjectPtr self)
    {
        // Resolves to the base type, so the bindings for trigger, offset, bounds and material
        // serve box, edge and polygon colliders alike.
        return *ScriptingObjectOfType<Collider2D>(self).GetPtr();
    }

    void Bind_Collider2D_set_isTrigger(ScriptingObjectPtr self, Marshalling::ScriptingBool value)
    {
        // The script boolean has its own type at this boundary, and BoolArgument turns it into a
        // native bool.
        ColliderOf(self).SetIsTrigger(Marshalling::BoolArgument(value));
    }

    void Bind_Collider2D_get_offset_Injected(ScriptingObjectPtr self, void* result)
    {
        Marshalling::CopyInjectedResult(ColliderOf(self).GetOffset(), result);
    }

    void Bind_Collider2D_set_offset_Injected(ScriptingObjectPtr self, const void* value)
    {
        ColliderOf(self).SetOffset(ReadInjectedArgument<Vector2f>(value));
    }

    void Bind_Collider2D_get_bounds_Injected(ScriptingObjectPtr self, void* result)
    {
        const AABB bounds = ColliderOf(self).GetBounds();
        // Laid out by hand as centre x, y, z and then extent x, y, z, the order in which the
        // managed Bounds is filled. A centre of (1, 2, 0) with an extent of (3, 4, 0) is written
        // as 1, 2, 0, 3, 4, 0. The result must have room for all six floats, 24 bytes.
        const float values[6] = { bounds.GetCenter().x, bounds.GetCenter().y, bounds.GetCenter().z,
                                  bounds.GetExtent().x, bounds.GetExtent().y, bounds.GetExtent().z };
        std::memcpy(result, values, sizeof(values));
    }

    void Bind_Collider2D_set_sharedMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material)
    {
        Collider2D& collider = ColliderOf(self);
        // The material is handed over as an instance ID, not as a native pointer, so no
        // PhysicsMaterial2D is resolved in this binding.
        collider.SetMaterial(Scripting::GetInstanceIDFromScriptWrapper(material));
    }

    // A null array is no points; the elements are copied before the call.
    dynamic_array<Vector2f> CopyPoints(ScriptingArrayPtr points)
    {
        dynamic_array<Vector2f> borrowed(kMemTempAlloc);
        Marshalling::BorrowBlittableArray(points, borrowed);
        // Gets its own elements through assign, so the points the setters receive no longer depend
        // on borrowed, which ends with this function.
        dynamic_array<Vector2f> copied(kMemTempAlloc);
        copied.assign(borrowed);
        return copied;
    }

    void Bind_EdgeCollider2D_set_points(ScriptingObjectPtr self, ScriptingArrayPtr points)
    {
        // The collider is looked up before the temporary copy of the points is made.
        EdgeCollider2D& edge = *ScriptingObjectOfType<EdgeCollider2D>(self).GetPtr();
        const dynamic_array<Vector2f> copied = CopyPoints(points);
        // The copy lives until this function returns, which covers the whole SetPoints call.
        edge.SetPoints(copied);
    }

    void Bind_BoxCollider2D_get_size_Injected(ScriptingObjectPtr self, void* result)
    {
        Marshalling::CopyInjectedResult(ScriptingObjectOfType<BoxCollider2D>(self).GetPtr()->GetSize(), result);
    }

    void Bind_BoxCollider2D_set_size_Injected(ScriptingObjectPtr self, const void* value)
    {
        // Size exists only on the box type, so self is resolved as BoxCollider2D here and not
        // through ColliderOf.
        ScriptingObjectOfType<BoxCollider2D>(self).GetPtr()->SetSize(ReadInjectedArgument<Vector2f>(value));
    }

    void Bind_PolygonCollider2D_set_points(ScriptingObjectPtr self, ScriptingArrayPtr points)
    {
        PolygonCollider2D& polygon = *ScriptingObjectOfType<PolygonCollider2D>(self).GetPtr();
        const dynamic_array<Vector2f> copied = CopyPoints(points);
        // Unlike the edge collider, the polygon takes a bare pointer and a count, so copied has to
        // stay alive during the call.
        polygon.SetPoints(copied.data(), copied.size());
    }

    // Pairs managed signatures with native functions. The compiler cannot compare a string with
    // the function beside it, so both must be changed together. Parameters marked & arrive as
    // addresses (const void* or void*), arrays as ScriptingArrayPtr. Instance methods take an
    // extra leading self that the string does not show: set_rotation(System.Single) is served by a
    // function taking (self, float). Return types do not appear in the strings either.
    const InternalCallBinding kPhysics2DBindings[] = {
        {"TrelmEngine.PhysicsScene2D::Linecast_Internal_Injected(TrelmEngine.PhysicsScene2D&,TrelmEngine.Vector2&,TrelmEngine.Vector2&,TrelmEngine.ContactFilter2D&,TrelmEngine.RaycastHit2D&)",
         BindingFunction(&Bind_PhysicsScene2D_Linecast_Internal_Injected)},
        {"TrelmEngine.PhysicsScene2D::Raycast_Internal_Injected(TrelmEngine.PhysicsScene2D&,TrelmEngine.Vector2&,TrelmEngine.Vector2&,System.Single,TrelmEngine.ContactFilter2D&,TrelmEngine.RaycastHit2D&)",
         BindingFunction(&Bind_PhysicsScene2D_Raycast_Internal_Injected)},
        {"TrelmEngine.PhysicsScene2D::RaycastArray_Internal_Injected(TrelmEngine.PhysicsScene2D&,TrelmEngine.Vector2&,TrelmEngine.Vector2&,System.Single,TrelmEngine.ContactFilter2D&,TrelmEngine.RaycastHit2D[])",
         BindingFunction(&Bind_PhysicsScene2D_RaycastArray_Internal_Injected)},
        {"TrelmEngine.PhysicsScene2D::RaycastList_Internal_Injected(TrelmEngine.PhysicsScene2D&,TrelmEngine.Vector2&,TrelmEngine.Vector2&,System.Single,TrelmEngine.ContactFilter2D&,System.Collections.Generic.List`1<TrelmEngine.RaycastHit2D>)",
         BindingFunction(&Bind_PhysicsScene2D_RaycastList_Internal_Injected)},
        {"TrelmEngine.PhysicsScene2D::GetRayIntersectionArray_Internal_Injected(TrelmEngine.PhysicsScene2D&,TrelmEngine.Vector3&,TrelmEngine.Vector3&,System.Single,System.Int32,TrelmEngine.RaycastHit2D[])",
         BindingFunction(&Bind_PhysicsScene2D_GetRayIntersectionArray_Internal_Injected)},
        {"TrelmEngine.PhysicsScene2D::OverlapPoint_Internal_Injected(TrelmEngine.PhysicsScene2D&,TrelmEngine.Vector2&,TrelmEngine.ContactFilter2D&)",
         BindingFunction(&Bind_PhysicsScene2D_OverlapPoint_Internal_Injected)},
        {"TrelmEngine.PhysicsScene2D::OverlapPointArray_Internal_Injected(TrelmEngine.PhysicsScene2D&,TrelmEngine.Vector2&,TrelmEngine.ContactFilter2D&,TrelmEngine.Collider2D[])",
         BindingFunction(&Bind_PhysicsScene2D_OverlapPointArray_Internal_Injected)},
        {"TrelmEngine.Physics2D::get_queriesHitTriggers()", BindingFunction(&Bind_Physics2D_get_queriesHitTriggers)},
        {"TrelmEngine.Physics2D::GetRayIntersectionAll_Internal_Injected(TrelmEngine.PhysicsScene2D&,TrelmEngine.Vector3&,TrelmEngine.Vector3&,System.Single,System.Int32)",
         BindingFunction(&Bind_Physics2D_GetRayIntersectionAll_Internal_Injected)},
        {"TrelmEngine.Physics2D::OverlapCircleAll_Internal_Injected(TrelmEngine.PhysicsScene2D&,TrelmEngine.Vector2&,System.Single,TrelmEngine.ContactFilter2D&)",
         BindingFunction(&Bind_Physics2D_OverlapCircleAll_Internal_Injected)},
        {"TrelmEngine.Rigidbody2D::get_position_Injected(TrelmEngine.Vector2&)", BindingFunction(&Bind_Rigidbody2D_get_position_Injected)},
        {"TrelmEngine.Rigidbody2D::set_position_Injected(TrelmEngine.Vector2&)", BindingFunction(&Bind_Rigidbody2D_set_position_Injected)},
        {"TrelmEngine.Rigidbody2D::get_rotation()", BindingFunction(&Bind_Rigidbody2D_get_rotation)},
        {"TrelmEngine.Rigidbody2D::set_rotation(System.Single)", BindingFunction(&Bind_Rigidbody2D_set_rotation)},
        {"TrelmEngine.Rigidbody2D::MovePosition_Injected(TrelmEngine.Vector2&)", BindingFunction(&Bind_Rigidbody2D_MovePosition_Injected)},
        {"TrelmEngine.Rigidbody2D::MoveRotation_Angle(System.Single)", BindingFunction(&Bind_Rigidbody2D_MoveRotation_Angle)},
        {"TrelmEngine.Rigidbody2D::get_velocity_Injected(TrelmEngine.Vector2&)", BindingFunction(&Bind_Rigidbody2D_get_velocity_Injected)},
        {"TrelmEngine.Rigidbody2D::set_velocity_Injected(TrelmEngine.Vector2&)", BindingFunction(&Bind_Rigidbody2D_set_velocity_Injected)},
        {"TrelmEngine.Rigidbody2D::get_angularVelocity()", BindingFunction(&Bind_Rigidbody2D_get_angularVelocity)},
        {"TrelmEngine.Rigidbody2D::set_angularVelocity(System.Single)", BindingFunction(&Bind_Rigidbody2D_set_angularVelocity)},
        {"TrelmEngine.Rigidbody2D::set_bodyType(TrelmEngine.RigidbodyType2D)", BindingFunction(&Bind_Rigidbody2D_set_bodyType)},
        {"TrelmEngine.Collider2D::set_isTrigger(System.Boolean)", BindingFunction(&Bind_Collider2D_set_isTrigger)},
        {"TrelmEngine.Collider2D::get_offset_Injected(TrelmEngine.Vector2&)", BindingFunction(&Bind_Collider2D_get_offset_Injected)},
        {"TrelmEngine.Collider2D::set_offset_Injected(TrelmEngine.Vector2&)", BindingFunction(&Bind_Collider2D_set_offset_Injected)},
        {"TrelmEngine.Collider2D::get_bounds_Injected(TrelmEngine.Bounds&)", BindingFunction(&Bind_Collider2D_get_bounds_Injected)},
        {"TrelmEngine.Collider2D::set_sharedMaterial(TrelmEngine.PhysicsMaterial2D)", BindingFunction(&Bind_Collider2D_set_sharedMaterial)},
        {"TrelmEngine.EdgeCollider2D::set_points(TrelmEngine.Vector2[])", BindingFunction(&Bind_EdgeCollider2D_set_points)},
        {"TrelmEngine.BoxCollider2D::get_size_Injected(TrelmEngine.Vector2&)", BindingFunction(&Bind_BoxCollider2D_get_size_Injected)},
        {"TrelmEngine.BoxCollider2D::set_size_Injected(TrelmEngine.Vector2&)", BindingFunction(&Bind_BoxCollider2D_set_size_Injected)},
        {"TrelmEngine.PolygonCollider2D::set_points(TrelmEngine.Vector2[])", BindingFunction(&Bind_PolygonCollider2D_set_points)},
    };
    // Adding or removing an entry stops the build until this number is changed as well, which
    // catches a binding lost by accident.
    static_assert(sizeof(kPhysics2DBindings) / sizeof(kPhysics2DBindings[0]) == 30);

    // Holds a pointer to the array rather than a copy, along with its length taken from the array
    // itself, so the length follows the entries.
    const InternalCallBindingTable kPhysics2DTable = {
        "Runtime/Export/Physics2D/Physics2DExport",
        kPhysics2DBindings,
        sizeof(kPhysics2DBindings) / sizeof(kPhysics2DBindings[0]),
    };
}

const InternalCallBindingTable& GetPhysics2DBindings()
{
    // The table has static storage, so callers may keep the reference for as long as the program
    // runs.
    return kPhysics2DTable;
}
