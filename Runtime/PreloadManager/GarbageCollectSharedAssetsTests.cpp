/*
 * Builds small object graphs, runs the collection on them and checks by instance ID which objects
 * are left. The fixture swaps in a console hook that gathers printed text in s_Console, and notes
 * the IDs of the objects it makes so that TearDown can destroy the survivors. An ID taken
 * beforehand can still be looked up once its object is gone, which a reference cannot. The holder
 * component supplies the path from a scene object to an asset.
 */
#include "Runtime/PreloadManager/GarbageCollectSharedAssets.h"

#include "Platform/Tarnix/GameImage.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "TestSupport/Core/TestClassIDs.h"
#include "TestSupport/ObjectModel/GameObjectTestTypes.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/PreloadManager/AssetReferenceStorage.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Image.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Scripting/ScriptingWrapperNativePtr.h"
#include "Runtime/Serialize/SerializeDeclaration.h"
#include "TestSupport/ObjectModel/SerializeTestTypes.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A scene component that references an asset, as a renderer references its material.
class TestAssetHolder : public Trelm::Component
{
    TRELM_DECLARE_OBJECT_CLASS(TestAssetHolder, Trelm::Component)
    TRELM_DECLARE_SERIALIZE(TestAssetHolder)
public:
    explicit TestAssetHolder(MemLabelId label) : Trelm::Component(label) {}

    PPtr<Object> m_Held;
};

TRELM_IMPLEMENT_OBJECT_CLASS(TestAssetHolder)

template<class TransferFunction>
void TestAssetHolder::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Held, "m_Held");
}
TRELM_IMPLEMENT_SERIALIZE(TestAssetHolder)

void RegisterGarbageCollectTestTypes()
{
    // MakeHolder asks for the component by this name string, so the two have to match.
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<TestAssetHolder>("TestAssetHolder", "", "Tests", TestClassIDs::kGarbageCollect + 1));
}

namespace
{
    constexpr uint32_t kDontUnload = 32;

    std::string s_Console;
    int CaptureConsole(int, const char* format, va_list arguments)
    {
        // Appends, as one report may arrive in several calls. A single piece is cut at 511
        // characters, the last byte of the buffer being the terminator.
        char text[512];
        vsnprintf(text, sizeof(text), format, arguments);
        s_Console += text;
        return 0;
    }

    class GarbageCollectSharedAssetsTests : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_PreviousHook = GetConsoleHooks();
            SetConsoleHooks({&CaptureConsole});
            // Emptied for each test, so that a test can expect its report at position 0.
            s_Console.clear();
        }
        void TearDown() override
        {
            SetConsoleHooks(m_PreviousHook);
            for (int32_t id : m_Made)
            {
                // The test's own collection may have deleted the object already; its ID then gives
                // null and is skipped.
                if (Object* object = Object::IDToPointer(id))
                {
                    object->SetHideFlags(0);
                    // Only the game object's ID is in m_Made, so the holder's components depend on
                    // this branch to go with it.
                    if (object->IsDerivedFrom(GameObject::GetTypeStatic()))
                        GameObjectUtility::DestroyObjectFully(object);
                    else
                        Object::DestroyObject(object);
                }
            }
        }

        // An asset made at run time; target: what its m_Strong references.
        TestReferencingObject& MakeAsset(Object* target = nullptr)
        {
            // Made in code, it has no file behind it: a collection with nonPersistentAreRoots true
            // would keep it without any reference.
            TestReferencingObject* asset = CreateObjectFromCode<TestReferencingObject>();
            if (target != nullptr)
                asset->m_Strong = PPtr<Object>(target->GetInstanceID());
            m_Made.push_back(asset->GetInstanceID());
            return *asset;
        }

        // A scene game object whose holder component references held.
        void MakeHolder(Object& held)
        {
            GameObject& gameObject = GameObjectUtility::CreateGameObjectWithComponents("Holder", "Transform", "TestAssetHolder", nullptr);
            m_Made.push_back(gameObject.GetInstanceID());
            static_cast<TestAssetHolder*>(gameObject.FindComponentByTypeIndex(TestAssetHolder::GetTypeStatic()))->m_Held =
                PPtr<Object>(held.GetInstanceID());
        }

        static bool Exists(int32_t instanceID) { return Object::IDToPointer(instanceID) != nullptr; }

        std::vector<int32_t> m_Made;
        ConsoleHooks m_PreviousHook;
    };
}

// Two chains: holder to material to texture has to stay whole, and unused to unusedChild has to go
// whole, since a reference from garbage keeps nothing.
TEST_F(GarbageCollectSharedAssetsTests, UnreferencedAssetsGoAndWhatAComponentReachesStays)
{
    TestReferencingObject& texture = MakeAsset();
    TestReferencingObject& material = MakeAsset(&texture);
    TestReferencingObject& unused = MakeAsset();
    TestReferencingObject& unusedChild = MakeAsset();
    unused.m_Strong = PPtr<Object>(unusedChild.GetInstanceID());
    MakeHolder(material);
    // The IDs are read before the collection; afterwards the references unused and unusedChild
    // point at deleted objects.
    const int32_t kept[] = {texture.GetInstanceID(), material.GetInstanceID()};
    const int32_t gone[] = {unused.GetInstanceID(), unusedChild.GetInstanceID()};

    // Earlier tests may have left garbage of their own: at least these two go.
    const int unloaded = GarbageCollectSharedAssets(false, false);
    EXPECT_LE(2, unloaded);
    for (int32_t id : kept)
        EXPECT_TRUE(Exists(id));
    for (int32_t id : gone)
        EXPECT_FALSE(Exists(id));
    // The count printed has to be the one returned, and nothing may be printed ahead of the
    // report.
    EXPECT_EQ(0u, s_Console.find("\nUnloading " + std::to_string(unloaded) + " unused Assets to reduce memory usage. Loaded Objects now: "));
    EXPECT_NE(std::string::npos, s_Console.find(" ms  DeleteObjects: "));
    // The text searched for is 6 characters long, so finding it first at size minus 6 means that
    // it ends the report: in 100 characters it would have to start at 94.
    EXPECT_EQ(s_Console.size() - 6, s_Console.find(" ms)\n\n"));
}

namespace
{
    class UnusedScript : public Tarnix::Object
    {
        TARNIX_CLASS(UnusedScript, Tarnix::Object)
    };

    ScriptingClassPtr UnusedScriptClass()
    {
        // The static's initialiser registers the class once, however often the function is called.
        // The game image is created only if none is there yet, so an image made by another test is
        // shared.
        static const bool s_Registered = [] {
            Tarnix::Image* image = Tarnix::Image::Find(Tarnix::kGameImageFileName);
            Tarnix::ClassBuilder<UnusedScript>(image != nullptr ? image : Tarnix::Image::Create(Tarnix::kGameImageFileName), "Game", "UnusedScript");
            return true;
        }();
        (void)s_Registered;
        return UnusedScript::StaticClass();
    }
}

// A behaviour on no game object is no root: it goes, and gives up its script instance on this
// thread, before its destructor runs on the deletion thread.
TEST_F(GarbageCollectSharedAssetsTests, UnusedBehavioursGiveUpTheirScriptInstanceBeforeTheyAreDeleted)
{
    // Stops the deletion thread at the end only if this test started it, so one that was already
    // running is left running for its owner.
    const bool startedDeletion = !BatchDeleteObjects::IsRunning();
    if (startedDeletion)
        BatchDeleteObjects::Initialize();
    MonoBehaviour* behaviour = CreateObjectFromCode<MonoBehaviour>();
    const int32_t id = behaviour->GetInstanceID();
    {
        TestLogCapture log;
        behaviour->m_Ref.SetScriptClass(*behaviour, UnusedScriptClass(), nullptr);
    }
    // Taken while the behaviour is alive, as it is reached through it, and used after the
    // behaviour is gone. The asserts pin the link between the two first, so that a null native
    // pointer afterwards shows that the collection cut it.
    ScriptingObjectPtr instance = behaviour->GetLiveInstance();
    ASSERT_NE(nullptr, instance);
    ASSERT_EQ(behaviour, Scripting::GetNativePtrFromScriptWrapper(instance));

    GarbageCollectSharedAssets(false, false);
    EXPECT_FALSE(Exists(id));
    EXPECT_EQ(nullptr, Scripting::GetNativePtrFromScriptWrapper(instance));
    if (startedDeletion)
        BatchDeleteObjects::Cleanup();
}

TEST_F(GarbageCollectSharedAssetsTests, RootsKeepWhatTheyReach)
{
    struct Case
    {
        const char* what;
        bool nonPersistentAreRoots;
        uint32_t hideFlags;
        bool storageReference;
    };
    // Each row switches on one reason to be a root and leaves the others off. In the last two rows
    // the leaf has no such reason and is kept only through asset; in the first it is made at run
    // time and so is a root as well.
    const Case cases[] = {
        {"objects made at run time are roots", true, 0, false},
        {"the don't-unload hide flag", false, kDontUnload, false},
        {"a reference in the asset reference storage", false, 0, true},
    };
    for (const Case& c : cases)
    {
        TestReferencingObject& leaf = MakeAsset();
        TestReferencingObject& asset = MakeAsset(&leaf);
        asset.SetHideFlags(c.hideFlags);
        int32_t handle = 0;
        if (c.storageReference)
            AssetReferenceStorage::Acquire(asset.GetInstanceID(), &handle);

        GarbageCollectSharedAssets(false, c.nonPersistentAreRoots);
        EXPECT_TRUE(Exists(asset.GetInstanceID())) << c.what;
        EXPECT_TRUE(Exists(leaf.GetInstanceID())) << c.what;
        // Takes the row's reason away again, so that its pair does not stay kept in later rows:
        // the pair of the second row is garbage to the collection of the third.
        asset.SetHideFlags(0);
        AssetReferenceStorage::Release(&handle);
    }
}

TEST_F(GarbageCollectSharedAssetsTests, AStorageReferenceKeepsItsAssetUntilTheLastRelease)
{
    TestReferencingObject& asset = MakeAsset();
    const int32_t id = asset.GetInstanceID();
    int32_t first = 0;
    int32_t second = 0;
    AssetReferenceStorage::Acquire(id, &first);
    AssetReferenceStorage::Acquire(id, &second);
    // Two handles on one asset: the first release brings the count from 2 to 1, and the last one
    // makes the asset collectable.
    AssetReferenceStorage::Release(&first);
    AssetReferenceStorage::ClearHandle(&first);
    AssetReferenceStorage::Release(&first); // a cleared handle releases nothing
    // Had the release of the cleared handle counted, this would be 0 and the collection below
    // would take the asset while second still refers to it.
    EXPECT_EQ(1, AssetReferenceStorage::GetCount(id));
    GarbageCollectSharedAssets(false, false);
    EXPECT_TRUE(Exists(id));
    AssetReferenceStorage::Release(&second);
    EXPECT_EQ(0, AssetReferenceStorage::GetCount(id));
    GarbageCollectSharedAssets(false, false);
    EXPECT_FALSE(Exists(id));
}

namespace
{
    int32_t s_LoadedDuringCollection = 0;
    // Runs inside the collection, when the roots are asked for. It leaves the array alone, so the
    // new object is not offered as a root and survives only because the snapshot lacks it.
    void LoadAnAsset(dynamic_array<int32_t>&)
    {
        s_LoadedDuringCollection = CreateObjectFromCode<TestReferencingObject>()->GetInstanceID();
    }
}

TEST_F(GarbageCollectSharedAssetsTests, AnObjectLoadedDuringTheCallIsReportedAndSurvives)
{
    const int32_t unused = MakeAsset().GetInstanceID();
    GlobalCallbacks::Get().UnusedAssetRoots().Register(&LoadAnAsset);
    TestLogCapture log;
    GarbageCollectSharedAssets(false, false);
    // Left registered, it would make another object in every later collection.
    GlobalCallbacks::Get().UnusedAssetRoots().Unregister(&LoadAnAsset);
    // Made by the callback and not by MakeAsset, so its ID is entered by hand for TearDown.
    m_Made.push_back(s_LoadedDuringCollection);

    EXPECT_TRUE(Exists(s_LoadedDuringCollection));
    EXPECT_FALSE(Exists(unused));
    // An assert, as the next line reads the first message and needs one to be there.
    ASSERT_EQ(size_t(1), log.Count());
    EXPECT_EQ("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or crashes.", log.Messages()[0]);
}
