#include "Runtime/Misc/GameObjectUtility.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "TestSupport/Core/TestClassIDs.h"
#include "TestSupport/ObjectModel/GameObjectTestTypes.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Everything in one namespace: the stand-ins carry engine class names, and this file may be
// compiled in one unit with others.
// Stand-ins registered under the engine's class names, so the engine's requirement, conflict and
// multiple-inclusion tables (which go by name) apply to them.
#define ADD_TEST_COMPONENT(ClassName, BaseName) \
    class ClassName : public BaseName \
    { \
        TRELM_DECLARE_OBJECT_CLASS(ClassName, BaseName) \
    public: \
        explicit ClassName(MemLabelId label) : BaseName(label) {} \
    };

namespace AddRulesTest
{
ADD_TEST_COMPONENT(Camera, Component)
ADD_TEST_COMPONENT(FlareLayer, Component)
ADD_TEST_COMPONENT(Light, Component)
ADD_TEST_COMPONENT(MeshFilter, Component)
ADD_TEST_COMPONENT(Renderer, Component)
ADD_TEST_COMPONENT(MeshRenderer, Renderer)
ADD_TEST_COMPONENT(SpriteRenderer, Renderer)
ADD_TEST_COMPONENT(Collider, Component)
ADD_TEST_COMPONENT(BoxCollider, Collider)
ADD_TEST_COMPONENT(Rigidbody2D, Component)
// Requires the abstract Renderer (a module's pair), which it can only get from the caller.
ADD_TEST_COMPONENT(RendererUser, Component)
ADD_TEST_COMPONENT(NotAComponent, Object)

// Records the order of its reset, reset hook and awake, and whether it was attached for each.
class ResetRecorder : public Component
{
    TRELM_DECLARE_OBJECT_CLASS(ResetRecorder, Component)
public:
    explicit ResetRecorder(MemLabelId label) : Component(label) {}
    void Reset() override
    {
        Super::Reset();
        Record("reset");
    }
    void SendResetMessage() override
    {
        Record("hook");
        if (s_OnHook)
            s_OnHook(*this);
    }
    void AwakeFromLoad(int mode) override
    {
        Super::AwakeFromLoad(mode);
        Record("awake " + std::to_string(mode));
    }
    void Record(const std::string& what) { s_Calls.push_back(what + (GetGameObjectPtr() != nullptr ? " attached" : "")); }

    static std::vector<std::string> s_Calls;
    static std::function<void(ResetRecorder&)> s_OnHook;
};
std::vector<std::string> ResetRecorder::s_Calls;
std::function<void(ResetRecorder&)> ResetRecorder::s_OnHook;

TRELM_IMPLEMENT_OBJECT_CLASS(ResetRecorder)
TRELM_IMPLEMENT_OBJECT_CLASS(Camera)
TRELM_IMPLEMENT_OBJECT_CLASS(FlareLayer)
TRELM_IMPLEMENT_OBJECT_CLASS(Light)
TRELM_IMPLEMENT_OBJECT_CLASS(MeshFilter)
TRELM_IMPLEMENT_ABSTRACT_OBJECT_CLASS(Renderer)
TRELM_IMPLEMENT_OBJECT_CLASS(MeshRenderer)
TRELM_IMPLEMENT_OBJECT_CLASS(SpriteRenderer)
TRELM_IMPLEMENT_ABSTRACT_OBJECT_CLASS(Collider)
TRELM_IMPLEMENT_OBJECT_CLASS(BoxCollider)
TRELM_IMPLEMENT_OBJECT_CLASS(Rigidbody2D)
TRELM_IMPLEMENT_OBJECT_CLASS(RendererUser)
TRELM_IMPLEMENT_OBJECT_CLASS(NotAComponent)

namespace
{
    const ComponentRequirementPair kRendererUserRequirements[] = { { "RendererUser", "Renderer" } };
}

void RegisterTypes()
{
    TypeManager& types = GetTypeManager();
    types.RegisterType(MakeObjectTypeRegistration<Camera>("Camera", "", "Tests", TestClassIDs::kAddComponent + 1));
    types.RegisterType(MakeObjectTypeRegistration<FlareLayer>("FlareLayer", "", "Tests", TestClassIDs::kAddComponent + 2));
    types.RegisterType(MakeObjectTypeRegistration<Light>("Light", "", "Tests", TestClassIDs::kAddComponent + 3));
    types.RegisterType(MakeObjectTypeRegistration<MeshFilter>("MeshFilter", "", "Tests", TestClassIDs::kAddComponent + 4));
    types.RegisterType(MakeObjectTypeRegistration<Renderer>("Renderer", "", "Tests", TestClassIDs::kAddComponent + 5, kTypeIsAbstract));
    types.RegisterType(MakeObjectTypeRegistration<MeshRenderer>("MeshRenderer", "", "Tests", TestClassIDs::kAddComponent + 6));
    types.RegisterType(MakeObjectTypeRegistration<SpriteRenderer>("SpriteRenderer", "", "Tests", TestClassIDs::kAddComponent + 7));
    types.RegisterType(MakeObjectTypeRegistration<Collider>("Collider", "", "Tests", TestClassIDs::kAddComponent + 8, kTypeIsAbstract));
    types.RegisterType(MakeObjectTypeRegistration<BoxCollider>("BoxCollider", "", "Tests", TestClassIDs::kAddComponent + 9));
    types.RegisterType(MakeObjectTypeRegistration<Rigidbody2D>("Rigidbody2D", "", "Tests", TestClassIDs::kAddComponent + 10));
    types.RegisterType(MakeObjectTypeRegistration<RendererUser>("RendererUser", "", "Tests", TestClassIDs::kAddComponent + 11));
    types.RegisterType(MakeObjectTypeRegistration<NotAComponent>("NotAComponent", "", "Tests", TestClassIDs::kAddComponent + 12));
    types.RegisterType(MakeObjectTypeRegistration<ResetRecorder>("ResetRecorder", "", "Tests", TestClassIDs::kAddComponent + 13));
    ComponentRequirement::RegisterModuleRequirements(kRendererUserRequirements, 1);
}

namespace
{
    class AddComponentTests : public ::testing::Test
    {
    protected:
        void TearDown() override
        {
            for (int32_t id : m_Made)
            {
                if (Object* object = Object::IDToPointer(id))
                    GameObjectUtility::DestroyObjectFully(object);
            }
        }

        // An active game object with the given components, attached in order.
        GameObject& Make(std::initializer_list<const TypeRecord*> components)
        {
            GameObject& gameObject = GameObjectUtility::CreateGameObjectWithComponents("Go", nullptr);
            m_Made.push_back(gameObject.GetInstanceID());
            for (const TypeRecord* type : components)
                EXPECT_NE(nullptr, GameObjectUtility::AddComponent(gameObject, type)) << type->className;
            return gameObject;
        }

        static std::vector<std::string> ComponentNames(const GameObject& gameObject)
        {
            std::vector<std::string> names;
            for (int i = 0; i < gameObject.GetComponentCount(); ++i)
                names.push_back(gameObject.GetComponentPtrAtIndex(i)->GetType()->className);
            return names;
        }

        std::vector<int32_t> m_Made;
    };
}

TEST_F(AddComponentTests, RequirementsAreAddedFirstAndTheRequestedComponentIsReturned)
{
    GameObject& gameObject = Make({});
    core::string error;
    Component* added = GameObjectUtility::AddComponent(gameObject, FlareLayer::GetTypeStatic(), nullptr, &error);
    ASSERT_NE(nullptr, added);
    EXPECT_EQ(FlareLayer::GetTypeStatic(), added->GetType());
    EXPECT_EQ((std::vector<std::string>{"Transform", "Camera", "FlareLayer"}), ComponentNames(gameObject));
    EXPECT_TRUE(error.empty());
}

TEST_F(AddComponentTests, RefusalsGiveTheirTextsAndChangeNothing)
{
    struct Case
    {
        const char* what;
        std::initializer_list<const TypeRecord*> present;
        const TypeRecord* added;
        std::string expected;
    };
    const Case cases[] = {
        {"a second light", {Transform::GetTypeStatic(), Light::GetTypeStatic()}, Light::GetTypeStatic(),
         "Can't add component 'Light' to Go because such a component is already added to the game object!"},
        {"a sprite renderer beside a mesh filter", {Transform::GetTypeStatic(), MeshFilter::GetTypeStatic()}, SpriteRenderer::GetTypeStatic(),
         "Can't add component 'SpriteRenderer' to Go because it conflicts with the existing 'MeshFilter' derived component!"},
        {"a 2-D body beside a box collider", {Transform::GetTypeStatic(), BoxCollider::GetTypeStatic()}, Rigidbody2D::GetTypeStatic(),
         "Can't add component 'Rigidbody2D' to Go because it conflicts with the existing 'BoxCollider' derived component!"},
        {"the abstract renderer", {Transform::GetTypeStatic()}, Renderer::GetTypeStatic(),
         "Cannot add component of type 'Renderer' because it is abstract. Add component of type that is derived from 'Renderer' instead."},
        {"an abstract requirement", {Transform::GetTypeStatic()}, RendererUser::GetTypeStatic(),
         "Adding component failed. Add required component of type 'MeshRenderer' or 'SpriteRenderer' to the game object 'Go' first."},
        {"a class that is no component", {}, NotAComponent::GetTypeStatic(), "Can't add component because 'NotAComponent' is not derived from Component."},
        {"a second transform", {Transform::GetTypeStatic()}, Transform::GetTypeStatic(),
         "Can't add component 'Transform' to Go because such a component is already added to the game object!"},
    };
    for (const Case& c : cases)
    {
        GameObject& gameObject = Make(c.present);
        const std::vector<std::string> before = ComponentNames(gameObject);
        core::string error;
        EXPECT_EQ(nullptr, GameObjectUtility::AddComponent(gameObject, c.added, nullptr, &error)) << c.what;
        EXPECT_EQ(c.expected, error.c_str()) << c.what;
        EXPECT_EQ(before, ComponentNames(gameObject)) << c.what;
    }
}

TEST_F(AddComponentTests, MultipleInclusionIsAllowedOnlyForListedTypes)
{
    GameObject& gameObject = Make({Transform::GetTypeStatic(), BoxCollider::GetTypeStatic()});
    EXPECT_NE(nullptr, GameObjectUtility::AddComponent(gameObject, BoxCollider::GetTypeStatic()));
    EXPECT_EQ((std::vector<std::string>{"Transform", "BoxCollider", "BoxCollider"}), ComponentNames(gameObject));
    EXPECT_TRUE(ComponentRequirement::AllowsMultipleInclusion(BoxCollider::GetTypeStatic()));
    // Only the type itself counts, not its base.
    EXPECT_FALSE(ComponentRequirement::AllowsMultipleInclusion(Collider::GetTypeStatic()));
}

TEST_F(AddComponentTests, ConflictsWithinOneRequestAreFound)
{
    // MeshFilter and SpriteRenderer together in one request: a request type that needs both.
    dynamic_array<ComponentToAdd> toAdd(kMemTempAlloc);
    dynamic_array<ComponentToAdd> pending(kMemTempAlloc);
    GameObject& gameObject = Make({});
    core::string error;
    ASSERT_TRUE(GameObjectUtility::CollectComponentsToAdd(gameObject, MeshFilter::GetTypeStatic(), nullptr, toAdd, pending, &error));
    EXPECT_FALSE(GameObjectUtility::CollectComponentsToAdd(gameObject, SpriteRenderer::GetTypeStatic(), nullptr, toAdd, pending, &error));
    EXPECT_EQ(std::string("Can't add component 'SpriteRenderer' to Go because it conflicts with the 'MeshFilter' derived component!"), error.c_str());
    EXPECT_EQ(0, gameObject.GetComponentCount());
}

TEST_F(AddComponentTests, ByNameTakesTheEnginePrefixAndNamesWhatIsMissing)
{
    GameObject& first = Make({Transform::GetTypeStatic()});
    GameObject& second = Make({Transform::GetTypeStatic()});
    core::string error;
    Component* a = GameObjectUtility::AddComponentByName(first, "TrelmEngine.Light", &error);
    Component* b = GameObjectUtility::AddComponentByName(second, "Light", &error);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(a->GetType(), b->GetType());
    EXPECT_TRUE(error.empty());

    struct Case
    {
        const char* name;
        std::string expected;
    };
    for (const Case& c : {Case{"NoSuchClass", "Can't add component because class 'NoSuchClass' doesn't exist!"},
                          Case{"TrelmEngine.NotAComponent", "Can't add component because 'NotAComponent' is not derived from Component."}})
    {
        core::string text;
        EXPECT_EQ(nullptr, GameObjectUtility::AddComponentByName(first, c.name, &text));
        EXPECT_EQ(c.expected, text.c_str());
    }
}

TEST_F(AddComponentTests, CreatedGameObjectsLogFailedNamesAndKeepTheRest)
{
    TestLogCapture log;
    GameObject& gameObject = GameObjectUtility::CreateGameObjectWithComponents("Made", "Transform", "NoSuchClass", "Light", nullptr);
    m_Made.push_back(gameObject.GetInstanceID());
    EXPECT_TRUE(gameObject.IsActive());
    EXPECT_EQ(std::string("Made"), gameObject.GetName());
    EXPECT_EQ((std::vector<std::string>{"Transform", "Light"}), ComponentNames(gameObject));
    ASSERT_EQ(size_t(1), log.Count());
    EXPECT_EQ("Can't add component because class 'NoSuchClass' doesn't exist!", log.Messages()[0]);
    EXPECT_EQ("./Runtime/Misc/GameObjectUtility", log.Files()[0]);

    GameObject& inactive = GameObjectUtility::CreateGameObject("Inactive", false, "Camera", nullptr);
    m_Made.push_back(inactive.GetInstanceID());
    EXPECT_FALSE(inactive.IsActive());
    EXPECT_EQ((std::vector<std::string>{"Transform", "Camera"}), ComponentNames(inactive));
}

TEST_F(AddComponentTests, TheResetHookRunsAttachedBetweenResetAndAwake)
{
    GameObject& gameObject = Make({ Transform::GetTypeStatic() });
    ResetRecorder::s_Calls.clear();
    ASSERT_NE(nullptr, GameObjectUtility::AddComponent(gameObject, ResetRecorder::GetTypeStatic()));
    // The attach awakes it too (mode 8: its game object is active).
    EXPECT_EQ((std::vector<std::string>{ "reset", "awake 8 attached", "hook attached", "awake 4 attached" }), ResetRecorder::s_Calls);
}

TEST_F(AddComponentTests, AResetHookThatDestroysEndsTheAdd)
{
    struct Case
    {
        const char* what;
        bool destroyGameObject;
    };
    for (const Case& c : { Case{ "the component", false }, Case{ "its game object", true } })
    {
        GameObject& gameObject = Make({ Transform::GetTypeStatic() });
        const int32_t gameObjectID = gameObject.GetInstanceID();
        int32_t componentID = 0;
        ResetRecorder::s_OnHook = [&](ResetRecorder& recorder) {
            componentID = recorder.GetInstanceID();
            GameObjectUtility::DestroyObjectFully(c.destroyGameObject ? static_cast<Object*>(&gameObject) : &recorder);
        };
        ResetRecorder::s_Calls.clear();
        EXPECT_EQ(nullptr, GameObjectUtility::AddComponent(gameObject, ResetRecorder::GetTypeStatic())) << c.what;
        ResetRecorder::s_OnHook = nullptr;
        EXPECT_EQ(nullptr, Object::IDToPointer(componentID)) << c.what;
        EXPECT_EQ(c.destroyGameObject, Object::IDToPointer(gameObjectID) == nullptr) << c.what;
        EXPECT_EQ("hook attached", ResetRecorder::s_Calls.back()) << c.what << ": nothing runs after the hook";
    }
}

TEST_F(AddComponentTests, AnAwakeThatDestroysTheGameObjectEndsTheChain)
{
    // The TestComponent's awake destroys the game object before its dependent is created.
    GameObject& gameObject = Make({Transform::GetTypeStatic()});
    const int32_t id = gameObject.GetInstanceID();
    TestComponent::s_OnAwake = [&](TestComponent& component) {
        if (component.GetGameObjectPtr() == &gameObject)
            GameObjectUtility::DestroyObjectFully(&gameObject);
    };
    EXPECT_EQ(nullptr, GameObjectUtility::AddComponent(gameObject, TestDerivedComponent::GetTypeStatic()));
    TestComponent::s_OnAwake = nullptr;
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
}
}

void RegisterAddComponentTestTypes()
{
    AddRulesTest::RegisterTypes();
}
