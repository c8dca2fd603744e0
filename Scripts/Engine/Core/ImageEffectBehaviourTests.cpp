// Script behaviours with "OnRenderImage" as their camera's image filters: added on enable with
// the kind and flags of the method's attributes, gone on disable and on destruction, none
// without a camera beside them; the filter calls the method with the wrappers of its two
// textures, and a method that destroys its own behaviour ends the call quietly.
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Player/Export/ExportTestSupport.h"
#include "Player/Export/Scripting/GameObjectExport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Cameras/ImageFilters.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Scripts/Engine/Core/Attributes.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/RenderTexture.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace ImageEffectBehaviourTesting
{
namespace TE = TrelmEngine;

// What each "OnRenderImage" saw, in order; a set flag makes the next call destroy its behaviour.
struct Seen
{
    // Shared by the three effect classes, so a test reads the calls in one place whichever class
    // took them. SetUp empties it; the pointers are compared by address and not followed.
    static inline std::vector<std::pair<TE::RenderTexture*, TE::RenderTexture*>> s_Calls;
    // Stays set once a test sets it; SetUp puts it back to false before the next test.
    static inline bool s_DestroySelf = false;
    // The call is recorded before the behaviour is destroyed, so a self-destroying call still
    // counts, and `self` is not touched after DestroyImmediate.
    static void Record(TE::MonoBehaviour* self, TE::RenderTexture* source, TE::RenderTexture* destination)
    {
        s_Calls.push_back({source, destination});
        if (s_DestroySelf)
            TE::Object::DestroyImmediate(self);
    }
};

// The case with no attributes on the method: the tests expect a filter of the final kind with its
// LDR flag off.
class PlainEffect : public TE::MonoBehaviour
{
    TARNIX_CLASS(PlainEffect, TE::MonoBehaviour)
public:
    void OnRenderImage(TE::RenderTexture* source, TE::RenderTexture* destination) { Seen::Record(this, source, destination); }
};

// Its method is registered with the opaque and to-LDR attributes, so its filter is expected in the
// opaque list and not among the final ones.
class OpaqueLDREffect : public TE::MonoBehaviour
{
    TARNIX_CLASS(OpaqueLDREffect, TE::MonoBehaviour)
public:
    void OnRenderImage(TE::RenderTexture* source, TE::RenderTexture* destination) { Seen::Record(this, source, destination); }
};

// Its method is registered with the after-scale and command-buffer attributes, which makes it the
// one effect that moves the camera's command-buffer count.
class AfterScaleCommandBufferEffect : public TE::MonoBehaviour
{
    TARNIX_CLASS(AfterScaleCommandBufferEffect, TE::MonoBehaviour)
public:
    void OnRenderImage(TE::RenderTexture* source, TE::RenderTexture* destination) { Seen::Record(this, source, destination); }
};

// SetUp calls this before each test, but the classes must be added to the game image once per
// process. The initializer of a function-local static runs a single time, so later calls do
// nothing.
void RegisterEffects()
{
    static const bool s_Registered = [] {
        Tarnix::Image* game = Tarnix::Image::Find(Tarnix::kGameImageFileName);
        Tarnix::ClassBuilder<PlainEffect>(game, "Game", "PlainEffect").Method("OnRenderImage", &PlainEffect::OnRenderImage);
        // MemberAttribute follows the Method it belongs to in the chain: the attributes sit on
        // "OnRenderImage", not on the class.
        Tarnix::ClassBuilder<OpaqueLDREffect>(game, "Game", "OpaqueLDREffect")
            .Method("OnRenderImage", &OpaqueLDREffect::OnRenderImage)
            .MemberAttribute<TE::ImageEffectOpaque>()
            .MemberAttribute<TE::ImageEffectTransformsToLDR>();
        Tarnix::ClassBuilder<AfterScaleCommandBufferEffect>(game, "Game", "AfterScaleCommandBufferEffect")
            .Method("OnRenderImage", &AfterScaleCommandBufferEffect::OnRenderImage)
            .MemberAttribute<TE::ImageEffectAfterScale>()
            .MemberAttribute<TE::ImageEffectUsesCommandBuffer>();
        return true;
    }();
    (void)s_Registered;
}

// Gives each test a clean call record, helpers that add script effects and find the camera, and
// textures that are destroyed at the end.
class ImageEffectBehaviourTests : public ExportTest::Fixture
{
protected:
    void SetUp() override
    {
        ExportTest::Fixture::SetUp();
        RegisterEffects();
        Seen::s_Calls.clear();
        Seen::s_DestroySelf = false;
    }
    // The textures belong to no game object, so they are destroyed here, after the base fixture
    // has finished its own teardown.
    void TearDown() override
    {
        ExportTest::Fixture::TearDown();
        for (int32_t id : m_Textures)
            Object::DestroyObject(Object::IDToPointer(id));
    }

    // Goes from the script class T to its type object and adds a component of that type. What
    // comes back is the engine's MonoBehaviour, not the script object, because the filters name
    // their owner by the engine component.
    template<class T>
    MonoBehaviour& AddEffect(GameObject& gameObject)
    {
        Trelm::Component* component = AddComponentWithScriptType(gameObject, Scripting::GetClassTypeObject(T::StaticClass()));
        EXPECT_NE(nullptr, component);
        return *static_cast<MonoBehaviour*>(component);
    }
    // The game object must already have a Camera, since the lookup's result is dereferenced
    // directly.
    static Camera& CameraOf(GameObject& gameObject) { return *static_cast<Camera*>(gameObject.FindComponentByExactType(Camera::GetTypeStatic())); }

    // Sets just a size of 8 by 8, as the tests compare the textures' wrappers and draw nothing.
    // The instance ID is kept for TearDown.
    RenderTexture& MakeTexture()
    {
        RenderTexture& texture = *CreateObjectFromCode<RenderTexture>();
        texture.SetWidth(8);
        texture.SetHeight(8);
        m_Textures.push_back(texture.GetInstanceID());
        return texture;
    }

    std::vector<int32_t> m_Textures;
};

// The three effects split over two lists: the opaque one has its own, while the plain and
// after-scale ones share the final list in the order they were added, hence indices 0 and 1.
TEST_F(ImageEffectBehaviourTests, TheMethodsAttributesGiveTheFiltersKindAndFlags)
{
    GameObject& gameObject = NewGameObject("Effects");
    GameObjectUtility::AddComponent(gameObject, Camera::GetTypeStatic());
    Camera& camera = CameraOf(gameObject);
    MonoBehaviour& plain = AddEffect<PlainEffect>(gameObject);
    MonoBehaviour& opaque = AddEffect<OpaqueLDREffect>(gameObject);
    MonoBehaviour& afterScale = AddEffect<AfterScaleCommandBufferEffect>(gameObject);

    const ImageFilters& filters = camera.GetImageFilters();
    ASSERT_EQ(1u, filters.GetOpaqueFilters().size());
    const ImageFilter& o = filters.GetOpaqueFilters()[0];
    EXPECT_EQ(&opaque, o.component);
    EXPECT_EQ(kImageFilterOpaque, o.kind);
    EXPECT_TRUE(o.transformsToLDR);
    EXPECT_FALSE(o.usesCommandBuffer);
    ASSERT_EQ(2u, filters.GetFinalFilters().size());
    const ImageFilter& f = filters.GetFinalFilters()[0];
    EXPECT_EQ(&plain, f.component);
    EXPECT_EQ(kImageFilterFinal, f.kind);
    EXPECT_FALSE(f.transformsToLDR);
    const ImageFilter& a = filters.GetFinalFilters()[1];
    EXPECT_EQ(&afterScale, a.component);
    EXPECT_EQ(kImageFilterAfterScale, a.kind);
    EXPECT_TRUE(a.usesCommandBuffer);
    EXPECT_TRUE(camera.HasCommandBufferImageFilters());
}

// Follows one filter through disable, enable and destruction, watching the command-buffer count as
// well as the lists, since a count that drifted would outlive its filter.
TEST_F(ImageEffectBehaviourTests, DisablingOrDestroyingTheBehaviourRemovesItsFilter)
{
    GameObject& gameObject = NewGameObject("Effects");
    GameObjectUtility::AddComponent(gameObject, Camera::GetTypeStatic());
    Camera& camera = CameraOf(gameObject);
    MonoBehaviour& effect = AddEffect<AfterScaleCommandBufferEffect>(gameObject);
    ASSERT_TRUE(camera.HasImageFilters());

    effect.SetEnabled(false);
    EXPECT_FALSE(camera.HasImageFilters());
    EXPECT_FALSE(camera.HasCommandBufferImageFilters());
    effect.SetEnabled(true);
    effect.SetEnabled(true);
    EXPECT_EQ(1u, camera.GetImageFilters().GetFinalFilters().size()) << "enabled twice, kept once";
    EXPECT_EQ(1, camera.GetImageFilters().GetCommandBufferFilterCount());

    // The behaviour is enabled at this point, so destruction alone has to take the filter out.
    // `effect` dangles from here on.
    GameObjectUtility::DestroyObjectFully(&effect);
    EXPECT_FALSE(camera.HasImageFilters());
    EXPECT_EQ(0, camera.GetImageFilters().GetCommandBufferFilterCount());

    // Without a camera beside it a behaviour registers nothing; a camera added later takes it.
    GameObject& bare = NewGameObject("Bare");
    // The order is the point here: the behaviour is added and enabled while there is no camera to
    // register with.
    AddEffect<PlainEffect>(bare);
    GameObjectUtility::AddComponent(bare, Camera::GetTypeStatic());
    EXPECT_EQ(1u, CameraOf(bare).GetImageFilters().GetFinalFilters().size());
}

// Invokes the filter's callback by hand, without rendering, and compares what the script method
// received with the wrappers of the engine textures.
TEST_F(ImageEffectBehaviourTests, TheFilterCallsTheMethodWithTheTexturesWrappers)
{
    GameObject& gameObject = NewGameObject("Effects");
    GameObjectUtility::AddComponent(gameObject, Camera::GetTypeStatic());
    Camera& camera = CameraOf(gameObject);
    // The ID is kept instead of a reference because the behaviour is gone by the end, and looking
    // the ID up then has to give null.
    const int32_t id = AddEffect<PlainEffect>(gameObject).GetInstanceID();
    RenderTexture& source = MakeTexture();
    RenderTexture& destination = MakeTexture();
    // A copy, not a reference: the second call removes this entry from the camera's list while the
    // callback is still running.
    const ImageFilter filter = camera.GetImageFilters().GetFinalFilters()[0];
    filter.callback(filter.component, &source, &destination);
    ASSERT_EQ(1u, Seen::s_Calls.size());
    EXPECT_EQ(WrapperOf(&source), static_cast<ScriptingObjectPtr>(Seen::s_Calls[0].first));
    EXPECT_EQ(WrapperOf(&destination), static_cast<ScriptingObjectPtr>(Seen::s_Calls[0].second));

    // A method that destroys its behaviour: the call ends, the filter goes with the behaviour.
    Seen::s_DestroySelf = true;
    // The count of 2 afterwards shows that the method was entered before its behaviour went away.
    filter.callback(filter.component, &source, &destination);
    EXPECT_EQ(2u, Seen::s_Calls.size());
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
    EXPECT_FALSE(camera.HasImageFilters());
}
} // namespace ImageEffectBehaviourTesting
