/*
 * Builds game objects in the half-loaded, faulty states that the repair has to handle, runs
 * CheckConsistency on them, and compares the logged errors and the resulting component list with
 * the expected ones. Lists are filled with AppendComponentRaw, which attaches without set-up, so a
 * fault stays in place until the repair runs. The fixture records the instance ID of what its two
 * makers create, and TearDown destroys what is still alive. Most tests finish by awaking the
 * surviving transform, in the place of the awake that follows the repair in a load. Two tests
 * serialize one object and read the bytes into another, which gives references that do not agree
 * with the lists.
 */
#include "Runtime/BaseClasses/GameObject.h"

#include "TestSupport/ObjectModel/GameObjectTestTypes.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using Strings = std::vector<std::string>;

namespace
{
    // Game objects as the loader leaves them: fields and component lists filled, nothing awoken.
    class GameObjectConsistencyTests : public ::testing::Test
    {
    protected:
        // Safe to call more than once: the table test also calls it after every row, and the
        // cleared list leaves nothing for the next call.
        void TearDown() override
        {
            for (size_t i = m_Made.size(); i-- > 0;)
            {
                // Looked up by ID because a component may already have gone together with its game
                // object; the lookup then gives null and the entry is skipped.
                Object* object = Object::IDToPointer(m_Made[i]);
                if (object != nullptr)
                    Object::SetPersistentFlag(object, false);
                // An attached component is left to its game object's destruction. One without a
                // game object, such as a surplus transform that the repair detached but did not
                // destroy, has to be destroyed by itself. The cast holds because m_Made contains
                // just game objects and components.
                if (object != nullptr && object->IsDerivedFrom(GameObject::GetTypeStatic()))
                    GameObjectUtility::DestroyObjectFully(object);
                else if (object != nullptr && static_cast<Component*>(object)->GetGameObjectPtr() == nullptr)
                    Object::DestroyObject(object);
            }
            m_Made.clear();
        }

        // The result has no components, not even a transform. The caller appends them in whatever
        // order or state the test needs.
        GameObject& MakeLoaded(const char* name)
        {
            GameObject* gameObject = static_cast<GameObject*>(Object::CreateByType(Object::GetTypeStatic(), GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault));
            gameObject->Reset();
            gameObject->SetName(name);
            m_Made.push_back(gameObject->GetInstanceID());
            return *gameObject;
        }

        // T must derive from Component. The new component belongs to no game object until the test
        // appends it, so one that is never attached is destroyed singly by TearDown.
        template<class T>
        T& MakeComponent()
        {
            T* component = static_cast<T*>(Object::CreateByType(Object::GetTypeStatic(), T::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault));
            component->Reset();
            m_Made.push_back(component->GetInstanceID());
            return *component;
        }

        // Keeps the list order, so a comparison also checks that the transform comes first. Every
        // entry must point to a live component, hence its use after the repair.
        static Strings ComponentClasses(const GameObject& gameObject)
        {
            Strings out;
            for (int i = 0; i < gameObject.GetComponentCount(); ++i)
                out.push_back(gameObject.GetComponentPtrAtIndex(i)->GetType()->className);
            return out;
        }

        // Instance IDs rather than pointers, since a pointer could not tell whether its object
        // still exists.
        std::vector<int32_t> m_Made;
    };
}

// Each row spells a component list in letters. For "TCR" the plain transform is kept first (index
// 0); the rect transform at index 2 then takes over its values, index 0 is removed, and the rect,
// now at index 1, is moved to the front: RectTransform, TestComponent. "CT" needs that move only,
// which is not an error, so its expected log is empty.
TEST_F(GameObjectConsistencyTests, RepairsComponentLists)
{
    const struct Case
    {
        const char* label;
        const char* list; // T transform, R rect transform, C component, c the same C again, X unloadable
        // Expected class names after the repair, in list order.
        Strings classes;
        // Expected messages in the order logged; empty when the repair has nothing to report.
        Strings errors;
    } cases[] = {
        { "consistent", "TC", { "Transform", "TestComponent" }, {} },
        { "duplicate entry", "TCc", { "Transform", "TestComponent" }, { "Object GameObject (named 'Go') has multiple entries of the same TestComponent component. Removing it!" } },
        { "no transform", "C", { "Transform", "TestComponent" }, { "Transform component could not be found on game object. Adding one!" } },
        { "transform not first", "CT", { "Transform", "TestComponent" }, {} },
        { "unloadable entry", "TXC", { "Transform", "TestComponent" }, { "Component could not be loaded when loading game object. Cleaning up!" } },
        { "two transforms", "TCT", { "Transform", "TestComponent" }, { "GameObject has multiple Transform components! Merged into single one." } },
        { "rect first, transform third", "RCT", { "RectTransform", "TestComponent" }, { "GameObject has multiple Transform components! Merged into single one." } },
        { "transform first, rect third", "TCR", { "RectTransform", "TestComponent" }, { "GameObject has multiple Transform components! Merged into single one." } },
    };
    for (const Case& row : cases)
    {
        GameObject& gameObject = MakeLoaded("Go");
        // Lets 'c' append the same pointer again, so a 'c' in a row must come after a 'C'.
        TestComponent* last = nullptr;
        // Kept apart from m_Made: TearDown finds objects by ID, and this one cannot be found that
        // way.
        Object* unloadable = nullptr;
        for (const char* kind = row.list; *kind != '\0'; ++kind)
        {
            Component* component = nullptr;
            switch (*kind)
            {
            case 'T': component = &MakeComponent<Transform>(); break;
            case 'R': component = &MakeComponent<UI::RectTransform>(); break;
            case 'C': component = last = &MakeComponent<TestComponent>(); break;
            case 'c': component = last; break;
            case 'X':
                // Made by a loading thread and never registered: its ID names nothing.
                unloadable = Object::CreateByType(Object::GetTypeStatic(), TestComponent::GetTypeStatic(), 424242, kMemBaseObject, kCreateObjectFromNonMainThread);
                component = static_cast<Component*>(unloadable);
                break;
            }
            gameObject.AppendComponentRaw(component);
        }
        {
            // The capture ends with this block, so it compares what the repair logs and nothing
            // from the awake or the destruction below.
            TestLogCapture log;
            gameObject.CheckConsistency();
            EXPECT_EQ(row.errors, log.Messages()) << row.label;
        }
        EXPECT_EQ(row.classes, ComponentClasses(gameObject)) << row.label;
        // Holds for every surviving pair, an added transform included: the back reference names
        // this game object, and the stored type index, which lookups compare, matches the
        // component's real class.
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            EXPECT_EQ(&gameObject, gameObject.GetComponentPtrAtIndex(i)->GetGameObjectPtr()) << row.label;
            EXPECT_EQ(int32_t(gameObject.GetComponentPtrAtIndex(i)->GetRuntimeTypeIndex()), gameObject.GetComponentTypeIndexAtIndex(i)) << row.label;
        }
        // The repair only drops the list entry; the object itself still has to be freed here.
        if (unloadable != nullptr)
            Object::DestructAndFree(unloadable);
        gameObject.GetTransformPtr()->AwakeFromLoad(kDefaultAwakeFromLoad);
        // Ends the row, so the next one starts with an empty m_Made.
        TearDown();
    }
}

TEST_F(GameObjectConsistencyTests, RectTransformKeepsThePlainTransformsPlaceAndValues)
{
    // Parent { Go [R, C, T { Kid }] }
    GameObject& parent = MakeLoaded("Parent");
    Transform& parentTransform = MakeComponent<Transform>();
    parent.AppendComponentRaw(&parentTransform);
    GameObject& gameObject = MakeLoaded("Go");
    UI::RectTransform& rect = MakeComponent<UI::RectTransform>();
    Transform& plain = MakeComponent<Transform>();
    gameObject.AppendComponentRaw(&rect);
    gameObject.AppendComponentRaw(&MakeComponent<TestComponent>());
    gameObject.AppendComponentRaw(&plain);
    GameObject& kid = MakeLoaded("Kid");
    Transform& kidTransform = MakeComponent<Transform>();
    kid.AppendComponentRaw(&kidTransform);
    // The links are made before the repair, so the merge has both a parent and a child to hand
    // over from the plain transform to the rect transform.
    kidTransform.SetParent(&plain, Transform::kLocalPositionStays);
    plain.SetParent(&parentTransform, Transform::kLocalPositionStays);
    // Set on the plain transform only; finding these values on the rect transform afterwards shows
    // that they were carried over.
    plain.SetLocalPosition(Vector3f(1, 2, 3));
    plain.SetLocalScale(Vector3f(2, 2, 2));

    TestLogCapture log;
    gameObject.CheckConsistency();
    EXPECT_EQ(Strings{ "GameObject has multiple Transform components! Merged into single one." }, log.Messages());
    ASSERT_EQ(&rect, gameObject.GetTransformPtr());
    EXPECT_EQ(&parentTransform, rect.GetParent());
    EXPECT_EQ(&rect, kidTransform.GetParent());
    // The plain transform can still be read here because the repair detaches a surplus transform
    // without destroying it. It must have let go of both its parent and its child.
    EXPECT_EQ(nullptr, plain.GetParent());
    EXPECT_EQ(0u, plain.GetChildrenCount());
    // One child, not two: the rect transform replaces the plain one under the parent instead of
    // joining it.
    ASSERT_EQ(1u, parentTransform.GetChildrenCount());
    EXPECT_EQ(&rect, &parentTransform.GetChild(0));
    EXPECT_EQ(Vector3f(1, 2, 3), rect.GetLocalPosition());
    EXPECT_EQ(Vector3f(2, 2, 2), rect.GetLocalScale());
    // The anchored position follows the x and y of the local position (1, 2, 3) that was taken
    // over.
    EXPECT_EQ(Vector2f(1, 2), rect.GetAnchoredPositionRaw());
    ASSERT_NE(nullptr, rect.GetHierarchy());
    EXPECT_EQ(rect.GetHierarchy(), kidTransform.GetHierarchy());
    EXPECT_EQ(rect.GetHierarchy(), parentTransform.GetHierarchy());
    // Parent, rect and kid make 3; a plain transform left behind in the hierarchy would be counted
    // as well.
    EXPECT_EQ(3u, parentTransform.GetHierarchy()->m_SubtreeSize[0]);
}

TEST_F(GameObjectConsistencyTests, BackReferencesAndPersistentDuplicates)
{
    // A component whose back reference was lost is given the game object.
    GameObject& gameObject = MakeLoaded("Go");
    gameObject.AppendComponentRaw(&MakeComponent<Transform>());
    TestComponent& component = MakeComponent<TestComponent>();
    gameObject.AppendComponentRaw(&component);
    gameObject.AppendComponentRaw(&component);
    // The component is listed at indices 1 and 2. Removing the second entry clears its back
    // reference while index 1 still lists it, which is exactly the broken state wanted here.
    gameObject.RemoveComponentAtIndex(2);
    ASSERT_EQ(nullptr, component.GetGameObjectPtr());
    {
        TestLogCapture log;
        gameObject.CheckConsistency();
        EXPECT_EQ(Strings{ "Component (TestComponent) has a broken GameObject reference. Fixing!" }, log.Messages());
        EXPECT_EQ(&gameObject, component.GetGameObjectPtr());
    }

    // One listed by another game object too goes from this list only.
    GameObject& other = MakeLoaded("Other");
    other.AppendComponentRaw(&MakeComponent<Transform>());
    // Attaching to the second game object redirects the back reference, while the first one's list
    // still holds the component.
    other.AppendComponentRaw(&component);
    {
        TestLogCapture log;
        gameObject.CheckConsistency();
        EXPECT_EQ(Strings{ "Component (TestComponent) added to multiple GameObjects! Removing it!" }, log.Messages());
        EXPECT_EQ((Strings{ "Transform" }), ComponentClasses(gameObject));
        EXPECT_EQ(&other, component.GetGameObjectPtr());
    }

    // A prefab keeps both transforms, unmerged.
    GameObject& prefab = MakeLoaded("Prefab");
    // Must be set before the repair, which looks at the flag when it meets a second transform.
    Object::SetPersistentFlag(&prefab, true);
    prefab.AppendComponentRaw(&MakeComponent<TestComponent>());
    prefab.AppendComponentRaw(&MakeComponent<Transform>());
    prefab.AppendComponentRaw(&MakeComponent<Transform>());
    {
        TestLogCapture log;
        prefab.CheckConsistency();
        EXPECT_EQ(Strings{ "Prefab has multiple Transform components! Removing them automatically would not be safe." }, log.Messages());
        // Even the order is unchanged: the search keeps index 1, meets the second transform at
        // index 2 and returns before it merges anything or moves a transform to the front.
        EXPECT_EQ((Strings{ "TestComponent", "Transform", "Transform" }), ComponentClasses(prefab));
    }
    Object::SetPersistentFlag(&prefab, false);
    for (GameObject* made : { &gameObject, &other, &prefab })
    {
        if (Transform* transform = made->GetTransformPtr())
            transform->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
}

// A game object written and read back into another: the same fields and component list; the
// components still name the first game object, so the repair lets them go and adds a transform.
TEST_F(GameObjectConsistencyTests, BinaryRoundTripThenRepair)
{
    GameObject& source = MakeLoaded("Source");
    Transform& transform = MakeComponent<Transform>();
    TestComponent& component = MakeComponent<TestComponent>();
    source.AppendComponentRaw(&transform);
    source.AppendComponentRaw(&component);
    source.SetLayer(7);
    source.SetTag(3);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    SerializeObjectToBytes(source, bytes, 0);

    // The empty name makes sure that the "Source" found below was read from the bytes.
    GameObject& copy = MakeLoaded("");
    DeserializeObjectFromBytes(copy, bytes, 0);
    EXPECT_STREQ("Source", copy.GetName());
    EXPECT_EQ(7u, copy.GetLayer());
    EXPECT_EQ(3u, copy.GetTag());
    EXPECT_EQ(source.IsSelfActive(), copy.IsSelfActive());
    ASSERT_EQ(2, copy.GetComponentCount());
    // The list is read as references to the same component objects, not as copies of them, which
    // is why both game objects now list them.
    EXPECT_EQ(&transform, copy.GetComponentPtrAtIndex(0));
    EXPECT_EQ(&component, copy.GetComponentPtrAtIndex(1));
    EXPECT_EQ(int32_t(component.GetRuntimeTypeIndex()), copy.GetComponentTypeIndexAtIndex(1));

    TestLogCapture log;
    // Both components name the source as their game object, so each is erased from index 0 in
    // turn. The list is then empty, and the search for a transform ends by adding one.
    copy.CheckConsistency();
    EXPECT_EQ((Strings{ "Component (Transform) added to multiple GameObjects! Removing it!", "Component (TestComponent) added to multiple GameObjects! Removing it!",
                  "Transform component could not be found on game object. Adding one!" }),
        log.Messages());
    EXPECT_EQ(Strings{ "Transform" }, ComponentClasses(copy));
    // Only the copy's list let go; the source still owns its component.
    EXPECT_EQ(&source, component.GetGameObjectPtr());
    for (GameObject* made : { &source, &copy })
        made->GetTransformPtr()->AwakeFromLoad(kDefaultAwakeFromLoad);
}

// A transform read with a game-object reference that game object does not list, beside the
// transform the game object has (its own, or one its repair added): the two are merged into one,
// first (appended as a second one, it left the game object's hierarchy unusable). Either order
// of the two repairs ends so.
TEST_F(GameObjectConsistencyTests, TransformNotListedByItsGameObjectIsMergedIntoItsTransform)
{
    for (bool gameObjectFirst : { true, false })
    {
        SCOPED_TRACE(gameObjectFirst ? "game object checked first" : "transform checked first");
        GameObject& gameObject = MakeLoaded("Go");
        // Placed ahead of the transform, so the repair also has to move the transform to the
        // front.
        gameObject.AppendComponentRaw(&MakeComponent<TestComponent>());
        UI::RectTransform& listed = MakeComponent<UI::RectTransform>();
        gameObject.AppendComponentRaw(&listed);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        SerializeObjectToBytes(listed, bytes, 0);

        UI::RectTransform& loaded = MakeComponent<UI::RectTransform>();
        // The bytes of the listed transform include its game-object reference, so the loaded one
        // now names a game object that does not list it.
        DeserializeObjectFromBytes(loaded, bytes, 0);
        ASSERT_EQ(&gameObject, loaded.GetGameObjectPtr());
        TestLogCapture log;
        if (gameObjectFirst)
            gameObject.CheckConsistency();
        // Appends the loaded transform at index 2 and merges it into the listed one. When this
        // check runs first, the listed transform is still at index 1 and is moved to the front
        // after the merge; the game object's own check then finds nothing left to merge.
        loaded.CheckConsistency();
        if (!gameObjectFirst)
            gameObject.CheckConsistency();
        EXPECT_EQ((Strings{ "RectTransform", "TestComponent" }), ComponentClasses(gameObject));
        // Counts this one message instead of comparing the whole log, which also holds the error
        // about the component that its game object did not reference.
        EXPECT_EQ(1u, std::count(log.Messages().begin(), log.Messages().end(), "GameObject has multiple Transform components! Merged into single one."));
        gameObject.GetTransformPtr()->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
}

// A component read with a game-object reference that game object does not list joins its list,
// unwoken: the load wakes it with the rest, once its game object's transform is repaired and
// woken (woken here, a particle system or camera met a hierarchy not built yet).
TEST_F(GameObjectConsistencyTests, ComponentNotListedByItsGameObjectIsAttached)
{
    GameObject& gameObject = MakeLoaded("Go");
    gameObject.AppendComponentRaw(&MakeComponent<Transform>());
    TestComponent& listed = MakeComponent<TestComponent>();
    gameObject.AppendComponentRaw(&listed);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    SerializeObjectToBytes(listed, bytes, 0);

    TestComponent& loaded = MakeComponent<TestComponent>();
    DeserializeObjectFromBytes(loaded, bytes, 0);
    ASSERT_EQ(&gameObject, loaded.GetGameObjectPtr());
    // The state under test: the component names the game object, but the game object does not list
    // it.
    ASSERT_EQ(-1, gameObject.GetComponentIndex(&loaded));
    TestLogCapture log;
    loaded.label = "loaded";
    // The call record is static, so it is emptied right before the check to hold only what the
    // check causes.
    TestComponent::s_Calls.clear();
    loaded.CheckConsistency();
    EXPECT_EQ(Strings{ "CheckConsistency: GameObject does not reference component TestComponent. Fixing." }, log.Messages());
    // Appended after the transform (0) and the listed component (1).
    EXPECT_EQ(2, gameObject.GetComponentIndex(&loaded));
    // No recorded call: the component was attached without being awoken.
    EXPECT_EQ(Strings{}, TestComponent::s_Calls);
    gameObject.GetTransformPtr()->AwakeFromLoad(kDefaultAwakeFromLoad);
}
