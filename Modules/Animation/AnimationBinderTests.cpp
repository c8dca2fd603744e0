// The legacy curve binder: transform channels and the affected roots, the active flag, material
// attributes (index, float, colour and vector components, texture scale and offset) and their
// writes into the renderer's own material, fields of the target's stored layout (script fields
// through the instance) and component fields through the binding cache.

#include "Modules/Animation/AnimationBinder.h"
#include "Modules/Animation/AnimationBindingTestTypes.h"
#include "Modules/Animation/CurveID.h"
#include "Modules/Animation/GenericAnimationBindingCache.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Scripting/MonoScriptTestTypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Owns what a test creates: parentless objects and materials go into m_Made, and teardown destroys
// them, so a test can leave at a failed ASSERT without cleaning up.
class AnimationBinderTests : public MonoTest::Fixture
{
protected:
    // Runs before the base fixture's teardown, while the object model the IDs are looked up in is
    // still there. An ID that no longer resolves is skipped, so a test may destroy an object
    // itself.
    void TearDown() override
    {
        for (int32_t id : m_Made)
            if (Object* object = Object::IDToPointer(id))
                GameObjectUtility::DestroyObjectFully(object);
        MonoTest::Fixture::TearDown();
    }

    // Creates an active game object with a transform. Only a parentless one is recorded; a child's
    // cleanup rests on the destruction of its root.
    GameObject& Make(const char* name, Transform* parent = nullptr)
    {
        GameObject* gameObject = CreateObjectFromCode<GameObject>();
        gameObject->SetName(name);
        // The transform has to exist before the parenting below, which goes through
        // GetTransformPtr().
        GameObjectUtility::AddComponent(*gameObject, Transform::GetTypeStatic());
        if (parent != nullptr)
            gameObject->GetTransformPtr()->SetParent(parent);
        else
            m_Made.push_back(gameObject->GetInstanceID());
        gameObject->Activate();
        return *gameObject;
    }

    Material& MakeMaterial(const char* name)
    {
        Material* material = CreateObjectFromCode<Material>();
        material->SetName(name);
        m_Made.push_back(material->GetInstanceID());
        return *material;
    }

    // Instance IDs and not pointers: the ID of an object already destroyed looks up to null, where
    // a pointer would dangle.
    std::vector<int32_t> m_Made;
};

// The hierarchy is Root/A/B. A's position and B's rotation, Euler angles and scale are all
// animated, yet only A may be listed, because B lies below it. The unbound rows cover a path that
// finds nothing and components the object does not have.
TEST_F(AnimationBinderTests, TransformChannelsMarkOnlyTheTopmostAnimatedTransforms)
{
    GameObject& root = Make("Root");
    GameObject& a = Make("A", root.GetTransformPtr());
    GameObject& b = Make("B", a.GetTransformPtr());
    const TypeRecord* transform = Transform::GetTypeStatic();
    CurveIDLookup lookup;
    const struct
    {
        const char* path;
        const TypeRecord* type;
        const char* attribute;
        int32_t kind;
        Object* target;
    } cases[] = {
        {"A", transform, "m_LocalPosition", kBindTransformPosition, a.GetTransformPtr()},
        {"A/B", transform, "m_LocalRotation", kBindTransformRotation, b.GetTransformPtr()},
        // A Euler curve on the same path: a second bound curve writing the same rotation.
        {"A/B", transform, "m_LocalEuler", kBindTransformEuler, b.GetTransformPtr()},
        {"A/B", transform, "m_LocalScale", kBindTransformScale, b.GetTransformPtr()},
        {"Missing", transform, "m_LocalScale", kUnbound, nullptr},
        {"A", GameObject::GetTypeStatic(), "m_IsActive", kBindGameObjectActive, &a},
        {"A", AnimatorStandIn::GetTypeStatic(), "Speed", kUnbound, nullptr},
        {"A", AnimatedFields::GetTypeStatic(), "m_Speed", kUnbound, nullptr}, // no such component
    };
    // Entry i of the lookup has to be row i of the table, since the checks below pair them by
    // index. Each row therefore needs a distinct curve ID.
    for (const auto& c : cases)
        AnimationBinder::InsertCurveID(lookup, CurveID(c.path, c.type, c.attribute, 0, 0));
    dynamic_array<BoundCurve> bound(kMemTempAlloc);
    dynamic_array<Transform*> roots(kMemTempAlloc);
    AnimationBinder::BindCurves(lookup, *root.GetTransformPtr(), bound, roots);
    // Fatal on a mismatch, because the loop indexes cases with positions in bound.
    ASSERT_EQ(std::size(cases), bound.size());
    for (size_t i = 0; i < bound.size(); ++i)
    {
        SCOPED_TRACE(std::string(cases[i].path) + " " + cases[i].attribute);
        EXPECT_EQ(cases[i].kind, bound[i].bindType);
        // Unbound rows have a null target, which the ID comparison would dereference.
        if (cases[i].kind != kUnbound)
        {
            EXPECT_EQ(cases[i].target, bound[i].targetObject);
            EXPECT_EQ(cases[i].target->GetInstanceID(), bound[i].targetInstanceID);
        }
    }
    ASSERT_EQ(1u, roots.size());
    EXPECT_EQ(a.GetTransformPtr(), roots[0]);

    // The root animated too: it alone is listed.
    AnimationBinder::InsertCurveID(lookup, CurveID("", transform, "m_LocalScale", 0, 0));
    // Both arrays still hold the first call's results. The list has to be rebuilt and not appended
    // to: A drops out because the root above it is now animated.
    AnimationBinder::BindCurves(lookup, *root.GetTransformPtr(), bound, roots);
    ASSERT_EQ(1u, roots.size());
    EXPECT_EQ(root.GetTransformPtr(), roots[0]);
}

TEST_F(AnimationBinderTests, MaterialAttributesPackKindPropertyAndComponent)
{
    const TypeRecord* material = Material::GetTypeStatic();
    GameObject& gameObject = Make("Sprite");
    Object& renderer = *GameObjectUtility::AddComponent(gameObject, SpriteRenderer::GetTypeStatic());
    const struct
    {
        const char* attribute;
        bool bound;
        // The material index travels in targetPtr as a plain integer; it is not an address and
        // must not be dereferenced.
        intptr_t materialIndex;
        int32_t kind;
        const char* property;
        int32_t component;
    } cases[] = {
        {"[1]._Color.a", true, 1, kBindMaterialColor, "_Color", 3},
        {"_Color.r", true, 0, kBindMaterialColor, "_Color", 0},
        {"_Color.g", true, 0, kBindMaterialColor, "_Color", 1},
        {"_Offset.z", true, 0, kBindMaterialColor, "_Offset", 2},
        {"_Offset.w", true, 0, kBindMaterialColor, "_Offset", 3},
        {"_MainTex.offset.y", true, 0, kBindMaterialScaleAndOffset, "_MainTex", 3},
        {"_MainTex.offset.x", true, 0, kBindMaterialScaleAndOffset, "_MainTex", 2},
        {"_MainTex.scale.x", true, 0, kBindMaterialScaleAndOffset, "_MainTex", 0},
        {"_MainTex.scale.y", true, 0, kBindMaterialScaleAndOffset, "_MainTex", 1},
        {"_Glossiness", true, 0, kBindMaterialFloat, "_Glossiness", 0},
        {"[2]._Cutoff", true, 2, kBindMaterialFloat, "_Cutoff", 0},
        {"[2]", false, 0, 0, nullptr, 0},
        {"_Color.red", false, 0, 0, nullptr, 0},
        {"_Color.q", false, 0, 0, nullptr, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attribute);
        // The index is not checked against the renderer here: "[2]._Cutoff" binds although the
        // test gives the renderer no materials. An index without a property, or a suffix that is
        // no single known channel letter, has to fail and not turn into a float property with an
        // odd name.
        const AnimationBinder::BindResult result = AnimationBinder::BindCurve(material, renderer, c.attribute);
        EXPECT_EQ(c.bound, result.bound);
        // Rows that must not bind carry a null property name and no meaningful kind, so nothing
        // below applies to them.
        if (!c.bound)
            continue;
        EXPECT_EQ(c.materialIndex, reinterpret_cast<intptr_t>(result.targetPtr));
        EXPECT_EQ(c.kind, AnimationBinder::MaterialKindOf(result.bindType));
        EXPECT_EQ(GetPropertyId(c.property), AnimationBinder::MaterialPropertyOf(result.bindType));
        EXPECT_EQ(c.component, AnimationBinder::MaterialComponentOf(result.bindType));
    }
}

// Both slots start with the same shared material. A write to slot 1 has to give that slot its own
// instance and leave slot 0 on the shared one.
TEST_F(AnimationBinderTests, MaterialWritesGoIntoTheRenderersOwnInstance)
{
    GameObject& gameObject = Make("Sprite");
    SpriteRenderer& renderer = *static_cast<SpriteRenderer*>(GameObjectUtility::AddComponent(gameObject, SpriteRenderer::GetTypeStatic()));
    Material& shared = MakeMaterial("Shared");
    // The slots have to exist before materials are assigned to indices 0 and 1.
    renderer.SetMaterialCount(2);
    renderer.SetMaterial(PPtr<Material>(&shared), 0);
    renderer.SetMaterial(PPtr<Material>(&shared), 1);
    CurveIDLookup lookup;
    AnimationBinder::InsertCurveID(lookup, CurveID("", Material::GetTypeStatic(), "[1]._Color.a", 0, 0));
    AnimationBinder::InsertCurveID(lookup, CurveID("", Material::GetTypeStatic(), "[5]._Color.a", 0, 0));
    dynamic_array<BoundCurve> bound(kMemTempAlloc);
    dynamic_array<Transform*> roots(kMemTempAlloc);
    AnimationBinder::BindCurves(lookup, *gameObject.GetTransformPtr(), bound, roots);
    // Only the kind bits are compared, as the full word also holds the property ID and component 3
    // for alpha.
    ASSERT_EQ(kBindMaterialColor, AnimationBinder::MaterialKindOf(bound[0].bindType));
    EXPECT_EQ(&renderer, bound[0].targetObject);
    // Material curves move no transform, so they add no affected roots.
    EXPECT_TRUE(roots.empty());

    EXPECT_TRUE(AnimationBinder::SetFloatValue(bound[0], 0.25f));
    Material* instance = renderer.GetMaterial(1).Get();
    ASSERT_NE(nullptr, instance);
    EXPECT_NE(&shared, instance);
    // The instance comes from the write and not from MakeMaterial, so it is recorded here for
    // teardown.
    m_Made.push_back(instance->GetInstanceID());
    EXPECT_EQ(&shared, renderer.GetMaterial(0).Get());
    // Alpha is component 3, the w of the stored vector. 0.25 and 0.5 are exact in binary, so plain
    // equality is enough.
    EXPECT_EQ(0.25f, instance->GetVectorProperty(GetPropertyId("_Color")).w);
    // The second write reuses the instance.
    EXPECT_TRUE(AnimationBinder::SetFloatValue(bound[0], 0.5f));
    EXPECT_EQ(instance, renderer.GetMaterial(1).Get());
    EXPECT_EQ(0.5f, instance->GetVectorProperty(GetPropertyId("_Color")).w);

    // An index beyond the renderer's materials fails at the write.
    EXPECT_FALSE(AnimationBinder::SetFloatValue(bound[1], 1.0f));
    // The refused write to index 5 must not have grown the material list to make room.
    EXPECT_EQ(2, renderer.GetMaterialCount());
}

// Calls BindCurve directly, without a lookup. A script field has its storage in the live script
// instance, so binding depends on the behaviour having one.
TEST_F(AnimationBinderTests, StoredFieldsBindThroughTheLayoutAndScriptFieldsThroughTheInstance)
{
    GameObject& gameObject = Make("Scripted");
    MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(GameObjectUtility::AddComponent(gameObject, MonoBehaviour::GetTypeStatic()));
    {
        TestLogCapture log;
        behaviour.m_Ref.SetScriptClass(behaviour, MonoTest::Counter::StaticClass(), nullptr);
    }
    auto* counter = static_cast<MonoTest::Counter*>(behaviour.GetLiveInstance());
    ASSERT_NE(nullptr, counter);
    const AnimationBinder::BindResult count = AnimationBinder::BindCurve(MonoBehaviour::GetTypeStatic(), behaviour, "count");
    ASSERT_TRUE(count.bound);
    EXPECT_EQ(kBindInt, count.bindType);
    // The address has to be that of the field inside the live instance; a write to a copy would
    // never reach the script.
    EXPECT_EQ(static_cast<void*>(&counter->m_Count), count.targetPtr);
    // An integer field needs only the address and the kind for the write, so the rest of the curve
    // stays at its defaults.
    BoundCurve curve;
    curve.targetPtr = count.targetPtr;
    curve.bindType = count.bindType;
    SetBoundCurveFloatValue(curve, 3.2f);
    // 3.2 is stored as 3. Truncating and rounding agree on this value, so the test does not settle
    // which one is used.
    EXPECT_EQ(3, counter->m_Count);
    // Not a field, or a text field: not bound.
    EXPECT_FALSE(AnimationBinder::BindCurve(MonoBehaviour::GetTypeStatic(), behaviour, "missing").bound);
    EXPECT_FALSE(AnimationBinder::BindCurve(MonoBehaviour::GetTypeStatic(), behaviour, "label").bound);

    // Without an instance the script field is not bound.
    MonoBehaviour& empty = *static_cast<MonoBehaviour*>(GameObjectUtility::AddComponent(gameObject, MonoBehaviour::GetTypeStatic()));
    // This behaviour never had a script class set, so there is no instance whose field could be
    // addressed.
    EXPECT_FALSE(AnimationBinder::BindCurve(MonoBehaviour::GetTypeStatic(), empty, "count").bound);
}

// One float field on a child and one bool on the root, each bound through BindCurves and found by
// path and component type.
TEST_F(AnimationBinderTests, OtherComponentsBindThroughTheBindingCache)
{
    GameObject& root = Make("Root");
    GameObject& child = Make("Child", root.GetTransformPtr());
    AnimatedFields& fields = *static_cast<AnimatedFields*>(GameObjectUtility::AddComponent(child, AnimatedFields::GetTypeStatic()));
    SpriteRenderer& sprite = *static_cast<SpriteRenderer*>(GameObjectUtility::AddComponent(root, SpriteRenderer::GetTypeStatic()));
    CurveIDLookup lookup;
    AnimationBinder::InsertCurveID(lookup, CurveID("Child", AnimatedFields::GetTypeStatic(), "m_Speed", 0, 0));
    AnimationBinder::InsertCurveID(lookup, CurveID("", SpriteRenderer::GetTypeStatic(), "m_FlipX", 0, 0));
    dynamic_array<BoundCurve> bound(kMemTempAlloc);
    dynamic_array<Transform*> roots(kMemTempAlloc);
    AnimationBinder::BindCurves(lookup, *root.GetTransformPtr(), bound, roots);
    EXPECT_EQ(kBindFloat, bound[0].bindType);
    EXPECT_EQ(&fields, bound[0].targetObject);
    EXPECT_EQ(kBindBool, bound[1].bindType);
    // A bool field is written through the float interface too; 1.0 has to arrive as true.
    AnimationBinder::SetFloatValue(bound[1], 1.0f);
    EXPECT_TRUE(sprite.GetFlipX());
    EXPECT_TRUE(roots.empty());
}

// Colour channels of a sprite renderer take their own kind (no field write that wakes the whole
// renderer up), on the component the curve's type finds; anything else of the renderer keeps the
// stored layout's kinds.
TEST_F(AnimationBinderTests, SpriteRendererColourChannelsBindToTheColourSetter)
{
    // The sprite renderer sits on the child only, so the curve with the empty path finds none on
    // the root.
    GameObject& root = Make("Root");
    GameObject& child = Make("Child", root.GetTransformPtr());
    SpriteRenderer& sprite = *static_cast<SpriteRenderer*>(GameObjectUtility::AddComponent(child, SpriteRenderer::GetTypeStatic()));
    // Each starting channel differs from the value written later (0.1 against 0.5 for red, for
    // instance), so a write that is lost shows up.
    sprite.SetColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    CurveIDLookup lookup;
    // Same order as the values in written and as the first four bound entries.
    const char* channels[] = {"m_Color.r", "m_Color.g", "m_Color.b", "m_Color.a"};
    for (const char* channel : channels)
        AnimationBinder::InsertCurveID(lookup, CurveID("Child", SpriteRenderer::GetTypeStatic(), channel, 0, 0));
    // Found through the base class, as the binding cache finds a component.
    AnimationBinder::InsertCurveID(lookup, CurveID("Child", Renderer::GetTypeStatic(), "m_Color.g", 0, 0));
    // Not a channel: the stored layout's own field kinds.
    AnimationBinder::InsertCurveID(lookup, CurveID("Child", SpriteRenderer::GetTypeStatic(), "m_Color.rg", 0, 0));
    AnimationBinder::InsertCurveID(lookup, CurveID("Child", SpriteRenderer::GetTypeStatic(), "m_FlipY", 0, 0));
    // No sprite renderer at the path.
    AnimationBinder::InsertCurveID(lookup, CurveID("", SpriteRenderer::GetTypeStatic(), "m_Color.r", 0, 0));
    dynamic_array<BoundCurve> bound(kMemTempAlloc);
    dynamic_array<Transform*> roots(kMemTempAlloc);
    AnimationBinder::BindCurves(lookup, *root.GetTransformPtr(), bound, roots);
    // Entries 0 to 3 are the channels, 4 the one found through Renderer, 5 "m_Color.rg", 6 m_FlipY
    // and 7 the path without a sprite renderer.
    ASSERT_EQ(8u, bound.size());
    const float written[] = {0.5f, 0.25f, 0.75f, 1.0f};
    for (int i = 0; i < 4; ++i)
    {
        // The four channels share one bindType, so the channel itself has to be carried elsewhere
        // in the bound curve.
        EXPECT_EQ(kBindSpriteRendererColor, bound[i].bindType) << channels[i];
        EXPECT_EQ(&sprite, bound[i].targetObject);
        EXPECT_EQ(sprite.GetInstanceID(), bound[i].targetInstanceID);
        EXPECT_TRUE(AnimationBinder::SetFloatValue(bound[i], written[i]));
    }
    EXPECT_EQ(kBindSpriteRendererColor, bound[4].bindType);
    EXPECT_EQ(kUnbound, bound[5].bindType);
    EXPECT_EQ(kBindBool, bound[6].bindType);
    EXPECT_EQ(kUnbound, bound[7].bindType);
    // Read only after all four writes, so each of them must also have kept the other channels: red
    // is still 0.5 after alpha was set.
    const ColorRGBAf colour = sprite.GetColor();
    EXPECT_EQ(0.5f, colour.r);
    EXPECT_EQ(0.25f, colour.g);
    EXPECT_EQ(0.75f, colour.b);
    EXPECT_EQ(1.0f, colour.a);
}
} // namespace
