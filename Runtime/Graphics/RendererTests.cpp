#include "Runtime/Graphics/Renderer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

namespace
{
    class TestRenderer : public Renderer
    {
        TRELM_DECLARE_OBJECT_CLASS(TestRenderer, Renderer)
    public:
        explicit TestRenderer(MemLabelId label) : Renderer(label) { m_Info.worldMatrix.SetIdentity(); }

        const TransformInfo& GetWorldBounds() override { return m_Info; }
        Transform& GetStaticBatchOrRootTransform() override { return *GetGameObject().GetTransformPtr(); }
        AABB GetWorldBoundsCopy() override { return m_World; }

        TransformInfo m_Info;
        AABB m_World;
    };
}

TRELM_IMPLEMENT_OBJECT_CLASS(TestRenderer)

void RegisterGraphicsTestTypes()
{
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<TestRenderer>("TestRenderer", "", "Tests", 90201));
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
    static_cast<TestRenderer*>(renderer)->m_World = AABB(Vector3f(1, 2, 3), Vector3f(0.5f, 1, 2));

    const AABB bounds = GetRendererWorldBounds(renderer);
    EXPECT_EQ(Vector3f(1, 2, 3), bounds.GetCenter());
    EXPECT_EQ(Vector3f(0.5f, 1, 2), bounds.GetExtent());
    EXPECT_EQ(Vector3f(0.5f, 1, 1), bounds.GetMin());
    EXPECT_EQ(Vector3f(1.5f, 3, 5), bounds.GetMax());
    GameObjectUtility::DestroyObjectFully(&gameObject);
}
