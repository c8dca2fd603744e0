#pragma once
// Messages from native plug-ins to game scripts. Any thread queues {object path, method,
// value}; once a frame ("PostLateUpdate/ProcessWebSendMessages") the main thread finds each
// object by its path (Transform::FindByAbsolutePath) and sends the method to the object's
// scripts with the value as a managed argument. The queue is made on first use and lives
// until the process ends; its recursive mutex is held for a whole delivery, so a script may
// queue more from the main thread (delivered in the same pass) while other threads wait.
// The queue is bounded: a thread sending faster than frames are delivered loses the messages
// that do not fit, and the next delivery reports how many (one warning a frame). Names printed
// to the console are cut.

#include <cstddef>
#include <cstdint>

// Owned text: characters is a NUL-terminated copy, or null for a null text (length 0).
struct ScriptMessageText
{
    uint32_t length;
    char* characters;
};

// A message argument. Types 0 and 1 carry no value (null in scripts); 2 integer, 3 float,
// 4 text, 5 an array of count values. Only the fields of its type are read.
struct ScriptMessageValue
{
    enum Type : int32_t
    {
        kNone = 0,
        kNull = 1,
        kInteger = 2,
        kFloat = 3,
        kText = 4,
        kArray = 5
    };

    int32_t type;
    int32_t integer;
    float floating;
    ScriptMessageText text;
    int32_t count;
    ScriptMessageValue* elements;
};

// Arrays nested deeper than this become null in scripts.
constexpr int kMaxScriptMessageDepth = 10;
// What may wait for one delivery: messages, and bytes of their copies (names, texts, elements).
constexpr size_t kMaxQueuedScriptMessages = 65536;
constexpr size_t kMaxQueuedScriptMessageBytes = size_t(16) << 20;
// Object paths and method names longer than this are printed cut, followed by "...".
constexpr size_t kMaxPrintedScriptMessageName = 256;

// Queues a deep copy of value (texts and element arrays under "NewDelete"), unless the queue
// is full (counted for the next delivery's warning). Any thread. Null names are queued as empty
// ones (no object has them).
void QueueScriptMessage(const char* objectPath, const char* method, const ScriptMessageValue& value);
// Delivers every queued message in order, those queued meanwhile by the delivering thread too,
// then empties the queue. A missing object or a method no script receives is printed to the
// console; messages dropped since the last delivery are reported first, as one warning. Main
// thread.
void DeliverQueuedMessages();
// Messages waiting for the next delivery. Any thread.
size_t GetQueuedScriptMessageCount();

// The C entry plug-ins call (exported from the player): queues the message text as a value of
// type 4 (its integer part -1, its float part -1.0). Any thread.
extern "C" __attribute__((visibility("default"))) void SendMessageToScripts(const char* objectPath, const char* method, const char* message);
