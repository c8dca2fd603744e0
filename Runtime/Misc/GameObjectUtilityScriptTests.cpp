// The add rules for script behaviours: the script check, the single-instance attribute, the
// scripts' required components, adding by script name and the script searches.
#include "Runtime/Misc/GameObjectUtility.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Misc/GameObjectUtilityScriptTestTypes.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/GameCode/MonoBehaviourTestTypes.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "TestSupport/Scripting/ManagedAttributeTestTypes.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct ScriptAddRulesTests : BehaviourScriptTest::Fixture
{
    void SetUp() override
    {
        BehaviourScriptTest::Fixture::SetUp();
        // Attribute lookups are cached beyond one test; clearing keeps answers from an earlier
        // test out of this one.
        ManagedAttributeManager::ClearCaches();
    }

    // The host is not activated here. With the default argument it starts with exactly one
    // component, the Transform, and the refusal tests below count on that 1.
    GameObject& NewGameObject(bool withTransform = true)
    {
        GameObject* gameObject = CreateObjectFromCode<GameObject>();
        gameObject->SetName("Host");
        gameObjects.push_back(gameObject->GetInstanceID());
        if (withTransform)
            GameObjectUtility::AddComponent(*gameObject, Transform::GetTypeStatic());
        return *gameObject;
    }

    // Creates the MonoScript through which an add finds the class. The ASSERT returns from List
    // alone, so a failure is recorded but the calling test goes on.
    static void List(ScriptingClassPtr klass) { ASSERT_NE(nullptr, CreateMonoScriptForClass(klass)); }

    // The added behaviour, or null with the error text in error.
    MonoBehaviour* Add(GameObject& gameObject, ScriptingClassPtr klass, std::string* error = nullptr)
    {
        core::string text;
        TestLogCapture log;
        // The native type is MonoBehaviour whatever the script; klass chooses the script class.
        // The reason for a refusal arrives in text, which stays empty on success.
        Component* added = GameObjectUtility::AddComponent(gameObject, MonoBehaviour::GetTypeStatic(), klass, &text);
        if (error != nullptr)
            *error = text.c_str();
        return static_cast<MonoBehaviour*>(added);
    }

    // The script classes of the game object's behaviours, in component order.
    static std::vector<ScriptingClassPtr> BehaviourClasses(const GameObject& gameObject)
    {
        std::vector<ScriptingClassPtr> classes;
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            // Components without a managed reference, such as the Transform, give null here and
            // are left out.
            if (SerializableManagedRef* reference = GameObjectUtility::GetSerializableManagedRef(gameObject.GetComponentPtrAtIndex(i)))
                classes.push_back(reference->GetClass());
        }
        return classes;
    }
};

// RuledBase carries the single-instance attribute and requires Needed; RuledDerived is a subclass
// of it, and Unruled has no limit.
ScriptingClassPtr RuledBase() { return AttributeTest::RuledBase::StaticClass(); }
ScriptingClassPtr RuledDerived() { return AttributeTest::RuledDerived::StaticClass(); }
ScriptingClassPtr Needed() { return AttributeTest::Needed::StaticClass(); }
ScriptingClassPtr Unruled() { return AttributeTest::Unruled::StaticClass(); }
} // namespace

TEST_F(ScriptAddRulesTests, ScriptCheckRefusesUnusableListedScriptsAndBindsUsableOnes)
{
    struct Case
    {
        ScriptingClassPtr klass;
        const char* expected; // null: added
    };
    const Case cases[] = {
        { MonoTest::AbstractBehaviour::StaticClass(), "Can't add script behaviour AbstractBehaviour. The script class can't be abstract!" },
        { MonoTest::Settings::StaticClass(), "Can't add script behaviour Settings. The script needs to derive from MonoBehaviour!" },
        { MonoTest::NotAScript::StaticClass(), "Can't add script behaviour NotAScript. The script needs to derive from MonoBehaviour!" },
        { MonoTest::PlainStart::StaticClass(), nullptr },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Scripting::GetClassName(c.klass));
        // Listed even when unusable, so the refusal comes from the check of the class and not from
        // a missing script.
        List(c.klass);
        GameObject& gameObject = NewGameObject();
        std::string error;
        MonoBehaviour* added = Add(gameObject, c.klass, &error);
        if (c.expected != nullptr)
        {
            EXPECT_EQ(nullptr, added);
            EXPECT_EQ(c.expected, error);
            EXPECT_EQ(1, gameObject.GetComponentCount()) << "a refusal creates nothing";
        }
        else
        {
            ASSERT_NE(nullptr, added);
            EXPECT_EQ("", error);
            EXPECT_EQ(c.klass, added->m_Ref.GetClass());
            // Success includes a bound managed instance, not just the native component.
            EXPECT_NE(nullptr, added->GetLiveInstance());
        }
    }
}

TEST_F(ScriptAddRulesTests, SingleInstanceAttributeNamesTheExistingAndTheAttributedClass)
{
    List(RuledBase());
    List(RuledDerived());
    List(Needed());

    GameObject& same = NewGameObject();
    ASSERT_NE(nullptr, Add(same, RuledBase()));
    std::string error;
    // The attribute on RuledBase covers its subclasses: an existing RuledBase blocks a
    // RuledDerived.
    EXPECT_EQ(nullptr, Add(same, RuledDerived(), &error));
    EXPECT_EQ("Can't add 'RuledDerived' to Host because a 'RuledBase' is already added to the game object!", error);

    GameObject& derived = NewGameObject();
    ASSERT_NE(nullptr, Add(derived, RuledDerived()));
    // Taken after the first add, which may bring in required components too, so the later
    // comparison needs no fixed number.
    const int before = derived.GetComponentCount();
    // The reverse order is refused as well. Here the existing class is RuledDerived while the
    // attribute belongs to RuledBase, so a second line names RuledBase as the limited class.
    EXPECT_EQ(nullptr, Add(derived, RuledBase(), &error));
    EXPECT_EQ("Can't add 'RuledBase' to Host because a 'RuledDerived' is already added to the game object!\n"
              "A GameObject can only contain one 'RuledBase' component.",
              error);
    EXPECT_EQ(before, derived.GetComponentCount());

    // Classes without the attribute may be added several times.
    GameObject& free = NewGameObject();
    EXPECT_NE(nullptr, Add(free, Unruled()));
    EXPECT_NE(nullptr, Add(free, Unruled()));
}

TEST_F(ScriptAddRulesTests, RequiredScriptIsAddedFirstOnlyWhenItHasAScript)
{
    // Needed is left unlisted at first; the List call further down separates the two halves of
    // this test.
    List(RuledBase());
    GameObject& unlisted = NewGameObject();
    ASSERT_NE(nullptr, Add(unlisted, RuledBase()));
    EXPECT_EQ(std::vector<ScriptingClassPtr>({ RuledBase() }), BehaviourClasses(unlisted)) << "a required class without a script is skipped";

    List(Needed());
    GameObject& listed = NewGameObject();
    MonoBehaviour* added = Add(listed, RuledBase());
    ASSERT_NE(nullptr, added);
    EXPECT_EQ(RuledBase(), added->m_Ref.GetClass()) << "the requested behaviour is returned";
    // Component order shows that the requirement went in before the script that asked for it.
    EXPECT_EQ(std::vector<ScriptingClassPtr>({ Needed(), RuledBase() }), BehaviourClasses(listed));

    // Present already: not added again.
    GameObject& present = NewGameObject();
    ASSERT_NE(nullptr, Add(present, Needed()));
    // Needed is already there, so this add contributes one behaviour and the list equals the one
    // above.
    ASSERT_NE(nullptr, Add(present, RuledBase()));
    EXPECT_EQ(std::vector<ScriptingClassPtr>({ Needed(), RuledBase() }), BehaviourClasses(present));
}

TEST_F(ScriptAddRulesTests, RequiredEngineComponentIsAddedFirstAndAbstractOnesRefused)
{
    List(ScriptAddTest::NeedsTransform::StaticClass());
    // No Transform to begin with, so the one found at index 0 can come only from the requirement.
    GameObject& bare = NewGameObject(false);
    ASSERT_NE(nullptr, Add(bare, ScriptAddTest::NeedsTransform::StaticClass()));
    // The required Transform plus the script; ASSERT guards the index access below.
    ASSERT_EQ(2, bare.GetComponentCount());
    EXPECT_EQ(Transform::GetTypeStatic(), bare.GetComponentPtrAtIndex(0)->GetType());

    // The test scripts' behaviour base is no engine Behaviour: nothing satisfies the abstract
    // requirement, and nothing is created.
    List(ScriptAddTest::NeedsBehaviour::StaticClass());
    GameObject& other = NewGameObject();
    std::string error;
    EXPECT_EQ(nullptr, Add(other, ScriptAddTest::NeedsBehaviour::StaticClass(), &error));
    // A find result of 0 means the message starts with this text. The type name that follows it is
    // left open, and the later checks pick out the suggested type and the host's name.
    EXPECT_EQ(0u, error.find("Adding component failed. Add required component of type ")) << error;
    EXPECT_NE(std::string::npos, error.find("'MonoBehaviour'")) << error;
    EXPECT_NE(std::string::npos, error.find(" to the game object 'Host' first.")) << error;
    EXPECT_EQ(1, other.GetComponentCount());
}

TEST_F(ScriptAddRulesTests, CallbacksThatDestroyEndTheRequestSafely)
{
    // The requirement's awake destroys the game object: the requested behaviour is never made.
    List(BehaviourScriptTest::LifeCycle::StaticClass());
    List(ScriptAddTest::NeedsLifeCycle::StaticClass());
    GameObject& gameObject = NewGameObject();
    // Activated so that the requirement's awake runs during the add.
    gameObject.Activate();
    // Read now, because gameObject is a dangling reference once the awake has run.
    const int32_t id = gameObject.GetInstanceID();
    BehaviourScriptTest::LifeCycle::s_OnAwake = [&](BehaviourScriptTest::LifeCycle&) {
        GameObjectUtility::DestroyObjectFully(&gameObject);
    };
    EXPECT_EQ(nullptr, Add(gameObject, ScriptAddTest::NeedsLifeCycle::StaticClass()));
    EXPECT_EQ(nullptr, Object::IDToPointer(id));

    // The script's constructor destroys the behaviour while it is bound.
    List(ScriptAddTest::DestroysItsBehaviour::StaticClass());
    GameObject& host = NewGameObject();
    EXPECT_EQ(nullptr, Add(host, ScriptAddTest::DestroysItsBehaviour::StaticClass()));
    // The half-made behaviour is gone, but its host survives with the Transform.
    EXPECT_EQ(1, host.GetComponentCount());
}

TEST_F(ScriptAddRulesTests, AddByNameFindsListedScripts)
{
    List(MonoTest::PlainStart::StaticClass());
    GameObject& gameObject = NewGameObject();
    core::string error;
    TestLogCapture log;
    // The class is found with and without its namespace. Both adds go to the same game object,
    // which PlainStart permits.
    for (const char* name : { "PlainStart", "Game.PlainStart" })
    {
        Component* added = GameObjectUtility::AddComponentByName(gameObject, name, &error);
        ASSERT_NE(nullptr, added) << name;
        EXPECT_EQ(MonoTest::PlainStart::StaticClass(), GameObjectUtility::GetSerializableManagedRef(added)->GetClass());
    }
    EXPECT_EQ(nullptr, GameObjectUtility::AddComponentByName(gameObject, "Unlisted", &error));
    EXPECT_STREQ("Can't add component because class 'Unlisted' doesn't exist!", error.c_str());
}

TEST_F(ScriptAddRulesTests, ScriptSearchesMatchTheClassAndItsSubclasses)
{
    // Only the subclass is listed, so a hit for RuledBase below must come from matching by
    // inheritance.
    List(RuledDerived());
    GameObject& gameObject = NewGameObject();
    MonoBehaviour* derived = Add(gameObject, RuledDerived());
    ASSERT_NE(nullptr, derived);
    const TypeRecord* behaviour = MonoBehaviour::GetTypeStatic();

    EXPECT_EQ(derived, GameObjectUtility::FindComponentOrScriptOfType(gameObject, behaviour, RuledBase()));
    EXPECT_EQ(derived, GameObjectUtility::FindComponentOrScriptOfType(gameObject, behaviour, RuledDerived()));
    // The native type MonoBehaviour matches, so it is the script class that rules this one out.
    EXPECT_EQ(nullptr, GameObjectUtility::FindComponentOrScriptOfType(gameObject, behaviour, Unruled()));
    // With no script class the search goes by native type alone.
    EXPECT_EQ(gameObject.GetComponentPtrAtIndex(0), GameObjectUtility::FindComponentOrScriptOfType(gameObject, Transform::GetTypeStatic(), nullptr));

    // A behaviour is described by its script class with namespace, not as MonoBehaviour.
    EXPECT_STREQ("Host (Game.RuledDerived)", GameObjectUtility::ObjectToString(derived).c_str());
    // Compares addresses: the caller gets the behaviour's own m_Ref, not a copy.
    EXPECT_EQ(&derived->m_Ref, GameObjectUtility::GetSerializableManagedRef(derived));
    EXPECT_EQ(nullptr, GameObjectUtility::GetSerializableManagedRef(gameObject.GetComponentPtrAtIndex(0)));
    // Null is accepted and gives null.
    EXPECT_EQ(nullptr, GameObjectUtility::GetSerializableManagedRef(nullptr));
}
