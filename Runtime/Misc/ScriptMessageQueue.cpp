/*
 * Copies messages for scripts into one shared queue and later hands them to their receivers in
 * queue order. QueueScriptMessage reserves room under the lock, copies with the lock released,
 * then locks again to append. DeliverQueuedMessages finds each object by path, converts the value
 * to a managed object, calls the receiver and at the end frees all the copies. The mutex guards
 * the message array and both counters. The queue owns its copies until the delivery that clears
 * them.
 */
#include "Runtime/Misc/ScriptMessageQueue.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/Scripting.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/Misc/ScriptMessageQueue"

namespace
{
    // Owns its texts and elements but has no destructor: copying the struct, as push_back does,
    // shares the pointers, and DeliverQueuedMessages frees them exactly once.
    struct QueuedMessage
    {
        ScriptMessageText object;
        ScriptMessageText method;
        ScriptMessageValue value;
        size_t bytes;   // counted in the queue's bytes
    };

    struct MessageQueue
    {
        Mutex mutex;
        dynamic_array<QueuedMessage> messages{kMemNewDelete};
        size_t bytes = 0;     // of the queued messages' copies, and of those being copied
        size_t dropped = 0;   // since the last delivery
    };

    // Once set, the pointer is never replaced or freed here, so a reference from GetQueue stays
    // valid.
    std::atomic<MessageQueue*> s_Queue{nullptr};

    // Made by whichever thread asks first; the loser of a race frees its own.
    MessageQueue& GetQueue()
    {
        MessageQueue* queue = s_Queue.load(std::memory_order_acquire);
        if (queue != nullptr)
            return *queue;
        MessageQueue* made = TRELM_NEW(MessageQueue, kMemNewDelete)();
        // On failure the exchange writes the winner's pointer into queue, which is why queue can
        // be returned after this thread's own object is deleted.
        if (s_Queue.compare_exchange_strong(queue, made, std::memory_order_acq_rel))
            return *made;
        TRELM_DELETE(made, kMemNewDelete);
        return *queue;
    }

    // Null stays null, while an empty text still gets a block of one byte for its terminator. The
    // result belongs to the caller and is released with FreeText.
    ScriptMessageText CopyText(const char* characters, size_t length)
    {
        if (characters == nullptr)
            return {0, nullptr};
        char* copy = static_cast<char*>(TRELM_MALLOC(kMemNewDelete, length + 1));
        std::memcpy(copy, characters, length);
        copy[length] = '\0';
        return {uint32_t(length), copy};
    }

    void FreeText(ScriptMessageText& text)
    {
        TRELM_FREE(kMemNewDelete, text.characters);
        text = {0, nullptr};
    }

    // An element array starts with its element count, so it can be freed without its owner.
    struct ElementsHeader
    {
        alignas(16) int64_t count;
    };

    // Returns the address just past the header, not the start of the block, so only FreeElements
    // may release it. The elements are uninitialized: the caller has to assign each one before the
    // array can be destroyed.
    ScriptMessageValue* AllocateElements(int32_t count)
    {
        void* block = TRELM_MALLOC(kMemNewDelete, sizeof(ElementsHeader) + size_t(count) * sizeof(ScriptMessageValue));
        static_cast<ElementsHeader*>(block)->count = count;
        return reinterpret_cast<ScriptMessageValue*>(static_cast<char*>(block) + sizeof(ElementsHeader));
    }

    void DestroyValue(ScriptMessageValue& value);

    void FreeElements(ScriptMessageValue* elements)
    {
        if (elements == nullptr)
            return;
        // Steps back from the first element to the header, the true start of the block, which
        // holds the count and is the address to free.
        ElementsHeader* header = reinterpret_cast<ElementsHeader*>(reinterpret_cast<char*>(elements) - sizeof(ElementsHeader));
        for (int64_t i = 0; i < header->count; ++i)
            DestroyValue(elements[i]);
        TRELM_FREE(kMemNewDelete, header);
    }

    // Frees nested arrays too, as it and FreeElements call each other. The pointers and counts are
    // reset, so the value no longer refers to freed memory.
    void DestroyValue(ScriptMessageValue& value)
    {
        FreeText(value.text);
        FreeElements(value.elements);
        value.elements = nullptr;
        value.count = 0;
    }

    ScriptMessageValue CopyValue(const ScriptMessageValue& source)
    {
        // Takes over the type and the numbers, then clears the borrowed pointers at once so that
        // the copy never shares memory with the caller's value. An array with a negative count or
        // null elements ends up with count 0 and no elements.
        ScriptMessageValue copy = source;
        copy.text = {0, nullptr};
        copy.count = 0;
        copy.elements = nullptr;
        if (source.type == ScriptMessageValue::kText)
            copy.text = CopyText(source.text.characters, source.text.length);
        else if (source.type == ScriptMessageValue::kArray && source.count > 0 && source.elements != nullptr)
        {
            copy.count = source.count;
            copy.elements = AllocateElements(source.count);
            for (int32_t i = 0; i < source.count; ++i)
                copy.elements[i] = CopyValue(source.elements[i]);
        }
        return copy;
    }

    // The bytes a copy of value holds beyond the value itself (at most limit + 1: counting
    // stops there).
    size_t ValueBytes(const ScriptMessageValue& value, size_t limit)
    {
        if (value.type == ScriptMessageValue::kText)
            return value.text.characters != nullptr ? value.text.length : 0;
        if (value.type != ScriptMessageValue::kArray || value.count <= 0 || value.elements == nullptr)
            return 0;
        size_t bytes = sizeof(ElementsHeader) + size_t(value.count) * sizeof(ScriptMessageValue);
        // Each nested call gets only what is left of the limit, so a huge array isn't walked to
        // its end once it is known to be too big.
        for (int32_t i = 0; i < value.count && bytes <= limit; ++i)
            bytes += ValueBytes(value.elements[i], limit - bytes);
        return bytes;
    }

    // A name as printed: whole, or its first bytes (not ending inside a UTF-8 sequence).
    int PrintedLength(const char* name, size_t length)
    {
        if (length <= kMaxPrintedScriptMessageName)
            return int(length);
        size_t cut = kMaxPrintedScriptMessageName;
        // name[cut] is the first byte left out. If it is a continuation byte, the cut moves back
        // to the lead byte, which is then left out as well: with C3 A9 across the limit, the cut
        // goes from A9 to C3 and the whole character is dropped.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0u) == 0x80u)
            --cut;
        return int(cut);
    }
    const char* CutMark(size_t length) { return length > kMaxPrintedScriptMessageName ? "..." : ""; }

    const CommonScriptingClasses* CommonClasses()
    {
        ScriptingManager* manager = GetMonoManagerPtr();
        return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
    }

    // size has to match the value type that klass stands for, since that many bytes are copied
    // into the unboxed object. Gives null when the class is missing or the object can't be made.
    ScriptingObjectPtr Box(ScriptingClassPtr klass, const void* value, size_t size)
    {
        if (klass == nullptr)
            return nullptr;
        ScriptingObjectPtr boxed = Scripting::InstantiateObject(klass);
        if (boxed != nullptr)
            std::memcpy(Scripting::Unbox(boxed), value, size);
        return boxed;
    }

    // The managed form of value at depth (1 for the message's own value).
    ScriptingObjectPtr ToManaged(const CommonScriptingClasses& common, const ScriptMessageValue& value, int depth)
    {
        // Ends the recursion: anything nested deeper than the limit becomes null inside its parent
        // array, and the rest of the message is still delivered.
        if (depth > kMaxScriptMessageDepth)
            return nullptr;
        switch (value.type)
        {
            case ScriptMessageValue::kInteger:
                return Box(common.int32, &value.integer, sizeof(value.integer));
            case ScriptMessageValue::kFloat:
                return Box(common.floatSingle, &value.floating, sizeof(value.floating));
            case ScriptMessageValue::kText:
                // Null text becomes an empty managed string, so the receiver gets a string object
                // and not null.
                return reinterpret_cast<ScriptingObjectPtr>(Scripting::NewStringWithLength(
                    value.text.characters != nullptr ? value.text.characters : "", value.text.length));
            case ScriptMessageValue::kArray:
            {
                if (common.systemObject == nullptr)
                    return nullptr;
                // Elements are held as objects, so one array can mix numbers, texts and further
                // arrays. Count 0 gives an empty array.
                ScriptingArrayPtr array = Scripting::NewArray(common.systemObject, sizeof(ScriptingObjectPtr), value.count);
                for (int32_t i = 0; array != nullptr && i < value.count; ++i)
                    Scripting::SetArrayElement(array, i, ToManaged(common, value.elements[i], depth + 1));
                return reinterpret_cast<ScriptingObjectPtr>(array);
            }
            default:
                return nullptr;
        }
    }

    const char* TextOrEmpty(const ScriptMessageText& text) { return text.characters != nullptr ? text.characters : ""; }
}

void QueueScriptMessage(const char* objectPath, const char* method, const ScriptMessageValue& value)
{
    const size_t objectLength = objectPath != nullptr ? std::strlen(objectPath) : 0;
    const size_t methodLength = method != nullptr ? std::strlen(method) : 0;
    const size_t bytes = objectLength + methodLength + ValueBytes(value, kMaxQueuedScriptMessageBytes);
    MessageQueue& queue = GetQueue();
    {
        // Room is taken before the copy is made, so a flood never holds more than the bound.
        Mutex::AutoLock lock(queue.mutex);
        // queue.bytes never exceeds the maximum, so the subtraction can't wrap, whereas adding
        // bytes to the total could overflow. With 10 bytes left, a message of 10 is taken and one
        // of 11 is dropped whole.
        if (queue.messages.size() >= kMaxQueuedScriptMessages || bytes > kMaxQueuedScriptMessageBytes - queue.bytes)
        {
            ++queue.dropped;
            return;
        }
        // From here on the room counts as taken although the message isn't in the array yet; it is
        // given back when the message is delivered.
        queue.bytes += bytes;
    }
    QueuedMessage message;
    message.object = CopyText(objectPath != nullptr ? objectPath : "", objectLength);
    message.method = CopyText(method != nullptr ? method : "", methodLength);
    message.value = CopyValue(value);
    message.bytes = bytes;
    Mutex::AutoLock lock(queue.mutex);
    queue.messages.push_back(message);
}

void DeliverQueuedMessages()
{
    MessageQueue& queue = GetQueue();
    // Held for the whole delivery, so other threads that queue a message wait until it ends. A
    // receiver that queues one locks the mutex again on this same thread, so the mutex has to
    // allow that.
    Mutex::AutoLock lock(queue.mutex);
    if (queue.dropped != 0)
    {
        TRELM_WARNING("SendMessage: %zu message(s) dropped since the last frame: at most %zu messages and %zu bytes wait for one frame",
                      queue.dropped, kMaxQueuedScriptMessages, kMaxQueuedScriptMessageBytes);
        queue.dropped = 0;
    }
    const CommonScriptingClasses* common = CommonClasses();
    // The count is read again at every step and messages are reached by index: a receiver may
    // queue more, which can move the array.
    for (size_t i = 0; i < queue.messages.size(); ++i)
    {
        Transform* transform = Transform::FindByAbsolutePath(TextOrEmpty(queue.messages[i].object));
        GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        const ScriptMessageText& object = queue.messages[i].object;
        if (gameObject == nullptr)
        {
            printf_console("SendMessage: object %.*s%s not found!\n", PrintedLength(TextOrEmpty(object), object.length), TextOrEmpty(object), CutMark(object.length));
            continue;
        }
        // Without a scripting manager the value is null, but the message is still sent.
        ScriptingObjectPtr value = common != nullptr ? ToManaged(*common, queue.messages[i].value, 1) : nullptr;
        // The receiver may queue more: the message is reached by index again.
        if (!Scripting::SendMessageToGameObject(*gameObject, TextOrEmpty(queue.messages[i].method), value))
        {
            const ScriptMessageText& sentObject = queue.messages[i].object;
            const ScriptMessageText& method = queue.messages[i].method;
            printf_console("SendMessage: object %.*s%s does not have receiver for function %.*s%s!\n", PrintedLength(TextOrEmpty(sentObject), sentObject.length),
                TextOrEmpty(sentObject), CutMark(sentObject.length), PrintedLength(TextOrEmpty(method), method.length), TextOrEmpty(method), CutMark(method.length));
        }
    }
    // Runs after the whole loop, so messages whose object or receiver was not found are freed as
    // well.
    for (QueuedMessage& message : queue.messages)
    {
        FreeText(message.object);
        FreeText(message.method);
        DestroyValue(message.value);
        // Subtracted message by message and not set to 0, because another thread may have reserved
        // room for a message it is still copying.
        queue.bytes -= message.bytes;
    }
    queue.messages.clear();
}

// Leaves out messages that have reserved room but are not yet appended.
size_t GetQueuedScriptMessageCount()
{
    MessageQueue& queue = GetQueue();
    Mutex::AutoLock lock(queue.mutex);
    return queue.messages.size();
}

extern "C" void SendMessageToScripts(const char* objectPath, const char* method, const char* message)
{
    ScriptMessageValue value = {};
    value.type = ScriptMessageValue::kText;
    value.integer = -1;
    value.floating = -1.0f;
    // The cast only fits the field's type: the text is read and copied before the call returns, so
    // the caller keeps its own string. A null message has length 0 and reaches the receiver as an
    // empty string.
    value.text = {message != nullptr ? uint32_t(std::strlen(message)) : 0u, const_cast<char*>(message)};
    QueueScriptMessage(objectPath, method, value);
}
