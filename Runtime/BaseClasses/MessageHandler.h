#pragma once
// MessageHandler: per class (runtime type index) the native handler of each message, inherited
// along the base chain, and the supported-message bit matrix: deciding whether a class handles
// a message is one bit test, dispatch an array index and an indirect call. Messages with
// option 1 also reach a class's general (script) handler.
//
// Start-up order: Initialize (numbers the messages), the classes' init callbacks register
// handlers, ResolveCallbacks. Main thread; after ResolveCallbacks the tables are only read.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class MessageIdentifier;
class Object;
struct TypeRecord;

class MessageHandler
{
public:
    // (receiver, message ID, message data)
    typedef void (*MessageCallback)(Object* receiver, int messageID, void* data);
    // Whether a script receiver would handle a script message: (receiver, message ID, empty data, identifier).
    typedef bool (*CanHandleMessageCallback)(Object* receiver, int messageID, void* data, const MessageIdentifier& identifier);

    MessageHandler();
    ~MessageHandler();
    MessageHandler(const MessageHandler&) = delete;
    MessageHandler& operator=(const MessageHandler&) = delete;

    // Stores the root type (Object's record) and sorts and numbers every message.
    void Initialize(const TypeRecord* root);
    void RegisterMessageCallback(const TypeRecord* classType, const MessageIdentifier& message, MessageCallback handler, const TypeRecord* parameterType);
    void SetScriptMessageCallbacks(const TypeRecord* classType, MessageCallback generalHandler, CanHandleMessageCallback canHandle);
    // Inherits handlers down the class tree and builds the bit matrix.
    void ResolveCallbacks();

    bool HasMessageCallback(uint32_t classIndex, int messageID) const;
    // The class's handler for the message, else its general handler. A class that handles
    // neither is a programmer error: asserted, nothing called (check HasMessageCallback first).
    void HandleMessage(Object* receiver, uint32_t classIndex, int messageID, void* data) const;
    bool WillHandleMessage(Object* receiver, uint32_t classIndex, const MessageIdentifier& message) const;
    const MessageIdentifier& GetMessageByID(int messageID) const;

    int GetClassCount() const { return m_ClassCount; }
    int GetMessageCount() const { return m_MessageCount; }

    // Clears the root, the bit matrix and every forwarder.
    void Cleanup();

private:
    struct MessageForwarder
    {
        explicit MessageForwarder(MemLabelId label) : handlers(label), parameterTypes(label) {}
        dynamic_array<MessageCallback> handlers;
        dynamic_array<const TypeRecord*> parameterTypes;
        MessageCallback generalHandler = nullptr;
        CanHandleMessageCallback canHandle = nullptr;
    };

    MessageForwarder& ForwarderFor(const TypeRecord* classType);
    static void GrowTo(MessageForwarder& forwarder, size_t size);

    const TypeRecord* m_Root;
    dynamic_array<MessageForwarder> m_Forwarders;
    dynamic_array<uint32_t> m_SupportedMessages; // bit classIndex + classCount * messageID
    int m_ClassCount;
    int m_MessageCount;
};

// The process-wide handler.
MessageHandler& GetMessageHandler();
