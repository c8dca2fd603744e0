// The update hub and pnroUtil: batched commits in queue order, destroyed meshes skipped, a
// commit that queues again waiting for the next flush, a hub found among the loaded objects or
// made on a hidden object, and the utilities' null checks and compare-first activation.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/core/PennaroTestScripts.h"
#include "Scripts/Kits/Pennaro/core/PennaroTestSupport.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/core/pnroUpdateHub.h"
#include "Scripts/Kits/Pennaro/core/pnroUtil.h"

#include <gtest/gtest.h>

namespace PennaroHubTest
{
using namespace Pennaro;
using namespace PennaroTest;

// Each double sits on an object of its own, so a test can destroy one text mesh through its object
// without touching the others.
class pnroUpdateHubTests : public PennaroFixture
{
protected:
    TextMeshDouble* NewTextMesh(const char* name) { return NewWrapped(name)->AddComponent<TextMeshDouble>(); }
};

TEST_F(pnroUpdateHubTests, QueuedMeshesAreCommittedOncePerQueueAtTheFlush)
{
    // Four entries go into the queue, in the order twice, gone, twice, twice, to show repeats and
    // a dead mesh in one batch.
    TextMeshDouble* twice = NewTextMesh("Twice");
    TextMeshDouble* gone = NewTextMesh("Gone");
    for (TE::MonoBehaviour* queued : {static_cast<TE::MonoBehaviour*>(twice), static_cast<TE::MonoBehaviour*>(gone), static_cast<TE::MonoBehaviour*>(twice),
                                      static_cast<TE::MonoBehaviour*>(twice)})
        pnroUpdateHub::QueueCommit(queued);
    // Destroyed while its entry is still queued, so the flush meets a mesh that is no longer live
    // and has to pass over it.
    TE::Object::DestroyImmediate(gone->GetGameObject());
    EXPECT_EQ(0, twice->commits) << "nothing before the flush";
    pnroUpdateHub::FlushPending();
    // Repeats are not merged: of the four entries the one for gone is skipped and the other three
    // commit, which gives 3.
    EXPECT_EQ(3, twice->commits);
    EXPECT_EQ(0, pnroUpdateHub::get_instance()->pendingTextMeshes->Count());
    // The queue is empty by now, so a further flush commits nothing and the count stays at 3.
    pnroUpdateHub::get_instance()->FlushNow();
    EXPECT_EQ(3, twice->commits);

    // FlushSoon's coroutine has one step, which a coroutine runs as it starts.
    pnroUpdateHub::QueueCommit(twice);
    pnroUpdateHub::get_instance()->FlushSoon();
    EXPECT_EQ(4, twice->commits);
    EXPECT_EQ(0, pnroUpdateHub::get_instance()->pendingTextMeshes->Count());
}

TEST_F(pnroUpdateHubTests, ACommitThatQueuesAgainIsCommittedAtTheNextFlush)
{
    TextMeshDouble* again = NewTextMesh("Again");
    // Makes the double queue itself once more from inside its own commit, while the flush is still
    // running.
    again->queueAgain = true;
    pnroUpdateHub::QueueCommit(again);
    pnroUpdateHub::FlushPending();
    EXPECT_EQ(1, again->commits);
    // The flush takes only the entries present when it began. The repeat therefore stays queued,
    // and a mesh that queues itself in its commit cannot keep one flush running forever.
    EXPECT_EQ(1, pnroUpdateHub::get_instance()->pendingTextMeshes->Count());
    pnroUpdateHub::FlushPending();
    // The waiting entry commits now and leaves nothing behind, so the request to queue again held
    // for a single commit.
    EXPECT_EQ(2, again->commits);
    EXPECT_EQ(0, pnroUpdateHub::get_instance()->pendingTextMeshes->Count());

    // A commit that destroys the hub: the rest of the batch still commits, the next use makes a
    // new hub.
    TextMeshDouble* other = NewTextMesh("Other");
    // The hub's own object is the one to be destroyed. Since again is queued ahead of other, the
    // hub dies in the middle of the batch with one mesh still to commit.
    Tarnix::Collector::StoreReference(&again->destroyOnCommit, pnroUpdateHub::get_instance()->GetGameObject());
    pnroUpdateHub::QueueCommit(again);
    pnroUpdateHub::QueueCommit(other);
    // Taken before the flush, because get_instance afterwards gives the replacement; the old
    // pointer then serves only for the liveness check.
    pnroUpdateHub* first = pnroUpdateHub::get_instance();
    pnroUpdateHub::FlushPending();
    EXPECT_EQ(1, other->commits);
    EXPECT_FALSE(Alive(first));
    EXPECT_TRUE(Alive(pnroUpdateHub::get_instance()));
}

TEST_F(pnroUpdateHubTests, TheHubIsFoundOrMadeHidden)
{
    // A hub that already exists as a component is adopted, so no second one is made beside it.
    auto* loaded = NewWrapped("Loaded hub")->AddComponent<pnroUpdateHub>();
    EXPECT_EQ(loaded, pnroUpdateHub::get_instance());
    // The list is there as soon as the component has been added, with room for 64 meshes before it
    // must grow.
    EXPECT_EQ(64, loaded->pendingTextMeshes->Capacity());
    // With the only hub destroyed, the next call finds neither a held nor a loaded one and must
    // take the creating branch.
    TE::Object::DestroyImmediate(loaded->GetGameObject());

    pnroUpdateHub* made = pnroUpdateHub::get_instance();
    ASSERT_TRUE(Alive(made));
    EXPECT_NE(loaded, made);
    EXPECT_EQ(kUpdateHubObjectName, Utf8(made->GetGameObject()->GetName()));
    EXPECT_EQ(TE::HideFlags(3), made->GetGameObject()->GetHideFlags());
    EXPECT_EQ(made, pnroUpdateHub::get_instance());
    // The search still finds the hidden hub, and the repeated calls above have not added another.
    EXPECT_EQ(1, TE::Object::FindObjectsOfType<pnroUpdateHub>()->GetLength());
}

TEST_F(pnroUpdateHubTests, UtilitiesCheckTheirObjects)
{
    const std::string nullReference = "System.NullReferenceException: Object reference not set to an instance of an object.";
    EXPECT_EQ(nullReference, Raised([] { pnroUtil::SetActive(nullptr, true); }));
    EXPECT_EQ(nullReference, Raised([] { pnroUtil::SetTransformParent(nullptr, nullptr); }));
    EXPECT_EQ(nullReference, Raised([] { pnroUtil::AddComponent<TextMeshDouble>(nullptr); }));
    // Unlike the three calls above, destroying takes null as nothing to do and raises no
    // exception.
    EXPECT_EQ("", Raised([] { pnroUtil::DestroyImmediate(nullptr); }));

    TE::GameObject* made = pnroUtil::CreateGameObject(Text("Made"));
    // This object was not made through NewWrapped, so its id is added to the fixture's list by
    // hand.
    gameObjects.push_back(made->GetInstanceID());
    EXPECT_EQ("Made", Utf8(made->GetName()));
    TextMeshDouble* added = pnroUtil::AddComponent<TextMeshDouble>(made);
    EXPECT_TRUE(Alive(added));
    pnroUtil::SetActive(made, false);
    EXPECT_FALSE(made->GetActiveSelf());
    // The flag is already false here, so this call changes nothing; the activation after it must
    // still get through.
    pnroUtil::SetActive(made, false);
    pnroUtil::SetActive(made, true);
    EXPECT_TRUE(made->GetActiveSelf());

    TE::GameObject* parent = NewWrapped("Parent");
    // The parent stands away from the origin so that keeping the world position differs from
    // keeping the local one: had the local position been kept, the child would end at (6, 2, 3)
    // instead of (1, 2, 3).
    parent->GetTransform()->SetPosition(TE::Vector3{5.0f, 0.0f, 0.0f});
    made->GetTransform()->SetPosition(TE::Vector3{1.0f, 2.0f, 3.0f});
    pnroUtil::SetTransformParent(made->GetTransform(), parent->GetTransform());
    EXPECT_EQ(parent->GetTransform(), made->GetTransform()->GetParent());
    EXPECT_EQ(TE::Vector3({1.0f, 2.0f, 3.0f}), made->GetTransform()->GetPosition()) << "the world position stays";

    TE::Mesh* mesh = pnroUtil::CreateMesh();
    ASSERT_TRUE(Alive(mesh));
    // The dynamic mark is read from the native mesh behind the script object.
    EXPECT_TRUE(static_cast<::Mesh*>(mesh->GetNativePointer())->IsDynamic());
    EXPECT_TRUE(mesh->GetCanAccess());
    EXPECT_EQ(0, mesh->GetVertexCount());
    pnroUtil::DestroyImmediate(mesh);
    EXPECT_FALSE(Alive(mesh));

    pnroUtil::DestroyImmediate(made);
    EXPECT_FALSE(Alive(made));
    // The pointer is still non-null after the destruction, so this covers the liveness check and
    // not just the null check.
    EXPECT_EQ("", Raised([&] { pnroUtil::DestroyImmediate(made); }));

    pnroUtil::BeginStep(Text("step"));
    EXPECT_EQ("step", Utf8(pnroUtil::stepLabel));
    EXPECT_TRUE(pnroUtil::get_stepActive());
    pnroUtil::EndStep();
    EXPECT_EQ("", Utf8(pnroUtil::stepLabel));
    EXPECT_TRUE(pnroUtil::get_stepActive()) << "EndStep leaves the flag";
    pnroUtil::set_stepActive(false);
    EXPECT_FALSE(pnroUtil::get_stepActive());
}
} // namespace PennaroHubTest
