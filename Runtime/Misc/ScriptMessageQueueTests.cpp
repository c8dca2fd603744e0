// Messages queued for scripts: delivery by path once a frame, the console lines for what cannot
// be delivered, the values as scripts see them, messages queued while a delivery runs, and a
// plug-in library's own thread queueing through the exported entry.
#include "Runtime/Misc/ScriptMessageQueue.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/GameCode/MonoBehaviourTestTypes.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Plugins/Plugins.h"
#include "Runtime/Misc/ScriptMessageQueueTestTypes.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/ConsoleCapture.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{
using ScriptMessageTest::Receiver;

// Starts each test with no logged values and no hook, because Receiver keeps both in statics.
struct ScriptMessageQueueTests : BehaviourScriptTest::Fixture
{
    void SetUp() override
    {
        BehaviourScriptTest::Fixture::SetUp();
        Receiver::s_Received.clear();
        Receiver::s_OnValue = nullptr;
    }

    void TearDown() override
    {
        // Runs before the base TearDown, and before the hook is dropped, so a hook still set may
        // run in this delivery.
        DeliverQueuedMessages(); // nothing a failed test left behind reaches the next one
        Receiver::s_OnValue = nullptr;
        BehaviourScriptTest::Fixture::TearDown();
    }

    // An active game object of that name with a Receiver, under parent when given.
    GameObject& MakeReceiver(const char* name, GameObject* parent = nullptr)
    {
        GameObject* gameObject = CreateObjectFromCode<GameObject>();
        gameObject->SetName(name);
        // The ID is recorded instead of the pointer, since a test may destroy the object itself.
        gameObjects.push_back(gameObject->GetInstanceID());
        // The Transform has to exist before SetParent below, which uses it on both the child and
        // the parent.
        GameObjectUtility::AddComponent(*gameObject, Transform::GetTypeStatic());
        MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(GameObjectUtility::AddComponent(*gameObject, MonoBehaviour::GetTypeStatic()));
        {
            TestLogCapture log;
            behaviour.m_Ref.SetScriptClass(behaviour, Receiver::StaticClass(), nullptr);
        }
        if (parent != nullptr)
            gameObject->GetTransformPtr()->SetParent(parent->GetTransformPtr());
        // Activated last, with the script class and the parent already set.
        gameObject->Activate();
        return *gameObject;
    }

    // Empties the log as it returns it, so each check sees just what arrived since the previous
    // Take.
    static std::vector<std::string> Take()
    {
        std::vector<std::string> received = Receiver::s_Received;
        Receiver::s_Received.clear();
        return received;
    }

    static std::vector<std::string> Texts(const ConsoleCapture& console)
    {
        std::vector<std::string> texts;
        for (const CapturedLine& line : console.Lines())
            texts.push_back(line.text);
        return texts;
    }
};

ScriptMessageValue Integer(int32_t value)
{
    // Zeroed first, so the fields that this type does not use are 0 or null; the other makers do
    // the same.
    ScriptMessageValue v = {};
    v.type = ScriptMessageValue::kInteger;
    v.integer = value;
    return v;
}

ScriptMessageValue Float(float value)
{
    ScriptMessageValue v = {};
    v.type = ScriptMessageValue::kFloat;
    v.floating = value;
    return v;
}

// Borrows the characters, which must stay alive until the value is queued; the const_cast is there
// because the struct's pointer is not const. The length is in bytes, so "h\xC3\xA9llo" has 6 for
// its five letters. text must not be null.
ScriptMessageValue Text(const char* text)
{
    ScriptMessageValue v = {};
    v.type = ScriptMessageValue::kText;
    v.text = {uint32_t(std::char_traits<char>::length(text)), const_cast<char*>(text)};
    return v;
}

// Points into the vector instead of copying it: the vector must neither grow nor go away before
// the value is queued. An empty vector gives count 0.
ScriptMessageValue Array(std::vector<ScriptMessageValue>& elements)
{
    ScriptMessageValue v = {};
    v.type = ScriptMessageValue::kArray;
    v.count = int32_t(elements.size());
    v.elements = elements.data();
    return v;
}
} // namespace

TEST_F(ScriptMessageQueueTests, MessagesArriveInOrderByPathAndWhatCannotBeDeliveredIsPrinted)
{
    GameObject& root = MakeReceiver("Root");
    MakeReceiver("Child", &root);
    SendMessageToScripts("Missing", "OnValue", "a");
    SendMessageToScripts("Root", "OnValue", "b");
    SendMessageToScripts("/Root/Child", "OnValue", "c");
    // Root exists but its script has no such method, which gives a different console line from a
    // missing object.
    SendMessageToScripts("Root", "OnNothing", "d");
    SendMessageToScripts("/Child", "OnValue", "e"); // not a root
    // Without a leading slash the name finds Child below Root, unlike "/Child" above. The null
    // message arrives as an empty string, not as a null value.
    SendMessageToScripts("Child", "OnValue", nullptr);
    EXPECT_EQ(6u, GetQueuedScriptMessageCount());

    ConsoleCapture console;
    DeliverQueuedMessages();
    EXPECT_EQ((std::vector<std::string>{"Root: string \"b\"", "Child: string \"c\"", "Child: string \"\""}), Take());
    EXPECT_EQ((std::vector<std::string>{"SendMessage: object Missing not found!\n",
                  "SendMessage: object Root does not have receiver for function OnNothing!\n",
                  "SendMessage: object /Child not found!\n"}),
        Texts(console));
    EXPECT_EQ(0u, GetQueuedScriptMessageCount());

    console.Clear();
    DeliverQueuedMessages();
    EXPECT_TRUE(Take().empty()) << "each message is delivered once";
    EXPECT_TRUE(console.Lines().empty());
}

TEST_F(ScriptMessageQueueTests, ValuesReachScriptsAsBoxedNumbersStringsAndObjectArrays)
{
    MakeReceiver("Root");
    std::vector<ScriptMessageValue> inner = {Float(2.0f)};
    // The last element has type 0, which scripts see as null.
    std::vector<ScriptMessageValue> mixed = {Integer(1), Text("x"), Array(inner), ScriptMessageValue{}};
    // Ten arrays deep the innermost value is past the limit; nine deep it is not.
    std::vector<std::vector<ScriptMessageValue>> tooDeep(10), deepest(9);
    // Index 9 holds the number and each lower index one array around the next, so
    // Array(tooDeep[0]) puts 7 inside ten arrays and Array(deepest[0]) puts it inside nine. The
    // loops run from the inside out because Array stores the inner vector's data pointer: that
    // vector has to be filled first.
    tooDeep[9] = {Integer(7)};
    deepest[8] = {Integer(7)};
    for (int i = 8; i >= 0; --i)
        tooDeep[size_t(i)] = {Array(tooDeep[size_t(i) + 1])};
    for (int i = 7; i >= 0; --i)
        deepest[size_t(i)] = {Array(deepest[size_t(i) + 1])};
    std::vector<ScriptMessageValue> empty;

    struct Case
    {
        ScriptMessageValue value;
        std::string expected;
    };
    const Case cases[] = {
        {Integer(-5), "int -5"},
        {Float(1.5f), "float 1.5"},
        {Text("h\xC3\xA9llo"), "string \"h\xC3\xA9llo\""},
        {Array(mixed), "[int 1, string \"x\", [float 2], null]"},
        {Array(empty), "[]"},
        {Array(tooDeep[0]), "[[[[[[[[[[null]]]]]]]]]]"},
        {Array(deepest[0]), "[[[[[[[[[int 7]]]]]]]]]"},
    };
    // All seven cases wait in the queue together, so the results also show that they come out in
    // the order queued.
    for (const Case& c : cases)
        QueueScriptMessage("Root", "OnValue", c.value);
    // The queue holds copies: what the caller passed may be gone before delivery.
    mixed.clear();
    inner.clear();
    DeliverQueuedMessages();
    const std::vector<std::string> received = Take();
    // Stops the test on a mismatch, because the loop below uses the same index for both lists.
    ASSERT_EQ(std::size(cases), received.size());
    for (size_t i = 0; i < received.size(); ++i)
        EXPECT_EQ("Root: " + cases[i].expected, received[i]);
}

TEST_F(ScriptMessageQueueTests, AMessageQueuedDuringDeliveryOnTheMainThreadArrivesInTheSamePass)
{
    MakeReceiver("Root");
    // OnValue clears the hook before running it, so "second" does not queue a third message.
    // Queueing here takes the queue's mutex again on the thread that already holds it, which works
    // because the mutex is recursive.
    Receiver::s_OnValue = [] { SendMessageToScripts("Root", "OnValue", "second"); };
    SendMessageToScripts("Root", "OnValue", "first");
    DeliverQueuedMessages();
    EXPECT_EQ((std::vector<std::string>{"Root: string \"first\"", "Root: string \"second\""}), Take());
    EXPECT_EQ(0u, GetQueuedScriptMessageCount());
}

TEST_F(ScriptMessageQueueTests, AMessageFromAnotherThreadWaitsForTheDeliveryAndArrivesNextFrame)
{
    MakeReceiver("Root");
    std::atomic<bool> started{false};
    std::atomic<bool> returned{false};
    // Starts as true so that the test fails if the hook never runs.
    bool returnedDuringDelivery = true;
    std::thread producer;
    // Capturing the locals by reference is sound because the hook runs inside
    // DeliverQueuedMessages below, and the producer is joined before the test ends.
    Receiver::s_OnValue = [&] {
        producer = std::thread([&] {
            started = true;
            SendMessageToScripts("Root", "OnValue", "from the thread");
            returned = true;
        });
        // Waits until the producer is running, so that the sleep is not spent on starting the
        // thread.
        while (!started)
            std::this_thread::yield();
        // However long the producer runs, it cannot queue while the delivery holds the queue.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Read while the hook is still running, thus while the delivery still holds the mutex.
        returnedDuringDelivery = returned;
    };
    SendMessageToScripts("Root", "OnValue", "first");
    DeliverQueuedMessages();
    // Joined after the delivery, not in the hook: there the delivery would wait for a thread that
    // is itself waiting for the delivery's mutex, and neither would go on.
    producer.join();
    EXPECT_FALSE(returnedDuringDelivery);
    EXPECT_EQ((std::vector<std::string>{"Root: string \"first\""}), Take());
    // The producer got the mutex once the first pass had ended, so its message is left for the
    // second one.
    EXPECT_EQ(1u, GetQueuedScriptMessageCount());
    DeliverQueuedMessages();
    EXPECT_EQ((std::vector<std::string>{"Root: string \"from the thread\""}), Take());
}

TEST_F(ScriptMessageQueueTests, AReceiverThatDestroysItsObjectEndsDeliveryToIt)
{
    GameObject& doomed = MakeReceiver("Doomed");
    const int32_t doomedID = doomed.GetInstanceID();
    MakeReceiver("Other");
    // Runs inside the doomed object's own OnValue. It captures the ID because the reference
    // dangles once the object is destroyed.
    Receiver::s_OnValue = [doomedID] { GameObjectUtility::DestroyObjectFully(Object::IDToPointer(doomedID)); };
    SendMessageToScripts("Doomed", "OnValue", "1");
    SendMessageToScripts("Doomed", "OnValue", "2");
    SendMessageToScripts("Other", "OnValue", "3");
    ConsoleCapture console;
    DeliverQueuedMessages();
    // The path is looked up for each message: "2" no longer finds Doomed and is reported, while
    // "3" still reaches Other.
    EXPECT_EQ(nullptr, Object::IDToPointer(doomedID));
    EXPECT_EQ((std::vector<std::string>{"Doomed: string \"1\"", "Other: string \"3\""}), Take());
    EXPECT_EQ((std::vector<std::string>{"SendMessage: object Doomed not found!\n"}), Texts(console));
}

// A native plug-in library's own thread calls the entry the host exports: the message waits for
// the next delivery.
TEST_F(ScriptMessageQueueTests, APlugInLibrarysThreadQueuesThroughTheExportedEntry)
{
    MakeReceiver("Spawner");
    void* library = LoadPluginLibrary(TRELM_TEST_PLUGIN_LIBRARY, true);
    // Asserted, as are the next two steps, because each one needs the result before it: the symbol
    // is looked up in the library, then called.
    ASSERT_NE(nullptr, library);
    typedef int (*SendFromThread)(const char*, const char*, const char*);
    SendFromThread send = reinterpret_cast<SendFromThread>(FindPluginSymbol(library, "TrelmTestPluginSendFromThread"));
    ASSERT_NE(nullptr, send);
    ASSERT_EQ(1, send("Spawner", "OnValue", "from the plug-in")) << "the test program exports SendMessageToScripts";
    EXPECT_TRUE(Take().empty()) << "nothing is delivered on the plug-in's thread";
    // This call, on the test's thread, is what runs the script.
    DeliverQueuedMessages();
    EXPECT_EQ((std::vector<std::string>{"Spawner: string \"from the plug-in\""}), Take());
}
