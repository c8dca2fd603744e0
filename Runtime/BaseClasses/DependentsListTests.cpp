/*
 * Exercises the entry bookkeeping and the message walk of DependentsList with real engine objects.
 * Make creates a component with one link and one list; the tests connect these, then check counts,
 * CheckInvariant, or the labels gathered in TestComponent::s_Calls. That call record is static and
 * shared, so it is cleared between cases and after each test.
 */
#include "Runtime/BaseClasses/DependentsList.h"

#include "Runtime/BaseClasses/Object.h"
#include "TestSupport/ObjectModel/GameObjectTestTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
    // Owners that handle kTestComponentMessage; one link and one list each.
    class DependentsListTests : public ::testing::Test
    {
    protected:
        // Members die in reverse order, list before link; neither destroys the owner, which is
        // left to TearDown.
        struct User
        {
            TestComponent* owner;
            std::unique_ptr<DependentLink> link;
            std::unique_ptr<DependentsList> list;
        };

        void TearDown() override
        {
            // Links and lists go first, while their owners still exist. Owners are then found by
            // instance ID, as a test may already have destroyed one; a null lookup is skipped.
            m_Users.clear();
            for (int32_t id : m_Made)
                if (Object* object = Object::IDToPointer(id))
                    Object::DestroyObject(object);
            TestComponent::s_Calls.clear();
        }

        // The returned reference dangles if m_Users has to grow, so callers reserve room for all
        // their users beforehand.
        User& Make(const char* label)
        {
            TestComponent* owner = CreateObjectFromCode<TestComponent>();
            owner->label = label;
            m_Made.push_back(owner->GetInstanceID());
            m_Users.push_back(User{owner, std::make_unique<DependentLink>(owner), std::make_unique<DependentsList>(owner)});
            return m_Users.back();
        }

        static std::vector<std::string> MessagesReceived()
        {
            std::vector<std::string> received;
            // The suffix is 8 characters long, so "b:Message" yields "b"; other calls and empty
            // labels are left out.
            for (const std::string& call : TestComponent::s_Calls)
                if (call.size() > 8 && call.compare(call.size() - 8, 8, ":Message") == 0)
                    received.push_back(call.substr(0, call.size() - 8));
            return received;
        }

        std::vector<int32_t> m_Made;
        std::vector<User> m_Users;
    };
}

// The list of "used" holds first at 0, middle at 1 and last at 2. Clearing middle moves last into
// 1, so the index kept by last's link, or by the entry in last's list, has to change from 2 to 1.
TEST_F(DependentsListTests, RemovingTheMiddleEntryRepairsTheMovedOneOfEitherKind)
{
    struct Case { const char* name; bool lastIsLink; };
    for (const Case& c : {Case{"last is a link", true}, Case{"last is a list", false}})
    {
        SCOPED_TRACE(c.name);
        m_Users.reserve(8);
        User& used = Make("used");
        User& first = Make("first");
        User& middle = Make("middle");
        User& last = Make("last");
        used.list->AttachLink(*first.link);
        DependentsList::AddMutual(*used.list, *middle.list);
        if (c.lastIsLink)
            used.list->AttachLink(*last.link);
        else
            DependentsList::AddMutual(*used.list, *last.list);

        middle.list->Clear();
        EXPECT_EQ(2u, used.list->GetCount());
        EXPECT_TRUE(used.list->CheckInvariant());
        // In the link case last's list is empty and passes trivially.
        EXPECT_TRUE(last.list->CheckInvariant());
        EXPECT_EQ(0u, middle.list->GetCount());
        // The moved entry can be removed again through its repaired back reference.
        if (c.lastIsLink)
            last.link->Detach();
        else
            last.list->Clear();
        EXPECT_EQ(1u, used.list->GetCount());
        EXPECT_TRUE(used.list->CheckInvariant());
        // Drops this case's links and lists; their owners wait for TearDown.
        m_Users.clear();
    }
}

TEST_F(DependentsListTests, AttachingAnAttachedLinkMovesIt)
{
    m_Users.reserve(3);
    User& a = Make("a");
    User& b = Make("b");
    User& user = Make("user");
    a.list->AttachLink(*user.link);
    b.list->AttachLink(*user.link);
    EXPECT_EQ(0u, a.list->GetCount());
    EXPECT_EQ(1u, b.list->GetCount());
    EXPECT_EQ(b.list.get(), user.link->GetList());
    EXPECT_TRUE(b.list->CheckInvariant());
}

TEST_F(DependentsListTests, ClearAndDestructionDetachBothKinds)
{
    m_Users.reserve(4);
    User& used = Make("used");
    User& linked = Make("linked");
    User& mutual = Make("mutual");
    User& other = Make("other");
    used.list->AttachLink(*linked.link);
    DependentsList::AddMutual(*used.list, *mutual.list);
    // The list of mutual now holds used at 0 and other at 1, so clearing used moves other to 0 and
    // must repair the index stored in other's list.
    DependentsList::AddMutual(*other.list, *mutual.list);
    DependentsList::AddMutual(*used.list, *used.list); // refused: no self-dependence

    used.list->Clear();
    EXPECT_EQ(0u, used.list->GetCount());
    EXPECT_FALSE(linked.link->IsAttached());
    EXPECT_EQ(1u, mutual.list->GetCount());
    EXPECT_TRUE(mutual.list->CheckInvariant());
    EXPECT_TRUE(other.list->CheckInvariant());

    // A list or link that goes away takes its entries with it.
    used.list->AttachLink(*linked.link);
    DependentsList::AddMutual(*used.list, *mutual.list);
    linked.link.reset();
    // Linked to both used and other at this point, so one destructor must empty both lists.
    mutual.list.reset();
    EXPECT_EQ(0u, used.list->GetCount());
    EXPECT_EQ(0u, other.list->GetCount());
}

// Each action runs inside b's callback, when d and c have been called and a, at position 0, is
// still to come.
TEST_F(DependentsListTests, ReceiversThatDetachOrDestroyDuringTheWalk)
{
    struct Case
    {
        const char* name;
        // What the receiver labelled "b" does when it gets the message.
        std::function<void(DependentsListTests::User* users)> action;
        // Expected labels in call order. When a is detached, d moves into position 0 but bears
        // this walk's mark, so the sequence ends with b instead of repeating d.
        std::vector<std::string> received;
    };
    // Entries in list order: a, b, c, d (links and lists alternating); the walk goes d, c, b, a.
    const Case cases[] = {
        {"nothing", [](User*) {}, {"d", "c", "b", "a"}},
        {"detaches itself", [](User* u) { u[2].list->Clear(); }, {"d", "c", "b", "a"}},
        {"detaches an entry not yet reached", [](User* u) { u[1].link->Detach(); }, {"d", "c", "b"}},
        {"detaches one already reached", [](User* u) { u[4].list->Clear(); }, {"d", "c", "b", "a"}},
        {"clears the list", [](User* u) { u[0].list->Clear(); }, {"d", "c", "b"}},
        {"destroys the list's owner and the list", [](User* u) { Object::DestroyObject(u[0].owner); u[0].list.reset(); }, {"d", "c", "b"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Users.reserve(5);
        // The pointer to the first element serves as an array of five: used, a, b, c, d. The
        // reserve above keeps it valid.
        User* users = &Make("used");
        Make("a");
        Make("b");
        Make("c");
        Make("d");
        users[0].list->AttachLink(*users[1].link);
        DependentsList::AddMutual(*users[0].list, *users[2].list);
        users[0].list->AttachLink(*users[3].link);
        DependentsList::AddMutual(*users[0].list, *users[4].list);
        // The callback borrows c and users; both outlive the one send of this case.
        users[2].owner->onMessage = [&c, users] { c.action(users); };
        TestComponent::s_Calls.clear();

        users[0].list->SendMessageToAll(kTestComponentMessage, nullptr);
        EXPECT_EQ(c.received, MessagesReceived());
        // Null only in the case that resets the list from inside the callback.
        if (users[0].list)
        {
            EXPECT_TRUE(users[0].list->CheckInvariant());
        }
        m_Users.clear();
        TestComponent::s_Calls.clear();
    }
}

TEST_F(DependentsListTests, OwnersWhoseClassIgnoresTheMessageAreSkipped)
{
    m_Users.reserve(2);
    User& used = Make("used");
    User& user = Make("user");
    used.list->AttachLink(*user.link);
    // The local links are destroyed when the test body ends, before TearDown, and so detach while
    // the list still exists.
    DependentLink ownerless(nullptr);
    used.list->AttachLink(ownerless);
    TestNamedObject* named = CreateObjectFromCode<TestNamedObject>();
    m_Made.push_back(named->GetInstanceID());
    DependentLink namedLink(named);
    used.list->AttachLink(namedLink);

    // The walk meets namedLink, then ownerless, then user: the first two must be passed over
    // without ending it.
    used.list->SendMessageToAll(kTestComponentMessage, nullptr);
    EXPECT_EQ(std::vector<std::string>{"user"}, MessagesReceived());
}
