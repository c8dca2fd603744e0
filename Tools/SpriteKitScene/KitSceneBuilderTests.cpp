// The kit scene builder in the binding tests' engine (its script runtime running): Finish wakes
// the scene and adds only what the builder made, a game object a wake made beneath a made one
// goes (the player's wake makes it again), and a wake that destroys another root, or throws
// (its behaviour would be stored disabled), fails the finish instead of writing a hole.
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include "Platform/Tarnix/Exception.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Transform/Transform.h"
#include "Scripts/Engine/Core/EngineObjectsTestScripts.h"
#include "Tools/DataBuilder/DataFolderWriter.h"

#include <gtest/gtest.h>

namespace KitSceneBuilderTest
{
namespace TE = TrelmEngine;
using EngineObjectsTest::Prober;

::GameObject& NativeOf(TE::GameObject* object)
{
    // The result is dereferenced unchecked, so object must be non-null and still have its native
    // half; a test that expects an object to be destroyed takes its instance ID beforehand
    // instead.
    return *static_cast<::GameObject*>(object->GetNativePointer());
}

// GoogleTest builds a fresh fixture for each test, so each starts with a writer of its own and an
// ID one test placed cannot satisfy another's expectation.
struct KitSceneBuilderTests : EngineObjectsTest::Fixture
{
    bool Written(int32_t instanceID) const
    {
        LocalSerializedObjectIdentifier location;
        return writer.GetPlacement().Find(instanceID, location);
    }

    // The index of the file the object goes to, -1 when it is not written.
    int32_t FileOf(int32_t instanceID) const
    {
        // Apart from -1, the index is only compared with another object's: equal means the same
        // file. No test relies on a particular number.
        LocalSerializedObjectIdentifier location;
        return writer.GetPlacement().Find(instanceID, location) ? location.localSerializedFileIndex : -1;
    }

    // Never written: the tests read where the objects would go.
    DataFolderWriter writer{"unused"};
};

TEST_F(KitSceneBuilderTests, OnlyWhatTheBuilderMadeIsWrittenAndWhatAWakeMadeGoes)
{
    int32_t made = 0, hostID = 0;
    {
        KitSceneBuilder builder(writer, "level0", "sharedassets0.assets", "globalgamemanagers.assets");
        TE::GameObject* host = builder.AddGameObject("host", Vector3f(1, 2, 3));
        TE::GameObject* child = builder.AddGameObject("child", Vector3f(0, 1, 0), {}, host);
        // The hook runs inside Finish, when the host wakes. It writes made through a reference and
        // hangs the new object under the host, so the host has two children during its wake.
        Prober::s_OnAwake = [&made](Prober& prober) {
            ::GameObject& extra = GameObjectUtility::CreateGameObject("made by the wake", true, "Transform", nullptr);
            extra.GetTransformPtr()->SetParent(NativeOf(prober.GetGameObject()).GetTransformPtr(), false);
            made = extra.GetInstanceID();
        };
        ASSERT_NE(nullptr, builder.AddScript<Prober>(host));
        EXPECT_EQ(0, made) << "asleep until Finish";
        std::string error;
        ASSERT_TRUE(builder.Finish(error)) << error;
        ASSERT_NE(0, made);
        EXPECT_EQ(nullptr, Object::IDToPointer(made)) << "the wake's object went";
        ::GameObject& hostObject = NativeOf(host);
        hostID = hostObject.GetInstanceID();
        EXPECT_TRUE(hostObject.IsActive());
        // Two children under the host while it woke, one after Finish: the builder's own child
        // stays and the extra object is taken away.
        EXPECT_EQ(1u, hostObject.GetTransformPtr()->GetChildrenCount());
        for (int i = 0; i < hostObject.GetComponentCount(); ++i)
            EXPECT_TRUE(Written(hostObject.GetComponentPtrAtIndex(i)->GetInstanceID()));
        EXPECT_TRUE(Written(hostObject.GetInstanceID()));
        EXPECT_TRUE(Written(NativeOf(child).GetInstanceID()));
        ASSERT_EQ(1u, builder.GetScripts().size()) << "Prober's script asset";
        EXPECT_TRUE(Written(builder.GetScripts()[0]->GetInstanceID()));
    }
    EXPECT_EQ(nullptr, Object::IDToPointer(hostID)) << "the builder's objects go with it";
}

TEST_F(KitSceneBuilderTests, APrefabGoesToTheAssetFileActiveItselfAndNeverWoken)
{
    KitSceneBuilder builder(writer, "level0", "sharedassets0.assets", "globalgamemanagers.assets");
    TE::GameObject* prefab = builder.AddPrefab("prefab", {"AudioSource"});
    TE::GameObject* part = builder.AddGameObject("part", Vector3f(0, 1, 0), {}, prefab);
    bool woke = false;
    Prober::s_OnAwake = [&woke](Prober&) { woke = true; };
    // The script sits on a child of the prefab, so waking the tree below the root would be noticed
    // too.
    ASSERT_NE(nullptr, builder.AddScript<Prober>(part));
    TE::GameObject* root = builder.AddGameObject("root", Vector3f(0, 0, 0));
    std::string error;
    ASSERT_TRUE(builder.Finish(error)) << error;
    // The hook is static and holds a reference to the local woke, so it is cleared before that
    // variable goes out of scope.
    Prober::s_OnAwake = nullptr;
    EXPECT_FALSE(woke);
    ::GameObject& prefabObject = NativeOf(prefab);
    // Two different questions: the object's own flag is on, yet an inactive ancestor keeps it
    // inactive in the hierarchy, which is why no Awake ran.
    EXPECT_TRUE(prefabObject.IsSelfActive());
    EXPECT_FALSE(prefabObject.IsActive()) << "asleep under its holder";
    const int32_t assets = FileOf(prefabObject.GetInstanceID());
    EXPECT_NE(-1, assets);
    EXPECT_NE(FileOf(NativeOf(root).GetInstanceID()), assets);
    EXPECT_EQ(assets, FileOf(NativeOf(part).GetInstanceID()));
    for (int i = 0; i < prefabObject.GetComponentCount(); ++i)
        EXPECT_EQ(assets, FileOf(prefabObject.GetComponentPtrAtIndex(i)->GetInstanceID()));
    EXPECT_EQ(-1, FileOf(prefabObject.GetTransformPtr()->GetParent()->GetGameObject().GetInstanceID())) << "the holder is not written";
}

TEST_F(KitSceneBuilderTests, AWakeThatDestroysAnotherRootFailsTheFinish)
{
    KitSceneBuilder builder(writer, "level0", "sharedassets0.assets", "globalgamemanagers.assets");
    TE::GameObject* first = builder.AddGameObject("first", Vector3f(0, 0, 0));
    TE::GameObject* second = builder.AddGameObject("second", Vector3f(0, 0, 0));
    // Taken before Finish, since the native object is gone once the wake has run; the hook keeps
    // the number by value.
    const int32_t secondID = NativeOf(second).GetInstanceID();
    Prober::s_OnAwake = [secondID](Prober&) {
        // Looking the ID up each time makes a second run of the hook harmless: the lookup then
        // gives null and nothing is destroyed twice.
        if (::Object* victim = Object::IDToPointer(secondID))
            GameObjectUtility::DestroyObjectFully(static_cast<::GameObject*>(victim));
    };
    ASSERT_NE(nullptr, builder.AddScript<Prober>(first));
    std::string error;
    EXPECT_FALSE(builder.Finish(error));
    EXPECT_NE(std::string::npos, error.find("went")) << error;
    // The first root survives its own wake, yet it is not placed either: the finish fails as a
    // whole and leaves no partial scene in the writer.
    EXPECT_FALSE(Written(NativeOf(first).GetInstanceID())) << "nothing added";
}

TEST_F(KitSceneBuilderTests, AWakeThatThrowsFailsTheFinish)
{
    KitSceneBuilder builder(writer, "level0", "sharedassets0.assets", "globalgamemanagers.assets");
    TE::GameObject* host = builder.AddGameObject("host", Vector3f(0, 0, 0));
    Prober::s_OnAwake = [](Prober&) { Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), "no time manager"); };
    ASSERT_NE(nullptr, builder.AddScript<Prober>(host));
    std::string error;
    EXPECT_FALSE(builder.Finish(error));
    // The script's own exception message has to reach the caller through error, so the caller
    // learns why the wake failed.
    EXPECT_NE(std::string::npos, error.find("no time manager")) << error;
    EXPECT_FALSE(Written(NativeOf(host).GetInstanceID())) << "nothing added";
}
} // namespace KitSceneBuilderTest
