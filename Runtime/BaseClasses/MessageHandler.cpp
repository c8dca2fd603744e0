/*
 * Builds one handler table per class and answers message queries from it. Registration writes into
 * the forwarder at the class's runtime type index, in arrays indexed by message ID;
 * ResolveCallbacks then fills the gaps from the base classes and condenses the result into one bit
 * per class and message. Both numberings must be final before the first registration, since they
 * are the array indices. A handler registered after ResolveCallbacks is seen by HandleMessage, but
 * not by the bits or by derived classes.
 */
#include "Runtime/BaseClasses/MessageHandler.h"

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/BaseClasses/TypeRecord.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#define TRELM_LOG_SOURCE "Runtime/BaseClasses/MessageHandler"

namespace
{
    RuntimeStatic<MessageHandler> s_MessageHandler(kMemPermanent, "BaseClasses", "MessageHandler");
}

MessageHandler& GetMessageHandler()
{
    return *s_MessageHandler;
}

MessageHandler::MessageHandler()
    : m_Root(nullptr), m_Forwarders(kMemDynamicArray), m_SupportedMessages(kMemDynamicArray), m_ClassCount(0), m_MessageCount(0)
{
}

MessageHandler::~MessageHandler()
{
    Cleanup();
}

void MessageHandler::Initialize(const TypeRecord* root)
{
    m_Root = root;
    MessageIdentifier::SortAndNumberAll();
}

// Only lengthens, filling with null, which means no handler. Both arrays end up covering the same
// IDs, and ResolveCallbacks relies on that when it reads parameterTypes with an index bounded by
// handlers.
void MessageHandler::GrowTo(MessageForwarder& forwarder, size_t size)
{
    if (forwarder.handlers.size() < size)
        forwarder.handlers.resize_initialized(size, nullptr);
    if (forwarder.parameterTypes.size() < size)
        forwarder.parameterTypes.resize_initialized(size, nullptr);
}

MessageHandler::MessageForwarder& MessageHandler::ForwarderFor(const TypeRecord* classType)
{
    size_t needed = size_t(classType->runtimeTypeIndex) + 1;
    // Makes room for the whole tree at the first registration: with a root at index 0 and a
    // descendant count of 100, registering class 7 creates 100 forwarders, not 8. Classes that
    // register nothing thus still have a forwarder to inherit into. The returned reference holds
    // only until a later call grows the array.
    if (m_Root != nullptr && m_Root->descendantCount > 0)
        needed = std::max(needed, size_t(m_Root->runtimeTypeIndex + m_Root->descendantCount));
    while (m_Forwarders.size() < needed)
        m_Forwarders.emplace_back(kMemDynamicArray);
    return m_Forwarders[classType->runtimeTypeIndex];
}

void MessageHandler::RegisterMessageCallback(const TypeRecord* classType, const MessageIdentifier& message, MessageCallback handler, const TypeRecord* parameterType)
{
    // An unnumbered type or message has no index to store under, so after the assert the
    // registration is dropped.
    if (!classType->IsNumbered() || message.messageID < 0)
    {
        TRELM_ASSERT_MSG(false, "Message handlers are registered after the types and messages are numbered");
        return;
    }
    MessageForwarder& forwarder = ForwarderFor(classType);
    GrowTo(forwarder, size_t(message.messageID) + 1);
    // Registering the same class and message again replaces the earlier handler and its parameter
    // type.
    forwarder.handlers[message.messageID] = handler;
    forwarder.parameterTypes[message.messageID] = parameterType;
}

void MessageHandler::SetScriptMessageCallbacks(const TypeRecord* classType, MessageCallback generalHandler, CanHandleMessageCallback canHandle)
{
    if (!classType->IsNumbered())
    {
        TRELM_ASSERT_MSG(false, "Message handlers are registered after the types are numbered");
        return;
    }
    MessageForwarder& forwarder = ForwarderFor(classType);
    forwarder.generalHandler = generalHandler;
    forwarder.canHandle = canHandle;
}

void MessageHandler::ResolveCallbacks()
{
    const TypeManager& types = GetTypeManager();
    // Nearer bases first: a class's own handlers win over its bases', nearer over farther.
    for (size_t i = 0; i < m_Forwarders.size(); ++i)
    {
        const TypeRecord* type = types.GetTypeByRuntimeIndex(uint32_t(i));
        if (type == nullptr)
            continue;
        MessageForwarder& forwarder = m_Forwarders[i];
        // Only empty entries are filled, so the first handler met on the way up stays. It makes no
        // difference whether a base was itself resolved earlier: whatever it inherited came from
        // farther up the same chain.
        for (const TypeRecord* base = type->base; base != nullptr; base = base->base)
        {
            // A base beyond the array never had a forwarder, so it has nothing to pass on.
            if (base->runtimeTypeIndex >= m_Forwarders.size())
                continue;
            const MessageForwarder& inherited = m_Forwarders[base->runtimeTypeIndex];
            GrowTo(forwarder, inherited.handlers.size());
            for (size_t id = 0; id < inherited.handlers.size(); ++id)
            {
                if (forwarder.handlers[id] == nullptr)
                {
                    forwarder.handlers[id] = inherited.handlers[id];
                    // The parameter type travels with its handler, so the check below judges an
                    // inherited handler by the type it was registered with.
                    forwarder.parameterTypes[id] = inherited.parameterTypes[id];
                }
            }
            // canHandle is not copied: a class that only inherits its general handler gets false
            // from WillHandleMessage for script messages, though its bits are set.
            if (forwarder.generalHandler == nullptr)
                forwarder.generalHandler = inherited.generalHandler;
        }
    }

    const dynamic_array<MessageIdentifier*>& messages = GetMessageIdentifierRegistry();
    m_ClassCount = int(m_Forwarders.size());
    m_MessageCount = int(messages.size());
    // Rounded up to whole words: 3 classes and 15 messages make 45 bits, so 2 words. Clearing
    // first makes the resize zero every word, so a second run keeps no old bits.
    const size_t bits = size_t(m_ClassCount) * size_t(m_MessageCount);
    m_SupportedMessages.clear();
    m_SupportedMessages.resize_initialized((bits + 31) / 32, 0u);

    for (int i = 0; i < m_ClassCount; ++i)
    {
        const MessageForwarder& forwarder = m_Forwarders[i];
        for (int m = 0; m < m_MessageCount; ++m)
        {
            const MessageIdentifier& message = *messages[m];
            const int id = message.messageID;
            // The array reaches only to the highest ID registered along the base chain, so a
            // larger ID means no handler.
            const bool hasHandler = size_t(id) < forwarder.handlers.size() && forwarder.handlers[id] != nullptr;
            bool supported = hasHandler || (forwarder.generalHandler != nullptr && (message.options & MessageIdentifier::kSendToScripts) != 0);
            const TypeRecord* recorded = size_t(id) < forwarder.parameterTypes.size() ? forwarder.parameterTypes[id] : nullptr;
            // A handler registered with a null parameter type is not checked. On a mismatch only
            // the bit is withheld; the handler stays in the forwarder.
            if (supported && recorded != nullptr && recorded != message.parameterType)
            {
                TRELM_ERROR(
                    "The message: %s in the class with type index: %d uses a parameter type that is different from the message's parameter type: %s != %s.",
                    message.messageName, i, recorded->className, message.parameterType != nullptr ? message.parameterType->className : "null");
                supported = false;
            }
            // All classes of one message lie together: with 10 classes, class 7 and message 4 give
            // bit 47, which is bit 15 of word 1.
            const size_t bit = size_t(i) + size_t(m_ClassCount) * size_t(id);
            if (supported)
                m_SupportedMessages[bit >> 5] |= 1u << (bit & 31);
        }
    }
}

bool MessageHandler::HasMessageCallback(uint32_t classIndex, int messageID) const
{
    const size_t bit = size_t(classIndex) + size_t(m_ClassCount) * size_t(messageID);
    // The range must be checked on each index, not on the bit: with 10 classes, class 10 of
    // message 2 would land on bit 30, which belongs to class 0 of message 3. Before
    // ResolveCallbacks both counts are zero, so the answer is false.
    if (classIndex >= uint32_t(m_ClassCount) || messageID < 0 || messageID >= m_MessageCount)
        return false;
    return (m_SupportedMessages[bit >> 5] >> (bit & 31)) & 1u;
}

// Reads the forwarder, not the bit matrix, and does not test kSendToScripts before falling back to
// the general handler; HasMessageCallback is where that option counts.
void MessageHandler::HandleMessage(Object* receiver, uint32_t classIndex, int messageID, void* data) const
{
    MessageCallback handler = nullptr;
    if (classIndex < m_Forwarders.size())
    {
        const MessageForwarder& forwarder = m_Forwarders[classIndex];
        handler = size_t(messageID) < forwarder.handlers.size() ? forwarder.handlers[messageID] : nullptr;
        if (handler == nullptr)
            handler = forwarder.generalHandler;
    }
    TRELM_ASSERT_MSG(handler != nullptr, "HandleMessage on a class that does not handle the message");
    if (handler != nullptr)
        handler(receiver, messageID, data);
}

// Unlike HasMessageCallback this can depend on the receiver: a native handler settles it at once,
// otherwise the class's own canHandle callback is asked, and only for script messages.
bool MessageHandler::WillHandleMessage(Object* receiver, uint32_t classIndex, const MessageIdentifier& message) const
{
    if (classIndex >= m_Forwarders.size())
        return false;
    const MessageForwarder& forwarder = m_Forwarders[classIndex];
    const int id = message.messageID;
    if (size_t(id) < forwarder.handlers.size() && forwarder.handlers[id] != nullptr)
        return true;
    if (forwarder.generalHandler == nullptr || (message.options & MessageIdentifier::kSendToScripts) == 0 || forwarder.canHandle == nullptr)
        return false;
    return forwarder.canHandle(receiver, id, nullptr, message);
}

// The ID indexes the registry directly, so it must be one that the numbering gave out.
const MessageIdentifier& MessageHandler::GetMessageByID(int messageID) const
{
    return *GetMessageIdentifierRegistry()[messageID];
}

void MessageHandler::Cleanup()
{
    m_Root = nullptr;
    m_Forwarders.clear_dealloc();
    m_SupportedMessages.clear_dealloc();
    m_ClassCount = 0;
    m_MessageCount = 0;
}
