/*
 * Tests the numbering of messages and the handler tables built on it. The first test numbers
 * nothing itself, so it relies on the shared registry having been numbered before it runs. The
 * handler tests each build a local MessageHandler and keep the start-up order: Initialize,
 * registration, ResolveCallbacks, then queries by runtime type index. Their callbacks append to
 * one shared list, which a test clears before it dispatches.
 */
#include "Runtime/BaseClasses/MessageHandler.h"

#include "TestSupport/ObjectModel/BaseClassesTestTypes.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/NonObjectTypes.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

TEST(MessageIdentifierTests, MaskedMessagesTakeTheFirstIDsThenNameOrder)
{
    const dynamic_array<MessageIdentifier*>& registry = GetMessageIdentifierRegistry();
    // The position in this list is the expected ID.
    const char* const masked[] = {
        "OnAnimatorIK", "OnAnimatorMove", "OnCollisionEnter", "OnCollisionEnter2D", "OnCollisionExit", "OnCollisionExit2D",
        "OnCollisionStay", "OnCollisionStay2D", "OnDidVelocityChange", "OnTriggerStay", "OnWillRenderObject",
    };
    ASSERT_EQ(11, GetMaskedMessageCount());
    // A lower bound, so that adding messages does not break the test.
    ASSERT_GE(registry.size(), 62u);
    for (int id = 0; id < 11; ++id)
    {
        EXPECT_STREQ(masked[id], registry[id]->messageName);
        EXPECT_EQ(id, registry[id]->messageID);
    }
    // Starts at 12 because each name is compared with the one before it. ID 11 is the first
    // unmasked message and follows the masked "OnWillRenderObject", so name order does not hold
    // across that border. The strict comparison also rules out two unmasked entries with the same
    // name.
    for (size_t id = 12; id < registry.size(); ++id)
    {
        EXPECT_LT(strcmp(registry[id - 1]->messageName, registry[id]->messageName), 0);
        EXPECT_EQ(int32_t(id), registry[id]->messageID);
    }
    // Compares addresses: the ID must lead back to the very object that carries it, not just to
    // one of the same name.
    EXPECT_EQ(registry[EngineMessages::kOnTransformParentChangedMessage.messageID], &EngineMessages::kOnTransformParentChangedMessage);
    EXPECT_STREQ("TerrainChangedFlags", EngineMessages::kOnTerrainChangedMessage.scriptParameterName);
}

TEST(MessageIdentifierTests, ConflictingDefinitionsAreLoggedAndKept)
{
    // Against this definition, the second differs only in its parameter type and the third only in
    // its options, so each kind of conflict occurs.
    MessageIdentifier first("OnTestConflict", 1, &NonObjectTypes::Int);
    MessageIdentifier other("OnTestAlpha", 0);
    MessageIdentifier second("OnTestConflict", 1, &NonObjectTypes::Float);
    MessageIdentifier third("OnTestConflict", 0, &NonObjectTypes::Int);
    dynamic_array<MessageIdentifier*> list(kMemDefault);
    list.push_back(&first);
    list.push_back(&other);
    list.push_back(&second);
    list.push_back(&third);

    TestLogCapture log;
    EXPECT_EQ(0, MessageIdentifier::SortAndNumber(list));
    // One report for the parameter and one for the options, although three definitions share the
    // name.
    ASSERT_EQ(2u, log.Count());
    EXPECT_EQ("There are conflicting definitions of the message: OnTestConflict. The parameter of one message has to be the same across all definitions of that message.", log.Messages()[0]);
    EXPECT_EQ("There are conflicting options of the message: OnTestConflict", log.Messages()[1]);
    ASSERT_EQ(4u, list.size());
    EXPECT_EQ(&other, list[0]);
    // Conflicting definitions keep separate, consecutive IDs. Which of the three comes first is
    // left open: only the name and the number are checked.
    for (int i = 1; i < 4; ++i)
    {
        EXPECT_STREQ("OnTestConflict", list[i]->messageName);
        EXPECT_EQ(i, list[i]->messageID);
    }
}

namespace
{
    std::vector<std::string> s_Dispatched;
    void BaseHandler(Object*, int, void*) { s_Dispatched.push_back("base"); }
    void DerivedHandler(Object*, int, void*) { s_Dispatched.push_back("derived"); }
    // Turns the ID back into a name through the registry, so the recorded text also proves that
    // the right ID was passed on.
    void GeneralHandler(Object*, int id, void*) { s_Dispatched.push_back(std::string("general ") + GetMessageIdentifierRegistry()[id]->messageName); }
    // Accepts a single message, so a test can tell this callback's answer from the mere presence
    // of a general handler.
    bool CanHandleOnlyQuit(Object*, int, void*, const MessageIdentifier& message) { return strcmp(message.messageName, "OnApplicationQuit") == 0; }

    uint32_t IndexOf(const TypeRecord* type) { return type->runtimeTypeIndex; }
}

TEST(MessageHandlerTests, HandlersAreInheritedAndDispatchedToTheRightClass)
{
    using namespace EngineMessages;
    MessageHandler handler;
    handler.Initialize(Object::GetTypeStatic());
    handler.RegisterMessageCallback(TestObject::GetTypeStatic(), kOnBecameVisibleMessage, &BaseHandler, nullptr);
    handler.RegisterMessageCallback(TestObject::GetTypeStatic(), kOnLayersChangedMessage, &BaseHandler, nullptr);
    // Layers-changed is handled by both classes and became-visible only by the base, which covers
    // overriding and plain inheritance in one set-up.
    handler.RegisterMessageCallback(TestDerivedObject::GetTypeStatic(), kOnLayersChangedMessage, &DerivedHandler, nullptr);
    handler.ResolveCallbacks();

    const uint32_t base = IndexOf(TestObject::GetTypeStatic());
    const uint32_t derived = IndexOf(TestDerivedObject::GetTypeStatic());
    const uint32_t sibling = IndexOf(TestSiblingObject::GetTypeStatic());
    EXPECT_TRUE(handler.HasMessageCallback(base, kOnBecameVisibleMessage.messageID));
    EXPECT_TRUE(handler.HasMessageCallback(derived, kOnBecameVisibleMessage.messageID)); // inherited
    EXPECT_FALSE(handler.HasMessageCallback(sibling, kOnBecameVisibleMessage.messageID));
    EXPECT_FALSE(handler.HasMessageCallback(base, kOnBecameInvisibleMessage.messageID));
    // The count covers the whole registry, not just the two messages registered here.
    EXPECT_EQ(int(GetMessageIdentifierRegistry().size()), handler.GetMessageCount());

    s_Dispatched.clear();
    handler.HandleMessage(nullptr, derived, kOnBecameVisibleMessage.messageID, nullptr);
    handler.HandleMessage(nullptr, derived, kOnLayersChangedMessage.messageID, nullptr);
    handler.HandleMessage(nullptr, base, kOnLayersChangedMessage.messageID, nullptr);
    // The derived class has no became-visible handler of its own, so the base's runs; for
    // layers-changed its own wins. The last entry shows that the override did not reach up into
    // the base class.
    EXPECT_EQ((std::vector<std::string>{ "base", "derived", "base" }), s_Dispatched);
    EXPECT_TRUE(handler.WillHandleMessage(nullptr, derived, kOnLayersChangedMessage));
    EXPECT_FALSE(handler.WillHandleMessage(nullptr, sibling, kOnLayersChangedMessage));
    EXPECT_EQ(&kOnLayersChangedMessage, &handler.GetMessageByID(kOnLayersChangedMessage.messageID));

    handler.Cleanup();
    // Cleanup sets the counts to zero, so the range check answers before the emptied bit matrix is
    // read.
    EXPECT_FALSE(handler.HasMessageCallback(base, kOnBecameVisibleMessage.messageID));
}

TEST(MessageHandlerTests, GeneralHandlerTakesEveryScriptMessageAndNothingElse)
{
    using namespace EngineMessages;
    MessageHandler handler;
    handler.Initialize(Object::GetTypeStatic());
    handler.SetScriptMessageCallbacks(TestObject::GetTypeStatic(), &GeneralHandler, &CanHandleOnlyQuit);
    handler.ResolveCallbacks();

    const uint32_t base = IndexOf(TestObject::GetTypeStatic());
    const uint32_t derived = IndexOf(TestDerivedObject::GetTypeStatic());
    // Walks the whole registry, so it checks both that script messages are supported and that the
    // others are not, for the class itself and for one that only inherits.
    for (const MessageIdentifier* message : GetMessageIdentifierRegistry())
    {
        const bool toScripts = (message->options & MessageIdentifier::kSendToScripts) != 0;
        EXPECT_EQ(toScripts, handler.HasMessageCallback(base, message->messageID)) << message->messageName;
        EXPECT_EQ(toScripts, handler.HasMessageCallback(derived, message->messageID)) << message->messageName;
    }
    s_Dispatched.clear();
    handler.HandleMessage(nullptr, derived, kOnApplicationQuitMessage.messageID, nullptr);
    // The derived class registered nothing, so this call arrives through the inherited general
    // handler.
    EXPECT_EQ((std::vector<std::string>{ "general OnApplicationQuit" }), s_Dispatched);
    // The can-handle callback decides for script messages; it is not inherited.
    EXPECT_TRUE(handler.WillHandleMessage(nullptr, base, kOnApplicationQuitMessage));
    // CanHandleOnlyQuit refuses this name, so the answer is false even where the general handler
    // would take the message.
    EXPECT_FALSE(handler.WillHandleMessage(nullptr, base, kOnApplicationPauseMessage));
    EXPECT_FALSE(handler.WillHandleMessage(nullptr, base, kOnLayersChangedMessage));
    // The loop above found the derived class's bit equal to the script option, yet the answer is
    // false here because it has no can-handle callback of its own.
    EXPECT_FALSE(handler.WillHandleMessage(nullptr, derived, kOnApplicationQuitMessage));
}

TEST(MessageHandlerTests, MismatchedParameterTypeIsLoggedAndUnsupported)
{
    using namespace EngineMessages;
    MessageHandler handler;
    handler.Initialize(Object::GetTypeStatic());
    // Registered as int while the message carries a float. The pause message below is registered
    // with its matching type and serves as the control.
    handler.RegisterMessageCallback(TestSiblingObject::GetTypeStatic(), kOnJointBreakMessage, &BaseHandler, &NonObjectTypes::Int);
    handler.RegisterMessageCallback(TestSiblingObject::GetTypeStatic(), kOnApplicationPauseMessage, &BaseHandler, &NonObjectTypes::Bool);
    // Capture starts after the registrations, since the parameter types are compared only in
    // ResolveCallbacks.
    TestLogCapture log;
    handler.ResolveCallbacks();

    const uint32_t sibling = IndexOf(TestSiblingObject::GetTypeStatic());
    // A derived class would inherit the handler with its recorded type and log a line of its own,
    // so a count of one needs TestSiblingObject to have no derived types.
    ASSERT_EQ(1u, log.Count());
    // The index is put in at run time because it depends on how the types were numbered.
    EXPECT_EQ("The message: OnJointBreak in the class with type index: " + std::to_string(sibling) +
        " uses a parameter type that is different from the message's parameter type: int != float.", log.Messages()[0]);
    EXPECT_FALSE(handler.HasMessageCallback(sibling, kOnJointBreakMessage.messageID));
    EXPECT_TRUE(handler.HasMessageCallback(sibling, kOnApplicationPauseMessage.messageID));
}
