// The binding cache: generic bindings made from descriptions (transform channels, muscle curves,
// custom bindings and their order), bindings of component fields through the class tables (each
// field shape, the markers that refuse, dotted paths), the active flag, the built-in custom
// bindings, the renderers' bindings registered through the module's interface, and writes
// through bound targets by kind.

#include "Modules/Animation/AnimationBindingTestTypes.h"
#include "Modules/Animation/BuiltinAnimationBindings.h"
#include "Modules/Animation/GenericAnimationBindingCache.h"
#include "Modules/Animation/orvane/HumanoidBindingNames.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/NonObjectTypes.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Graphics/Renderer/MeshRenderer.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Hashes the text with the same CRC-32 the cache uses for paths and attributes, so the tests can
// state expected hashes by name. The terminating zero is not part of the hash.
uint32_t Crc(const char* text)
{
    return CRC32::End(CRC32::UpdateBytes(CRC32::Begin(), text, std::strlen(text)));
}

// Each test gets its own cache instead of the process-wide one, so custom bindings registered and
// tables built in one test cannot change what another test resolves.
class GenericAnimationBindingCacheTests : public ::testing::Test
{
protected:
    // Objects are looked up by instance ID, so one that a test has already destroyed is skipped
    // instead of being reached through a dangling pointer. The fixture's cache still exists while
    // this runs, because members are destroyed only after TearDown.
    void TearDown() override
    {
        for (int32_t id : m_Made)
            if (Object* object = Object::IDToPointer(id))
                GameObjectUtility::DestroyObjectFully(object);
    }

    // Builds an active game object with its transform. The transform component has to be added
    // before SetParent, which is called on it. Only objects without a parent are recorded for
    // clean-up; a child is left to go with its root.
    GameObject& Make(const char* name, Transform* parent = nullptr, const TypeRecord* transformType = Transform::GetTypeStatic())
    {
        GameObject* gameObject = CreateObjectFromCode<GameObject>();
        gameObject->SetName(name);
        GameObjectUtility::AddComponent(*gameObject, transformType);
        if (parent != nullptr)
            gameObject->GetTransformPtr()->SetParent(parent);
        else
            m_Made.push_back(gameObject->GetInstanceID());
        gameObject->Activate();
        return *gameObject;
    }

    // The cast is unchecked and relies on T::GetTypeStatic() naming exactly the class that is
    // created. The component must be one that can be added to this object, since the result is
    // dereferenced at once.
    template<class T>
    T& Add(GameObject& gameObject)
    {
        return *static_cast<T*>(GameObjectUtility::AddComponent(gameObject, T::GetTypeStatic()));
    }

    // Makes a component binding: the script ID is fixed at 0, so script fields cannot be described
    // with this helper. The path only ends up as a hash in the binding; the tests pass the
    // matching transform to BindGeneric themselves.
    GenericBinding Binding(const TypeRecord* type, const char* attribute, bool isPPtrCurve = false, const char* path = "")
    {
        GenericBinding binding;
        m_Cache.CreateGenericBinding(path, type, 0, attribute, isPPtrCurve, binding);
        return binding;
    }

    GenericAnimationBindingCache m_Cache;
    // Instance IDs of the root objects only, filled by Make and emptied of live objects by
    // TearDown.
    std::vector<int32_t> m_Made;
};

// CreateTransformBinding is static and needs no cache. The path is stored as a hash, while the
// attribute stays the plain channel number and is not hashed.
TEST_F(GenericAnimationBindingCacheTests, TransformBindingHashesThePathAndKeepsTheChannel)
{
    const GenericBinding binding = GenericAnimationBindingCache::CreateTransformBinding("Arm/Hand", kBindingEuler);
    EXPECT_EQ(Crc("Arm/Hand"), binding.path);
    EXPECT_EQ(kBindingEuler, binding.attribute);
    EXPECT_EQ(4, binding.typeID);
    EXPECT_EQ(0u, GenericAnimationBindingCache::CreateTransformBinding("", kBindingPosition).path);
}

// A clip's curve read with a class ID the build has no class for comes with no type: its binding
// keeps path and attribute but names no class, and no custom binding is asked.
TEST_F(GenericAnimationBindingCacheTests, ACurveOfNoClassBindsNoClass)
{
    for (bool isPPtrCurve : { false, true })
    {
        const GenericBinding binding = Binding(nullptr, "m_Color.r", isPPtrCurve, "Arm");
        EXPECT_EQ(Crc("Arm"), binding.path);
        EXPECT_EQ(Crc("m_Color.r"), binding.attribute);
        // A type ID of -1 marks the absence of a class, and a custom type of 0 means that no
        // custom binding took the property. The hashes are still filled in, so the curve keeps its
        // identity.
        EXPECT_EQ(-1, binding.typeID);
        EXPECT_EQ(0, binding.customType);
        EXPECT_EQ(isPPtrCurve ? 1 : 0, binding.isPPtrCurve);
    }
}

// Each row runs the whole way from attribute name to hash, table search and bound address. A row
// with a null type expects the failure result: no kind, no address and no target object.
TEST_F(GenericAnimationBindingCacheTests, ComponentFieldsBindByShape)
{
    GameObject& gameObject = Make("Root");
    AnimatedFields& fields = Add<AnimatedFields>(gameObject);
    struct Case
    {
        const char* attribute;
        int32_t kind;
        const void* address;
        const TypeRecord* type;
    };
    // The addresses are those of the live component's members, so a row passes only if the table's
    // offset, added to the component, lands exactly on the field. For nested fields such as
    // m_Inner.x that offset includes the offset of the enclosing structure.
    const Case cases[] = {
        {"m_Speed", kBindFloat, &fields.speed, &NonObjectTypes::Float},
        {"m_Flag", kBindBool, &fields.flag, &NonObjectTypes::Bool},
        {"m_Toggle", kBindBool, &fields.toggle, &NonObjectTypes::Bool}, // a byte marked as bool
        {"m_Count", kBindInt, &fields.count, &NonObjectTypes::Int},
        {"m_Inner.x", kBindFloat, &fields.inner.x, &NonObjectTypes::Float},
        {"m_Inner.count", kBindInt, &fields.inner.count, &NonObjectTypes::Int},
        {"m_Level", kUnbound, nullptr, nullptr},   // a plain byte
        {"m_Hidden", kUnbound, nullptr, nullptr},  // marked not animatable
        {"m_Precise", kUnbound, nullptr, nullptr}, // a double
        {"m_Inner", kUnbound, nullptr, nullptr},   // a structure
        {"x", kUnbound, nullptr, nullptr},         // a nested name alone
        {"m_Missing", kUnbound, nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attribute);
        BoundCurve bound;
        // A stale kind is planted so that the failing rows prove that BindGeneric clears the
        // result itself. Without it, a bind that returned early and left the struct untouched
        // could go unnoticed.
        bound.bindType = 99;
        const TypeRecord* type = m_Cache.BindGeneric(Binding(AnimatedFields::GetTypeStatic(), c.attribute), *gameObject.GetTransformPtr(), bound);
        EXPECT_EQ(c.type, type);
        EXPECT_EQ(c.kind, bound.bindType);
        EXPECT_EQ(c.address, bound.targetPtr);
        EXPECT_EQ(c.type != nullptr ? &fields : nullptr, bound.targetObject);
    }
    // A value curve never binds a field as an object reference.
    BoundCurve bound;
    EXPECT_EQ(nullptr, m_Cache.BindGeneric(Binding(AnimatedFields::GetTypeStatic(), "m_Speed", true), *gameObject.GetTransformPtr(), bound));
}

// Two components of one class are bound in turn. The first bind builds the class's table and the
// second must find it again, which the comparison of the table pointers shows.
TEST_F(GenericAnimationBindingCacheTests, ClassTableIsBuiltOnceSortedByUnsignedHash)
{
    GameObject& a = Make("A");
    GameObject& b = Make("B");
    Add<AnimatedFields>(a);
    Add<AnimatedFields>(b);
    BoundCurve bound;
    m_Cache.BindGeneric(Binding(AnimatedFields::GetTypeStatic(), "m_Speed"), *a.GetTransformPtr(), bound);
    const ClassBindingTable* table = m_Cache.FindComponentTable(AnimatedFields::GetTypeStatic());
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(table) % 16);
    // The entries start directly behind the header, in the same allocation, so header and entries
    // live and are freed together.
    EXPECT_EQ(reinterpret_cast<const void*>(table + 1), table->entries);
    // The component's own "m_Enabled" byte is not marked as bool; the six fields above are in.
    ASSERT_EQ(6, table->count);
    // The binary search depends on this order, and the comparison must be unsigned. Hash
    // 0x80000000 belongs after 0x00000001, but a signed sort would put it first and lookups would
    // miss entries. The strict comparison also rules out two entries with the same hash.
    for (int i = 1; i < table->count; ++i)
        EXPECT_LT(table->entries[i - 1].hash, table->entries[i].hash);
    m_Cache.BindGeneric(Binding(AnimatedFields::GetTypeStatic(), "m_Count"), *b.GetTransformPtr(), bound);
    EXPECT_EQ(table, m_Cache.FindComponentTable(AnimatedFields::GetTypeStatic()));
    // The table was built from the component on A, yet the address lies in the one on B. Entries
    // hold offsets, not pointers, so one table serves every instance of the class.
    EXPECT_EQ(&static_cast<AnimatedFields*>(b.FindComponentByTypeIndex(AnimatedFields::GetTypeStatic()))->count, bound.targetPtr);
}

// The active flag is no field binding: it is recognised by its attribute hash on the GameObject
// type. The root's own flag is refused, and so is another property of the object, even on a child.
TEST_F(GenericAnimationBindingCacheTests, ActiveFlagBindsOnlyBelowTheRoot)
{
    GameObject& root = Make("Root");
    GameObject& child = Make("Child", root.GetTransformPtr());
    BoundCurve bound;
    EXPECT_EQ(nullptr, m_Cache.BindGeneric(Binding(GameObject::GetTypeStatic(), "m_IsActive"), *root.GetTransformPtr(), bound));
    EXPECT_EQ(kUnbound, bound.bindType);
    EXPECT_EQ(nullptr, m_Cache.BindGeneric(Binding(GameObject::GetTypeStatic(), "m_Name", false, "Child"), *child.GetTransformPtr(), bound));

    EXPECT_EQ(&NonObjectTypes::Bool, m_Cache.BindGeneric(Binding(GameObject::GetTypeStatic(), "m_IsActive", false, "Child"), *child.GetTransformPtr(), bound));
    EXPECT_EQ(kBindGameObjectActive, bound.bindType);
    EXPECT_EQ(&child, bound.targetObject);
    // There is no address to write to. Reads and writes of this kind go through the target object,
    // so code that handles bound curves must look at the kind before using targetPtr.
    EXPECT_EQ(nullptr, bound.targetPtr);
    EXPECT_EQ(1.0f, GetBoundCurveFloatValue(bound));
    // Deactivating reports no change (nothing was written into a field).
    EXPECT_FALSE(SetBoundCurveFloatValue(bound, 0.0005f));
    EXPECT_FALSE(child.IsSelfActive());
    EXPECT_EQ(0.0f, GetBoundCurveFloatValue(bound));
    // Only the magnitude counts when a float becomes a flag. The 0.0005 above was close enough to
    // zero to deactivate the child, while -0.5 is far enough from it to activate the child again.
    SetBoundCurveFloatValue(bound, -0.5f);
    EXPECT_TRUE(child.IsSelfActive());
}

// A curve on the animator whose name is in the humanoid name list is stored by its position in
// that list, not by a hash. The name at position 7 therefore gives attribute 7, and the custom
// type tells readers which of the two meanings the attribute has.
TEST_F(GenericAnimationBindingCacheTests, MuscleCurvesOfTheAnimatorGetTheirIndex)
{
    const core::string& name = orvane::GetHumanoidBindingNames()[7];
    GenericBinding binding = Binding(AnimatorStandIn::GetTypeStatic(), name.c_str());
    EXPECT_EQ(7u, binding.attribute);
    EXPECT_EQ(GenericAnimationBindingCache::kMuscleCustomType, binding.customType);
    EXPECT_TRUE(IsMuscleBinding(binding));

    // A name outside the humanoid list falls back to the usual hash, and the binding is not
    // treated as a muscle curve.
    binding = Binding(AnimatorStandIn::GetTypeStatic(), "Speed");
    EXPECT_EQ(Crc("Speed"), binding.attribute);
    EXPECT_FALSE(IsMuscleBinding(binding));
    // An animator parameter curve reports a float and binds nothing here.
    GameObject& gameObject = Make("Root");
    BoundCurve bound;
    // The game object carries nothing but a transform, and the call still returns a type. For
    // animator parameters a non-null result therefore does not mean that a target was bound; the
    // kind in bound has to be checked as well.
    EXPECT_EQ(&NonObjectTypes::Float, m_Cache.BindGeneric(binding, *gameObject.GetTransformPtr(), bound));
    EXPECT_EQ(kUnbound, bound.bindType);
}

// Covers how a custom binding is chosen when a generic binding is created, then how the chosen one
// is bound, written, read and refused.
TEST_F(GenericAnimationBindingCacheTests, FirstAcceptingCustomBindingWins)
{
    RecordingBinding first({"custom.a"}, 1);
    RecordingBinding second({"custom.a", "custom.b"}, 2);
    RecordingBinding unrelated({"custom.a", "custom.b"}, 3);
    // Registered before the others and willing to take both names, but for GameObject, from which
    // AnimatedFields does not derive. It must be passed over because of its class alone.
    m_Cache.RegisterIAnimationBinding(GameObject::GetTypeStatic(), 35, &unrelated);
    m_Cache.RegisterIAnimationBinding(AnimatedFields::GetTypeStatic(), 30, &first);
    m_Cache.RegisterIAnimationBinding(Trelm::Component::GetTypeStatic(), 31, &second);

    // Both 30 and 31 accept custom.a, and 30 wins. For custom.b the binding at 30 declines, so the
    // search goes on to 31, which is registered for the base class. Nothing takes m_Speed, so its
    // custom type stays 0 and it remains an ordinary field.
    EXPECT_EQ(30, Binding(AnimatedFields::GetTypeStatic(), "custom.a").customType);
    EXPECT_EQ(31, Binding(AnimatedFields::GetTypeStatic(), "custom.b").customType);
    EXPECT_EQ(0, Binding(AnimatedFields::GetTypeStatic(), "m_Speed").customType);
    // Registered for a base class: serves the derived classes only.
    EXPECT_EQ(31, Binding(Transform::GetTypeStatic(), "custom.a").customType);
    // The class is compared before a binding is asked about a name, so a binding for another class
    // sees no query at all.
    EXPECT_TRUE(unrelated.asked.empty());

    GameObject& gameObject = Make("Root");
    AnimatedFields& fields = Add<AnimatedFields>(gameObject);
    BoundCurve bound;
    EXPECT_EQ(&NonObjectTypes::Float, m_Cache.BindGeneric(Binding(AnimatedFields::GetTypeStatic(), "custom.b"), *gameObject.GetTransformPtr(), bound));
    // For a custom binding the kind is its registration index. Indices in use must therefore stay
    // clear of the built-in kinds that the value functions handle themselves.
    EXPECT_EQ(31, bound.bindType);
    EXPECT_EQ(&second, bound.customBinding);
    EXPECT_EQ(&fields, bound.targetObject);
    // Here targetPtr carries a small number, the same 2 that second was constructed with, and not
    // an address. It must be handed back to the custom binding and never dereferenced.
    EXPECT_EQ(2, int(reinterpret_cast<intptr_t>(bound.targetPtr)));
    // Float and integer access to a custom target are both forwarded to the binding object, which
    // does the storing. That object has to outlive every BoundCurve that refers to it.
    EXPECT_TRUE(SetBoundCurveFloatValue(bound, 4.5f));
    EXPECT_EQ(4.5f, second.value);
    EXPECT_EQ(4.5f, GetBoundCurveFloatValue(bound));
    EXPECT_TRUE(SetBoundCurveIntValue(bound, 77));
    EXPECT_EQ(77, GetBoundCurveIntValue(bound));

    // Refused by the binding, or no component of the class: unbound.
    second.refuseBind = true;
    // bound still holds the successful bind from above, so an unbound kind here shows that a
    // refusal clears the earlier result. Otherwise a caller would keep writing to the old target.
    EXPECT_EQ(nullptr, m_Cache.BindGeneric(Binding(AnimatedFields::GetTypeStatic(), "custom.b"), *gameObject.GetTransformPtr(), bound));
    EXPECT_EQ(kUnbound, bound.bindType);
    GameObject& bare = Make("Bare");
    EXPECT_EQ(nullptr, m_Cache.BindGeneric(Binding(AnimatedFields::GetTypeStatic(), "custom.a"), *bare.GetTransformPtr(), bound));
    EXPECT_EQ(nullptr, bound.targetObject);
}

// The built-in bindings are registered into this test's own cache and driven through a real
// behaviour and a rect transform, with the components' own getters confirming the writes.
TEST_F(GenericAnimationBindingCacheTests, BuiltInBindingsDriveBehaviourEnabledAndRectTransformFloats)
{
    RegisterBuiltinAnimationBindings(m_Cache);
    GameObject& gameObject = Make("Panel", nullptr, UI::RectTransform::GetTypeStatic());
    MonoBehaviour& behaviour = Add<MonoBehaviour>(gameObject);

    // The enabled flag has to come through a custom binding: class tables take a byte only if it
    // is marked as bool, and this one is not.
    const GenericBinding enabled = Binding(MonoBehaviour::GetTypeStatic(), "m_Enabled");
    EXPECT_EQ(24, enabled.customType);
    BoundCurve bound;
    ASSERT_EQ(&NonObjectTypes::Bool, m_Cache.BindGeneric(enabled, *gameObject.GetTransformPtr(), bound));
    EXPECT_EQ(&behaviour, bound.targetObject);
    SetBoundCurveFloatValue(bound, 0.0f);
    EXPECT_FALSE(behaviour.GetEnabled());
    EXPECT_EQ(0.0f, GetBoundCurveFloatValue(bound));

    // The attribute names a single component of a two-part value, so the curve drives y alone.
    const GenericBinding anchored = Binding(UI::RectTransform::GetTypeStatic(), "m_AnchoredPosition.y");
    EXPECT_EQ(28, anchored.customType);
    ASSERT_EQ(&NonObjectTypes::Float, m_Cache.BindGeneric(anchored, *gameObject.GetTransformPtr(), bound));
    SetBoundCurveFloatValue(bound, 12.5f);
    // The cast holds because Make was given the rect transform type in place of the plain
    // transform.
    auto& rect = static_cast<UI::RectTransform&>(*gameObject.GetTransformPtr());
    EXPECT_EQ(12.5f, rect.GetAnchoredPositionGuarded().y);
    EXPECT_EQ(12.5f, GetBoundCurveFloatValue(bound));
    // A plain transform has no anchors.
    EXPECT_EQ(0, Binding(Transform::GetTypeStatic(), "m_AnchoredPosition.y").customType);
}

namespace
{
// The module's interface over the test's cache: what classes register goes into it.
class CacheAnimation final : public IAnimation
{
public:
    // Only a reference is kept, so the cache must outlive this object.
    explicit CacheAnimation(GenericAnimationBindingCache& cache) : m_Cache(cache) {}
    bool BonesToSkeletonIndices(Animator&, const uint32_t*, int32_t, int16_t*) override { return false; }
    // The one method with an effect: the kind passed by the registering class becomes the index in
    // the cache. The others return false or null or do nothing, which is enough because the test
    // only needs registration.
    void RegisterAnimationBinding(const TypeRecord* type, int32_t kind, IAnimationBinding* binding) override { m_Cache.RegisterIAnimationBinding(type, kind, binding); }
    JobFence* GetAnimatorJobFence(Animator&) override { return nullptr; }
    AnimatedPropertyEvaluator* CreateAnimatedPropertyEvaluator(Object&, Object&) override { return nullptr; }
    void DestroyAnimatedPropertyEvaluator(AnimatedPropertyEvaluator**) override {}

private:
    GenericAnimationBindingCache& m_Cache;
};
} // namespace

TEST_F(GenericAnimationBindingCacheTests, RendererBindingsComeWithTheModuleAndDriveARenderer)
{
    // The interface is global state shared with other tests, so the previous one is kept and put
    // back at the end.
    IAnimation* previous = GetIAnimation();
    CacheAnimation animation(m_Cache);
    SetIAnimation(&animation);
    // The registrations run inside this call and go through the current interface. It therefore
    // has to be set beforehand, or the bindings would not reach this test's cache.
    GlobalCallbacks::Get().AnimationModuleLoaded().Invoke();
    GameObject& gameObject = Make("Quad");
    MeshRenderer& renderer = Add<MeshRenderer>(gameObject);

    const GenericBinding red = Binding(MeshRenderer::GetTypeStatic(), "material._Color.r");
    EXPECT_EQ(22, red.customType);
    BoundCurve bound;
    ASSERT_EQ(&NonObjectTypes::Float, m_Cache.BindGeneric(red, *gameObject.GetTransformPtr(), bound));
    EXPECT_EQ(&renderer, bound.targetObject);
    SetBoundCurveFloatValue(bound, 0.5f);
    FastPropertyName color;
    color.Init("_Color");
    // The write creates the renderer's own property values when needed. The colour is stored
    // there, per renderer, as a vector whose x is the red channel the curve names.
    ASSERT_NE(nullptr, renderer.GetCustomProperties());
    const int32_t entry = renderer.GetCustomProperties()->FindEntry(color.index, kShaderPropVector);
    ASSERT_GE(entry, 0);
    EXPECT_EQ(0.5f, renderer.GetCustomProperties()->GetVector(entry).x);
    EXPECT_EQ(0.5f, GetBoundCurveFloatValue(bound));

    const GenericBinding order = Binding(MeshRenderer::GetTypeStatic(), "m_SortingOrder");
    EXPECT_EQ(26, order.customType);
    // Custom bindings can also mark a curve as discrete when it is created, as the sorting order
    // does.
    EXPECT_EQ(1, order.isDiscreteCurve);
    // Material slots are object references, so this property is described with the
    // object-reference flag and resolves to a different index than the material's values.
    EXPECT_EQ(21, Binding(MeshRenderer::GetTypeStatic(), "m_Materials.Array.data[0]", true).customType);
    // A plain transform is no renderer.
    EXPECT_EQ(0, Binding(Transform::GetTypeStatic(), "material._Color.r").customType);
    // Must happen before the local animation object goes out of scope, since the global interface
    // points to it until then.
    SetIAnimation(previous);
}

// Checks how one float curve value is converted for each kind of field, and what the write reports
// back.
TEST_F(GenericAnimationBindingCacheTests, FieldWritesByKind)
{
    GameObject& gameObject = Make("Root");
    AnimatedFields& fields = Add<AnimatedFields>(gameObject);
    // The result is returned by value, but the address in it points into the component and is good
    // only as long as that component lives.
    auto bind = [&](const char* attribute) {
        BoundCurve bound;
        m_Cache.BindGeneric(Binding(AnimatedFields::GetTypeStatic(), attribute), *gameObject.GetTransformPtr(), bound);
        return bound;
    };
    const BoundCurve speed = bind("m_Speed");
    EXPECT_TRUE(SetBoundCurveFloatValue(speed, 2.25f));
    // Writing the value that is already stored reports no change, so callers can tell whether the
    // object needs any follow-up.
    EXPECT_FALSE(SetBoundCurveFloatValue(speed, 2.25f));
    EXPECT_EQ(2.25f, fields.speed);

    const BoundCurve toggle = bind("m_Toggle");
    struct BoolCase { float value; uint8_t stored; };
    // A flag is set when the magnitude exceeds 0.001. The limit itself still counts as false in
    // both directions, 0.0011 and -0.5 count as true, and exactly 0 or 1 is stored.
    for (const BoolCase& c : {BoolCase{0.001f, 0}, BoolCase{-0.001f, 0}, BoolCase{0.0011f, 1}, BoolCase{-0.5f, 1}, BoolCase{0.0f, 0}})
    {
        SetBoundCurveFloatValue(toggle, c.value);
        EXPECT_EQ(c.stored, fields.toggle) << c.value;
    }

    const BoundCurve count = bind("m_Count");
    struct IntCase { float value; int32_t stored; };
    // Rounding is to the nearest integer with halves going up, as floor(value + 0.5) does: 1.5
    // gives 2, -0.5 gives 0, -1.5 gives -1 and -1.51 gives -2. A plain cast would give 1 for 1.5.
    // NaN becomes 0, and values out of range stop at the integer limits instead of overflowing.
    for (const IntCase& c : {IntCase{1.5f, 2}, IntCase{2.49f, 2}, IntCase{-0.5f, 0}, IntCase{-0.6f, -1}, IntCase{-1.5f, -1}, IntCase{-1.51f, -2}, IntCase{-3.0f, -3}, IntCase{NAN, 0}, IntCase{1e20f, INT32_MAX}, IntCase{-INFINITY, INT32_MIN}})
    {
        SetBoundCurveFloatValue(count, c.value);
        EXPECT_EQ(c.stored, fields.count) << c.value;
        // Reading back returns the stored integer as a float, not the value that was written. Both
        // sides are converted alike, so the comparison also holds for INT32_MAX, which a float
        // cannot represent exactly.
        EXPECT_EQ(float(c.stored), GetBoundCurveFloatValue(count));
    }

    // The writes above went straight into memory without any setter, so the object learns of them
    // only through this call.
    AwakeAfterAnimation(fields);
    EXPECT_EQ(1, fields.awakeModes);
}

// Script bindings need a running script domain, which the base fixture provides. These tests use
// the process-wide cache, so tables left by earlier tests may already be in it.
class ScriptBindingTests : public MonoTest::Fixture
{
protected:
    // The objects are destroyed first and the base fixture is taken down last, because the
    // scripted behaviours still hold instances of script classes until they are gone.
    void TearDown() override
    {
        for (int32_t id : m_Made)
            if (Object* object = Object::IDToPointer(id))
                GameObjectUtility::DestroyObjectFully(object);
        MonoTest::Fixture::TearDown();
    }

    // Returns the behaviour and hands its game object back through the parameter. The object is
    // recorded right after creation, so TearDown removes it even if a later step of the test
    // fails.
    MonoBehaviour& MakeScripted(GameObject*& gameObject)
    {
        gameObject = CreateObjectFromCode<GameObject>();
        m_Made.push_back(gameObject->GetInstanceID());
        GameObjectUtility::AddComponent(*gameObject, Transform::GetTypeStatic());
        auto& behaviour = *static_cast<MonoBehaviour*>(GameObjectUtility::AddComponent(*gameObject, MonoBehaviour::GetTypeStatic()));
        // Lives to the end of the function, so it covers both setting the script class and the
        // activation.
        TestLogCapture log;
        behaviour.m_Ref.SetScriptClass(behaviour, AnimationBindingTest::AnimatedScript::StaticClass(), nullptr);
        gameObject->Activate();
        return behaviour;
    }
    std::vector<int32_t> m_Made;
};

TEST_F(ScriptBindingTests, ScriptFieldsBindByShapeThroughTheInstance)
{
    using AnimationBindingTest::AnimatedScript;
    GameObject* gameObject = nullptr;
    MonoBehaviour& behaviour = MakeScripted(gameObject);
    // Script fields live in this instance, not in the behaviour component. The expected addresses
    // below are taken from it and hold only while the behaviour keeps the same instance.
    auto& instance = *static_cast<AnimatedScript*>(behaviour.GetLiveInstance());
    MonoScript* script = CreateMonoScriptForClass(AnimatedScript::StaticClass());
    ASSERT_NE(nullptr, script);
    m_Made.push_back(script->GetInstanceID());
    GenericAnimationBindingCache& cache = GenericAnimationBindingCache::Get();
    struct Case
    {
        const char* attribute;
        bool isPPtrCurve;
        int32_t kind;
        const void* address;
        const TypeRecord* type;
        uint8_t discrete;
    };
    // Both enum fields bind with the enum kind and report an integer type, but only the top-level
    // mood is marked discrete; the nested gait.mood is not. The host reference binds only when it
    // is described and bound as an object-reference curve.
    const Case cases[] = {
        {"speed", false, kBindFloat, &instance.speed, &NonObjectTypes::Float, 0},
        {"count", false, kBindInt, &instance.count, &NonObjectTypes::Int, 0},
        {"mood", false, kBindEnum, &instance.mood, &NonObjectTypes::Int, 1},
        {"gait.stride", false, kBindFloat, &instance.gait.stride, &NonObjectTypes::Float, 0},
        {"gait.mood", false, kBindEnum, &instance.gait.mood, &NonObjectTypes::Int, 0},
        {"host", true, kBindScriptObjectReference, &instance.host, ScriptHost::GetTypeStatic(), 0},
        {"host", false, kUnbound, nullptr, nullptr, 0},
        // A reference to a behaviour is no engine-object field.
        {"other", true, kUnbound, nullptr, nullptr, 0},
        {"missing", false, kUnbound, nullptr, nullptr, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attribute);
        GenericBinding binding;
        cache.CreateGenericBinding("", MonoBehaviour::GetTypeStatic(), script->GetInstanceID(), c.attribute, c.isPPtrCurve, binding);
        // Checked before binding, because the discrete mark is decided when the binding is created
        // from the script's class and needs no target object.
        EXPECT_EQ(c.discrete, binding.isDiscreteCurve);
        BoundCurve bound;
        // The flag in the description and the bind function have to agree: value curves go through
        // BindGeneric, object references through BindPPtrCurve.
        const TypeRecord* type = c.isPPtrCurve ? cache.BindPPtrCurve(binding, *gameObject->GetTransformPtr(), bound)
                                               : cache.BindGeneric(binding, *gameObject->GetTransformPtr(), bound);
        EXPECT_EQ(c.type, type);
        EXPECT_EQ(c.kind, bound.bindType);
        EXPECT_EQ(c.address, bound.targetPtr);
        // The target object is the behaviour although the address lies in its script instance, so
        // follow-up work after a write is done on the component.
        EXPECT_EQ(c.type != nullptr ? &behaviour : nullptr, bound.targetObject);
    }
    GenericBinding count;
    cache.CreateGenericBinding("", MonoBehaviour::GetTypeStatic(), script->GetInstanceID(), "count", false, count);
    BoundCurve bound;
    cache.BindGeneric(count, *gameObject->GetTransformPtr(), bound);
    SetBoundCurveFloatValue(bound, 6.5f);
    // Script integers follow the same rounding as component fields: 6.5 + 0.5 gives 7.
    EXPECT_EQ(7, instance.count);
}

TEST_F(ScriptBindingTests, ScriptTablesAreRebuiltAfterTheScriptClassesGoAndComponentTablesStay)
{
    using AnimationBindingTest::AnimatedScript;
    GameObject* gameObject = nullptr;
    MakeScripted(gameObject);
    MonoScript* script = CreateMonoScriptForClass(AnimatedScript::StaticClass());
    m_Made.push_back(script->GetInstanceID());
    AnimatedFields& fields = *static_cast<AnimatedFields*>(GameObjectUtility::AddComponent(*gameObject, AnimatedFields::GetTypeStatic()));
    GenericAnimationBindingCache& cache = GenericAnimationBindingCache::Get();
    // A generic binding holds hashes and IDs but no pointer into a table, so this one can be used
    // again after the tables have been dropped.
    GenericBinding speed;
    cache.CreateGenericBinding("", MonoBehaviour::GetTypeStatic(), script->GetInstanceID(), "speed", false, speed);
    GenericBinding field;
    cache.CreateGenericBinding("", AnimatedFields::GetTypeStatic(), 0, "m_Speed", false, field);
    BoundCurve bound;
    ASSERT_NE(nullptr, cache.BindGeneric(speed, *gameObject->GetTransformPtr(), bound));
    ASSERT_NE(nullptr, cache.BindGeneric(field, *gameObject->GetTransformPtr(), bound));
    EXPECT_EQ(&fields.speed, bound.targetPtr);
    const int scriptTables = cache.GetScriptTableCount();
    // Only a lower bound, since the process-wide cache may also hold tables of other script
    // classes.
    EXPECT_GE(scriptTables, 1);
    const ClassBindingTable* table = cache.FindComponentTable(AnimatedFields::GetTypeStatic());

    // This callback makes the cache free its script tables. Their class pointers would dangle once
    // the script classes are gone, whereas component classes stay and their tables remain valid.
    GlobalCallbacks::Get().BeforeScriptDomainUnload().Invoke();
    EXPECT_EQ(0, cache.GetScriptTableCount());
    // No bind has run since the callback, so the same pointer means the component table was kept
    // and not built anew.
    EXPECT_EQ(table, cache.FindComponentTable(AnimatedFields::GetTypeStatic()));
    EXPECT_NE(nullptr, cache.BindGeneric(speed, *gameObject->GetTransformPtr(), bound));
    // The table comes back on demand. Exactly one is expected now, because the callback emptied
    // the list and only one script class has been bound since.
    EXPECT_EQ(1, cache.GetScriptTableCount());
}
} // namespace
