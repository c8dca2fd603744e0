/*
 * Checks GetRendererWorldBounds and GetRendererLocalBounds against a stub renderer whose answers
 * are plain public fields. Both tests build a game object, add a Transform and then the stub,
 * write the stub's fields directly, compare the returned box and destroy the object at the end.
 * The Transform has to be there because the stub reaches it through its game object.
 */
#include "Runtime/Graphics/Renderer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/TestSupport/Core/TestClassIDs.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

namespace
{
    class TestRenderer : public Renderer
    {
        TRELM_DECLARE_OBJECT_CLASS(TestRenderer, Renderer)
    public:
        // With an identity matrix the local box and the world box coincide until a test sets a
        // translation.
        explicit TestRenderer(MemLabelId label) : Renderer(label) { m_Info.worldMatrix.SetIdentity(); }

        // Returns a reference to the field, so a later write to m_Info shows in the next query
        // without any update step.
        const TransformInfo& GetWorldBounds() override { return m_Info; }
        // Dereferences the transform pointer, so the game object must already have a Transform
        // when this is called.
        Transform& GetStaticBatchOrRootTransform() override { return *GetGameObject().GetTransformPtr(); }
        AABB GetWorldBoundsCopy() override { return m_World; }

        TransformInfo m_Info;
        AABB m_World;
    };
}

TRELM_IMPLEMENT_OBJECT_CLASS(TestRenderer)

void RegisterGraphicsTestTypes()
{
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<TestRenderer>("TestRenderer", "", "Tests", TestClassIDs::kGraphics + 1));
}

TEST(RendererTests, WorldBoundsComeFromTheRendererAndAreZeroForNull)
{
    const AABB none = GetRendererWorldBounds(nullptr);
    EXPECT_EQ(Vector3f::zero, none.GetCenter());
    EXPECT_EQ(Vector3f::zero, none.GetExtent());

    GameObject& gameObject = *CreateObjectFromCode<GameObject>();
    GameObjectUtility::AddComponent(gameObject, Transform::GetTypeStatic());
    GameObjectUtility::AddComponent(gameObject, TestRenderer::GetTypeStatic());
    // The renderer type range finds the derived class.
    Renderer* renderer = static_cast<Renderer*>(gameObject.FindComponentByTypeIndex(Renderer::GetTypeStatic()));
    ASSERT_NE(nullptr, renderer);
    EXPECT_TRUE(renderer->IsDerivedFrom(TestRenderer::GetTypeStatic()));
    // An AABB takes a centre and a half size: y runs from 2 - 1 = 1 to 2 + 1 = 3, and z from 3 - 2
    // = 1 to 3 + 2 = 5.
    static_cast<TestRenderer*>(renderer)->m_World = AABB(Vector3f(1, 2, 3), Vector3f(0.5f, 1, 2));

    const AABB bounds = GetRendererWorldBounds(renderer);
    EXPECT_EQ(Vector3f(1, 2, 3), bounds.GetCenter());
    EXPECT_EQ(Vector3f(0.5f, 1, 2), bounds.GetExtent());
    EXPECT_EQ(Vector3f(0.5f, 1, 1), bounds.GetMin());
    EXPECT_EQ(Vector3f(1.5f, 3, 5), bounds.GetMax());
    GameObjectUtility::DestroyObjectFully(&gameObject);
}

TEST(RendererTests, LocalBoundsAreInTheSpaceOfTheRenderersTransform)
{
    GameObject& gameObject = *CreateObjectFromCode<GameObject>();
    GameObjectUtility::AddComponent(gameObject, Transform::GetTypeStatic());
    // Starts with non-zero values, so the zeros expected below prove that a failed call writes its
    // output too.
    AABB bounds(Vector3f(9, 9, 9), Vector3f(9, 9, 9));
    // No renderer yet: the zero box.
    EXPECT_FALSE(GetRendererLocalBounds(gameObject, bounds));
    EXPECT_EQ(Vector3f::zero, bounds.GetCenter());
    EXPECT_EQ(Vector3f::zero, bounds.GetExtent());

    GameObjectUtility::AddComponent(gameObject, TestRenderer::GetTypeStatic());
    TestRenderer& renderer = *static_cast<TestRenderer*>(gameObject.FindComponentByTypeIndex(TestRenderer::GetTypeStatic()));
    // A renderer whose local box is empty has no bounds either.
    renderer.m_Info.localAABB = AABB(Vector3f(1, 0, 0), Vector3f::zero);
    EXPECT_FALSE(GetRendererLocalBounds(gameObject, bounds));

    // The renderer draws its box 5 units along x in world space; the transform sits at x = 2.
    renderer.m_Info.localAABB = AABB(Vector3f(1, 0, 0), Vector3f(1, 2, 3));
    renderer.m_Info.worldMatrix.SetTranslate(Vector3f(5, 0, 0));
    gameObject.GetTransformPtr()->SetPosition(Vector3f(2, 0, 0));
    ASSERT_TRUE(GetRendererLocalBounds(gameObject, bounds));
    // The box centre is at 1 + 5 = 6 in world space; relative to the transform at 2 that is 4.
    // Neither matrix rotates or scales, so the extent stays the same.
    EXPECT_EQ(Vector3f(4, 0, 0), bounds.GetCenter());
    EXPECT_EQ(Vector3f(1, 2, 3), bounds.GetExtent());
    GameObjectUtility::DestroyObjectFully(&gameObject);
}
