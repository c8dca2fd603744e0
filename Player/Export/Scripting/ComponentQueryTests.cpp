// Component queries by script type: the kinds of search type, the walks and the list fill.
#include "Player/Export/Scripting/ComponentQuery.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/List.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Player/Export/ExportTestSupport.h"
#include "Player/Export/Marshalling/ListResult.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

namespace
{
// Each test builds its own objects through the fixture and compares results by address: a Receiver
// returned by AddReceiver is itself the script object that a query should hand back.
struct ComponentQueryTests : ExportTest::Fixture
{
    // Fields not set here keep their defaults, so the query covers the object alone, skips the
    // inactive option and collects every match. Tests then switch on single result, recursion or
    // the upward walk as needed.
    ComponentQuery Query(GameObject& gameObject, ScriptingClassPtr klass)
    {
        ComponentQuery query;
        query.gameObject = &gameObject;
        query.searchType = Scripting::GetClassTypeObject(klass);
        query.useSearchTypeAsArrayType = true;
        return query;
    }
    // Reads the list's change counter straight from its memory, so the argument must be a real,
    // non-null list object.
    int32_t Version(ScriptingObjectPtr list) { return *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(list) + Marshalling::kListVersionOffset); }
};
} // namespace

TEST_F(ComponentQueryTests, InterfacesMatchTheScriptComponentsOfClassesThatImplementThem)
{
    GameObject& gameObject = NewGameObject("Host");
    ExportTest::Receiver& receiver = AddReceiver(gameObject);
    ComponentQuery query = Query(gameObject, ExportTest::IPingable::StaticClass());
    query.singleResult = true;
    EXPECT_EQ(&receiver, query.ExecuteOrRaise());

    // The second receiver is added after this query is set up, yet it is counted: a query holds
    // settings and no results, and the walk happens when it is executed.
    ComponentQuery all = Query(gameObject, ExportTest::IPingable::StaticClass());
    all.useSearchTypeAsArrayType = false; // an array of TrelmEngine.Component
    AddReceiver(gameObject);
    ScriptingObjectPtr array = all.ExecuteOrRaise();
    EXPECT_EQ(2, Scripting::GetArrayLength(reinterpret_cast<ScriptingArrayPtr>(array)));

    // An interface no component's class implements (the transform's class stands for it).
    ComponentQuery none = Query(gameObject, Tarnix::ClassOf<Tarnix::IDisposable>());
    none.singleResult = true;
    EXPECT_EQ(nullptr, none.ExecuteOrRaise());
}

TEST_F(ComponentQueryTests, UpwardQueriesSkipInactiveLevelsButFindAnActiveAncestor)
{
    GameObject& top = NewGameObject("Top");
    GameObject& middle = NewGameObject("Middle");
    GameObject& bottom = NewGameObject("Bottom");
    middle.GetTransformPtr()->SetParent(top.GetTransformPtr());
    bottom.GetTransformPtr()->SetParent(middle.GetTransformPtr());
    ExportTest::Receiver& onTop = AddReceiver(top);
    AddReceiver(middle);

    // The bottom object carries no receiver, so the two matches come from the middle and the top,
    // which shows that the walk goes on past the first level that has one.
    ComponentQuery up = Query(bottom, ExportTest::Receiver::StaticClass());
    up.recursive = true;
    up.searchParents = 1;
    ScriptingObjectPtr found = up.ExecuteOrRaise();
    ASSERT_EQ(2, Scripting::GetArrayLength(reinterpret_cast<ScriptingArrayPtr>(found)));

    // Inactive in the hierarchy: the middle and bottom levels contribute nothing, the top does.
    middle.SetActive(false);
    // The settings are changed on the same query between runs. With the middle switched off the
    // answer is the top's receiver, and with includeInactive it is no longer that one.
    up.singleResult = true;
    EXPECT_EQ(&onTop, up.ExecuteOrRaise());
    up.includeInactive = true;
    EXPECT_NE(&onTop, up.ExecuteOrRaise()); // the middle one, nearer
}

// Down the children: the first match in component order, a child whose own active flag is clear
// skipped with its subtree unless asked, and the start object searched whatever its state.
TEST_F(ComponentQueryTests, DownwardQueriesFindTheFirstMatchAndSkipInactiveChildrenUnlessAsked)
{
    GameObject& root = NewGameObject("Root");
    GameObject& child = NewGameObject("Child");
    child.GetTransformPtr()->SetParent(root.GetTransformPtr());
    ExportTest::Receiver& first = AddReceiver(child);
    AddReceiver(child);
    ComponentQuery down = Query(root, ExportTest::Receiver::StaticClass());
    down.recursive = true;
    down.singleResult = true;
    EXPECT_EQ(&first, down.ExecuteOrRaise()) << "the first of the child's two, in component order";

    struct Row
    {
        const char* what;
        bool rootActive, childActive, includeInactive;
        bool found;
    };
    // The third row separates the two notions of inactive. The child is inactive in the hierarchy
    // because its parent is off, but its own flag is set, so the downward walk still finds its
    // receiver.
    const Row rows[] = {
        {"an inactive child is skipped", true, false, false, false},
        {"an inactive child is searched when asked", true, false, true, true},
        {"a child whose own flag is set is searched under an inactive start object", false, true, false, true},
    };
    for (const Row& row : rows)
    {
        // Both flags are written for every row, so no row depends on the state the previous one
        // left behind.
        root.SetActive(row.rootActive);
        child.SetActive(row.childActive);
        down.includeInactive = row.includeInactive;
        EXPECT_EQ(row.found ? &first : nullptr, down.ExecuteOrRaise()) << row.what;
    }
    // The start object itself is searched whatever its state.
    ExportTest::Receiver& onRoot = AddReceiver(root);
    // The child is still self-active from the last row and would match too, so getting the root's
    // receiver also shows that the start object comes before its children.
    root.SetActive(false);
    down.includeInactive = false;
    EXPECT_EQ(&onRoot, down.ExecuteOrRaise());

    // Execute is used here instead of ExecuteOrRaise so that the exception lands in a local
    // variable where the test can look at it.
    ComponentQuery untyped;
    untyped.gameObject = &root;
    untyped.singleResult = true;
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_EQ(nullptr, untyped.Execute(&exception));
    EXPECT_NE(nullptr, exception) << "a null type";
}

TEST_F(ComponentQueryTests, FillingAListKeepsItsArrayWhenItFitsAndReplacesItOtherwise)
{
    GameObject& gameObject = NewGameObject("Many");
    for (int i = 0; i < 3; ++i)
        AddReceiver(gameObject);
    // The list starts with room for 8, so the first fill of 3 fits and the second fill of 12 does
    // not.
    auto* list = Tarnix::List<ExportTest::Receiver*>::New(8);
    ScriptingArrayPtr before = Marshalling::GetListItems(list);
    const int32_t version = Version(list);
    ComponentQuery query = Query(gameObject, ExportTest::Receiver::StaticClass());
    query.resultList = list;
    EXPECT_EQ(nullptr, query.ExecuteOrRaise());
    EXPECT_EQ(3, list->Count());
    EXPECT_EQ(before, Marshalling::GetListItems(list));
    // The whole fill counts as one change: three elements are written and the version moves by
    // one, not by three.
    EXPECT_EQ(version + 1, Version(list));

    // 3 and 9 make 12 receivers. A count of 12 after the second run, and not 15, shows that a fill
    // replaces the earlier contents and does not append to them.
    for (int i = 0; i < 9; ++i)
        AddReceiver(gameObject);
    query.ExecuteOrRaise();
    EXPECT_EQ(12, list->Count());
    EXPECT_EQ(12, list->Capacity());
    EXPECT_NE(before, Marshalling::GetListItems(list));
    for (int i = 0; i < 12; ++i)
        EXPECT_NE(nullptr, (*list)[i]);
}

TEST_F(ComponentQueryTests, AnAwakeThatDestroysItsGameObjectLeavesNothingToAnswer)
{
    GameObject& doomed = GameObjectUtility::CreateGameObjectWithComponents("Doomed", "Transform", nullptr);
    // The ID is saved first because the doomed reference must not be used once Awake has destroyed
    // the object. The later lookup by ID is how the test learns that it is gone.
    const int32_t doomedID = doomed.GetInstanceID();
    ExportTest::Receiver::s_OnAwake = [&](ExportTest::Receiver&) { GameObjectUtility::DestroyObjectFully(Object::IDToPointer(doomedID)); };
    // Resolving the call by its script signature exercises the same binding that script code
    // reaches, including the conversion of the result to a script object.
    auto add = ExportTest::Resolve<Tarnix::Object*(Tarnix::Object*, Tarnix::Object*)>("TrelmEngine.GameObject::Internal_AddComponentWithType(System.Type)");
    EXPECT_EQ(nullptr, add(WrapperOf(&doomed), Scripting::GetClassTypeObject(ExportTest::Receiver::StaticClass())));
    EXPECT_EQ(nullptr, Object::IDToPointer(doomedID));
}
