// The four singleton bases over real engine objects: carriers made and named once, found again
// after destruction and scene changes, duplicates left alone (or destroyed on request, or
// logged under the locked base).
#include "Scripts/Game/Shell/Singletons.h"

#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Game/GameTestScripts.h"
#include "Scripts/Game/GameTestSupport.h"

#include <gtest/gtest.h>

namespace SingletonsTest
{
using namespace GameTest;

class SingletonsTests : public GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        // The stored instance is static and outlives the test that set it, so it is emptied here;
        // the locked test begins by expecting null.
        LockedLike::ClearInstance();
    }
    template<class T>
    static int Loaded()
    {
        // Asks the engine rather than the singleton, so a count of 1 also proves that repeated
        // accesses left no second carrier behind.
        return TE::Object::FindObjectsOfType<T>()->GetLength();
    }
};

// The two self-making bases name their carriers differently: one with a prefix and the full type
// name, the other with the bare class name. Both names are pinned here.
TEST_F(SingletonsTests, AFirstAccessMakesOneNamedCarrierAndASecondMakesNothing)
{
    SceneManagerLike* first = SceneManagerLike::GetInstance();
    ASSERT_TRUE(Alive(first));
    EXPECT_EQ("Singleton GameTest.SceneManagerLike", Utf8(first->GetName()));
    EXPECT_EQ(first->GetTransform(), first->cachedTransform) << "Awake cached the transform";
    EXPECT_EQ(first, SceneManagerLike::GetInstance());
    EXPECT_EQ(1, Loaded<SceneManagerLike>());

    AutoLike* automatic = AutoLike::GetInstance();
    ASSERT_TRUE(Alive(automatic));
    EXPECT_EQ("AutoLike", Utf8(automatic->GetName()));
    EXPECT_EQ(automatic, AutoLike::GetInstance());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(SingletonsTests, AfterASceneChangeTheSceneCarrierIsMadeAgainAndTheAutoInstanceSurvives)
{
    SceneManagerLike* scene = SceneManagerLike::GetInstance();
    AutoLike* automatic = AutoLike::GetInstance();
    PersistentLike* persistent = PersistentLike::GetInstance();
    // The three pointers are taken before the change and held across it, so the checks below
    // compare the old carriers with whatever the later accesses return.
    ChangeScene();
    Frame();
    EXPECT_FALSE(Alive(scene));
    EXPECT_TRUE(Alive(automatic));
    EXPECT_TRUE(Alive(persistent)) << "a carrier it made itself survives";
    SceneManagerLike* again = SceneManagerLike::GetInstance();
    ASSERT_TRUE(Alive(again));
    EXPECT_NE(scene, again);
    EXPECT_EQ(automatic, AutoLike::GetInstance());
    EXPECT_EQ(persistent, PersistentLike::GetInstance());
}

TEST_F(SingletonsTests, TwoInASceneGiveOneOfThemAndNothingIsMadeOrDestroyed)
{
    SceneManagerLike* a = NewObject("A")->AddComponent<SceneManagerLike>();
    SceneManagerLike* b = NewObject("B")->AddComponent<SceneManagerLike>();
    SceneManagerLike* found = SceneManagerLike::GetInstance();
    // With two carriers loaded, either may be the one found; the test does not rely on the search
    // order, only on the choice staying the same afterwards.
    EXPECT_TRUE(found == a || found == b);
    EXPECT_EQ(2, Loaded<SceneManagerLike>());
    // The found one is kept: a third one added later changes nothing.
    NewObject("C")->AddComponent<SceneManagerLike>();
    EXPECT_EQ(found, SceneManagerLike::GetInstance());
    Frame();
    EXPECT_TRUE(Alive(a) && Alive(b));

    PersistentLike* first = NewObject("P1")->AddComponent<PersistentLike>();
    PersistentLike* second = NewObject("P2")->AddComponent<PersistentLike>();
    Tarnix::ArrayOf<PersistentLike*>* loaded = TE::Object::FindObjectsOfType<PersistentLike>();
    ASSERT_EQ(2, loaded->GetLength());
    // DestroyDuplicate removes the second object in search order, which need not be the second one
    // made. The same search is run beforehand to learn which of the two that will be.
    PersistentLike* doomed = (*loaded)[1];
    PersistentLike::DestroyDuplicate();
    Frame();
    EXPECT_FALSE(Alive(doomed));
    EXPECT_TRUE(Alive(doomed == first ? second : first));
    // With a single instance left there is no second entry to remove, so the repeated call must
    // leave the count at 1.
    PersistentLike::DestroyDuplicate();
    Frame();
    EXPECT_EQ(1, Loaded<PersistentLike>()) << "one alone stays";
}

TEST_F(SingletonsTests, TheLockedBaseFindsOnlyAndLogsDuplicatesOnEachEmptyAccess)
{
    EXPECT_EQ(nullptr, LockedLike::GetInstance());
    EXPECT_EQ(nullptr, LockedLike::GetInstance());
    EXPECT_EQ(0, Loaded<LockedLike>()) << "nothing made";
    LockedLike* one = NewObject("L1")->AddComponent<LockedLike>();
    EXPECT_EQ(one, LockedLike::GetInstance());
    LockedLike::ClearInstance();
    EXPECT_EQ(one, LockedLike::GetInstance()) << "found again";
    EXPECT_TRUE(Errors().empty());

    NewObject("L2")->AddComponent<LockedLike>();
    EXPECT_EQ(one, LockedLike::GetInstance()) << "stored: no search, no error";
    EXPECT_TRUE(Errors().empty());
    LockedLike::ClearInstance();
    // Two are loaded and nothing is stored, so this access searches and logs. Either one may come
    // back, so only its being alive is checked.
    EXPECT_TRUE(Alive(LockedLike::GetInstance()));
    LockedLike::ClearInstance();
    LockedLike::GetInstance();
    // Two errors for the two accesses made after a clear with both objects loaded; the access that
    // used the stored instance added none.
    EXPECT_EQ(std::vector<std::string>(2, "LockedSingleton: more than one instance of GameTest.LockedLike"), Errors());
    EXPECT_FALSE(Tarnix::Monitor::IsEntered(LockedLike::Lock())) << "left on every path";
}

TEST_F(SingletonsTests, ADestroyedInstanceCountsAsEmpty)
{
    SceneManagerLike* first = SceneManagerLike::GetInstance();
    // Destroyed without waiting for a frame, so the very next access meets a stored reference to a
    // dead object and must treat it as empty.
    TE::Object::DestroyImmediate(first->GetGameObject());
    SceneManagerLike* second = SceneManagerLike::GetInstance();
    ASSERT_TRUE(Alive(second));
    EXPECT_NE(first, second);

    LockedLike* locked = NewObject("L")->AddComponent<LockedLike>();
    EXPECT_EQ(locked, LockedLike::GetInstance());
    TE::Object::DestroyImmediate(locked->GetGameObject());
    // The locked base goes back to null here, where the scene base above made a new carrier.
    EXPECT_EQ(nullptr, LockedLike::GetInstance());
}
} // namespace SingletonsTest
