// The mesh filter with a mesh renderer's stand-in: the shared mesh handed over and announced
// every time, the filter's own mesh made once (a copy, or an empty mesh named after the game
// object), the renderer added later, the older field name, the renderer cleared before the
// game object goes, and receivers that destroy the mesh or the filter while being told.

#include "Runtime/Graphics/Mesh/MeshFilter.h"

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Mesh/MeshFilterTestTypes.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // A filter stored in the older form, its mesh under "m_LodMesh".
    struct OldMeshFilter
    {
        // Both fields go by the names they are stored under, and the type string is that of the
        // real filter, because the conversion from "m_LodMesh" to "m_Mesh" is registered for
        // "MeshFilter".
        PPtr<GameObject> m_GameObject;
        PPtr<Mesh> m_LodMesh;
        static const char* GetTypeString() { return "MeshFilter"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_GameObject, "m_GameObject");
            transfer.Transfer(m_LodMesh, "m_LodMesh");
        }
    };

    class MeshFilterTests : public ::testing::Test
    {
    protected:
        void TearDown() override
        {
            // The function is static and would outlive the test. It is cleared before the objects
            // go, because destroying a filter announces a change and would run it again.
            TestMeshRenderer::s_OnFilterChanged = nullptr;
            // IDs are kept because tests destroy some of these objects themselves, and destroying
            // a game object takes its components along; what is gone is skipped.
            for (int32_t id : m_Made)
                if (Object* object = Object::IDToPointer(id))
                    GameObjectUtility::DestroyObjectFully(object);
        }
        template<class T>
        T& Attach(GameObject& gameObject)
        {
            // The order matters: the component must belong to the game object before the message
            // goes out, or the filter's callback would find no renderer. AwakeFromLoad comes last
            // and, for a filter, hands the mesh over once more, so attaching alone already causes
            // announcements.
            T* component = static_cast<T*>(Object::CreateByType(Component::GetTypeStatic(), T::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault));
            component->Reset();
            gameObject.AddComponentInternal(component);
            gameObject.SendMessageAny(EngineMessages::kOnDidAddComponentMessage, component);
            component->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
            return *component;
        }
        GameObject& MakeGameObject(const char* name)
        {
            GameObject* gameObject = CreateObjectFromCode<GameObject>();
            gameObject->SetName(name);
            m_Made.push_back(gameObject->GetInstanceID());
            return *gameObject;
        }
        Mesh& MakeAsset(const char* name)
        {
            Mesh* mesh = CreateObjectFromCode<Mesh>();
            mesh->SetName(name);
            const Vector3f positions[3] = { Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0) };
            // The three vertices give the asset vertex data in memory, which makes the filter copy
            // it instead of taking it over.
            EXPECT_TRUE(mesh->SetVertices(positions, 3));
            m_Made.push_back(mesh->GetInstanceID());
            return *mesh;
        }
        std::vector<int32_t> m_Made;
    };

    TEST_F(MeshFilterTests, TheSharedMeshGoesToTheRendererAndIsAnnouncedEveryTime)
    {
        GameObject& gameObject = MakeGameObject("rock");
        MeshFilter& filter = Attach<MeshFilter>(gameObject);
        TestMeshRenderer& renderer = Attach<TestMeshRenderer>(gameObject);
        Mesh& asset = MakeAsset("boulder");
        // Attaching the renderer has already been announced, so the test counts from here.
        const int before = renderer.filterChanges;
        filter.SetSharedMesh(asset.GetInstanceID());
        EXPECT_EQ(asset.GetInstanceID(), renderer.mesh);
        filter.SetSharedMesh(asset.GetInstanceID());
        // The second call passes the same mesh and still counts: setting is announced even without
        // a change.
        EXPECT_EQ(before + 2, renderer.filterChanges);
        EXPECT_EQ(&asset, static_cast<Mesh*>(filter.GetSharedMesh()));
    }

    TEST_F(MeshFilterTests, TheFiltersOwnMeshIsACopyMadeOnce)
    {
        GameObject& gameObject = MakeGameObject("rock");
        MeshFilter& filter = Attach<MeshFilter>(gameObject);
        TestMeshRenderer& renderer = Attach<TestMeshRenderer>(gameObject);
        Mesh& asset = MakeAsset("boulder");
        filter.SetSharedMesh(asset.GetInstanceID());
        // An arbitrary range that must still be there after the renderer has been given the copy.
        renderer.staticBatchRange = 0x00030001;
        Mesh* own = filter.GetInstantiatedMesh();
        ASSERT_NE(nullptr, own);
        // The filter made this mesh, not MakeAsset, so it has to be recorded here for TearDown.
        m_Made.push_back(own->GetInstanceID());
        EXPECT_NE(&asset, own);
        EXPECT_STREQ("boulder Instance", own->GetName());
        EXPECT_EQ(filter.GetInstanceID(), own->GetOwner());
        EXPECT_EQ(3u, own->GetVertexCount());
        EXPECT_EQ(own->GetInstanceID(), renderer.mesh);
        EXPECT_EQ(0x00030001u, renderer.staticBatchRange);
        // The stored mesh now has this filter as its owner, so the second call returns it without
        // copying.
        EXPECT_EQ(own, filter.GetInstantiatedMesh());
        // Edits of the copy leave the asset alone.
        own->Clear(false);
        EXPECT_EQ(3u, asset.GetVertexCount());
        // The copy has the filter as owner; the asset must remain without one.
        EXPECT_EQ(0, asset.GetOwner());
    }

    TEST_F(MeshFilterTests, WithoutAMeshTheFilterGetsAnEmptyOneNamedAfterItsGameObject)
    {
        GameObject& gameObject = MakeGameObject("pebble");
        MeshFilter& filter = Attach<MeshFilter>(gameObject);
        // There is no renderer here either, so this also covers making and storing the mesh with
        // no hand-over.
        Mesh* own = filter.GetInstantiatedMesh();
        ASSERT_NE(nullptr, own);
        m_Made.push_back(own->GetInstanceID());
        EXPECT_STREQ("pebble", own->GetName());
        EXPECT_EQ(0u, own->GetVertexCount());
        EXPECT_EQ(own->GetInstanceID(), filter.GetSharedMesh().GetInstanceID());
    }

    TEST_F(MeshFilterTests, ARendererAddedLaterGetsTheFiltersMesh)
    {
        GameObject& gameObject = MakeGameObject("rock");
        MeshFilter& filter = Attach<MeshFilter>(gameObject);
        Mesh& asset = MakeAsset("boulder");
        filter.SetSharedMesh(asset.GetInstanceID());
        // The filter got its mesh while there was no renderer to give it to; the message sent on
        // attaching makes it catch up.
        TestMeshRenderer& renderer = Attach<TestMeshRenderer>(gameObject);
        EXPECT_EQ(asset.GetInstanceID(), renderer.mesh);
    }

    TEST_F(MeshFilterTests, AFilterStoredUnderTheOlderNameGetsItsMesh)
    {
        Mesh& asset = MakeAsset("boulder");
        OldMeshFilter old;
        // The reference is stored under the old name only, so the filter can end up with this mesh
        // only through the name conversion.
        old.m_LodMesh = PPtr<Mesh>(&asset);
        Stored stored = Store(old);
        MeshFilter* filter = CreateObjectFromCode<MeshFilter>();
        m_Made.push_back(filter->GetInstanceID());
        CheckedReadInto(*filter, stored);
        EXPECT_EQ(asset.GetInstanceID(), filter->GetSharedMesh().GetInstanceID());
    }

    TEST_F(MeshFilterTests, TheRendererLosesItsMeshBeforeTheGameObjectGoes)
    {
        GameObject& gameObject = MakeGameObject("rock");
        MeshFilter& filter = Attach<MeshFilter>(gameObject);
        TestMeshRenderer& renderer = Attach<TestMeshRenderer>(gameObject);
        filter.SetSharedMesh(MakeAsset("boulder").GetInstanceID());
        // Static, because the function below has no captures and can reach only variables that
        // outlive the scope. Starting at -1 tells "never called" apart from the expected 0.
        static int32_t s_MeshAtDestroy;
        s_MeshAtDestroy = -1;
        TestMeshRenderer::s_OnFilterChanged = [](TestMeshRenderer& changed) { s_MeshAtDestroy = changed.mesh; };
        // Taken now, since the reference is no longer valid once the game object is destroyed.
        const int32_t rendererID = renderer.GetInstanceID();
        GameObjectUtility::DestroyObjectFully(&gameObject);
        // 0 shows both that the message arrived and that the renderer had already been cleared
        // when it did.
        EXPECT_EQ(0, s_MeshAtDestroy);
        EXPECT_EQ(nullptr, Object::IDToPointer(rendererID));
    }

    TEST_F(MeshFilterTests, ReceiversMayDestroyTheNewMeshOrTheFilter)
    {
        GameObject& gameObject = MakeGameObject("rock");
        MeshFilter& filter = Attach<MeshFilter>(gameObject);
        Attach<TestMeshRenderer>(gameObject);
        filter.SetSharedMesh(MakeAsset("boulder").GetInstanceID());
        // Runs once, while GetInstantiatedMesh is still at work. The renderer is given its mesh
        // before the announcement, so renderer.mesh is already the new copy and not the asset.
        TestMeshRenderer::s_OnFilterChanged = [](TestMeshRenderer& renderer) {
            TestMeshRenderer::s_OnFilterChanged = nullptr;
            if (Object* mesh = Object::IDToPointer(renderer.mesh))
                Object::DestroyObject(mesh);
        };
        // Only an ID lookup at the end can give null here; returning the pointer made earlier
        // would hand out a destroyed mesh.
        EXPECT_EQ(nullptr, filter.GetInstantiatedMesh());

        GameObject& second = MakeGameObject("stone");
        MeshFilter& other = Attach<MeshFilter>(second);
        Attach<TestMeshRenderer>(second);
        static int32_t s_Filter;
        s_Filter = other.GetInstanceID();
        // Clearing the function first is essential: destroying the filter announces another change
        // from WillDestroyComponent, which would otherwise call this function again in the middle
        // of the destruction.
        TestMeshRenderer::s_OnFilterChanged = [](TestMeshRenderer&) {
            TestMeshRenderer::s_OnFilterChanged = nullptr;
            if (Object* doomed = Object::IDToPointer(s_Filter))
                GameObjectUtility::DestroyObjectFully(doomed);
        };
        // The filter is gone before this call returns, so whatever the method does after the
        // announcement has to get by without its members.
        Mesh* made = other.GetInstantiatedMesh();
        EXPECT_EQ(nullptr, Object::IDToPointer(s_Filter));
        // The new mesh may outlive the filter that owned it, and then it still has to be destroyed
        // in TearDown.
        if (made != nullptr)
            m_Made.push_back(made->GetInstanceID());
    }
}
