/*
 * Calls static methods of one script class by name and argument count, either straight away or
 * through the GameCenterSocial queue. The typed overloads only pack their arguments and end in a
 * single base overload that finds the class and method and invokes it. A queued answer is a heap
 * record whose address travels through the queue as an integer; DeliverAnswer takes it back,
 * rebuilds the arguments and uses that same base overload. Native steps from other threads travel
 * the same way, and whoever unpacks a queued address owns and frees it.
 */
#include "PlatformDependent/iPhonePlayer/GameCenterDelivery.h"

#include "PlatformDependent/iPhonePlayer/GameCenterSocial.h"
#include "Modules/GameCenter/GameCenterScriptingClasses.h"
#include "Runtime/Scripting/ScriptingClassTable.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Threads/CurrentThread.h"

#include <mutex>
#include <set>

namespace GameCenter
{
namespace
{
constexpr char kAssembly[] = "TrelmEngine.GameCenterModule.dll";
constexpr char kNamespace[] = "TrelmEngine.SocialPlatforms.GameCenter";

void RunStep(ScriptingObjectPtr, intptr_t data)
{
    // Takes back ownership of the function that RunGameCenterStep allocated, so it is freed even
    // if the step throws. Each queued address must therefore be run exactly once.
    std::unique_ptr<std::function<void()>> step(reinterpret_cast<std::function<void()>*>(data));
    (*step)();
}

// The argument list an answer is delivered with: kInt gives (value), kIntText (value, text),
// kCallback (callback) and kCallbackInt (callback, value).
enum class AnswerKind
{
    kInt,
    kIntText,
    kCallback,
    kCallbackInt
};

struct QueuedAnswer
{
    // Only the pointer is stored, so the name must outlive the queue, as a string literal does.
    const char* method;
    AnswerKind kind;
    int32_t value;
    std::optional<std::string> text;
    std::function<void()> after;
};

void DeliverAnswer(ScriptingObjectPtr callback, intptr_t data)
{
    std::unique_ptr<QueuedAnswer> answer(reinterpret_cast<QueuedAnswer*>(data));
    // Runs the follow-up on every way out of the function, including a missing class or method. It
    // is declared after answer and so destroyed before it, which keeps the reference to
    // answer->after valid.
    struct After
    {
        std::function<void()>& after;
        ~After()
        {
            if (after)
                after();
        }
    } after{answer->after};
    // Order and count both matter, because the method is looked up by its number of arguments. A
    // kCallbackInt answer adds the callback and then the value, so it needs a method with two
    // parameters.
    ScriptCallArguments arguments;
    if (answer->kind == AnswerKind::kCallback || answer->kind == AnswerKind::kCallbackInt)
        arguments.AddObject(callback);
    if (answer->kind != AnswerKind::kCallback)
        arguments.AddInt(answer->value);
    if (answer->kind == AnswerKind::kIntText)
    {
        // A missing text is still added, as a null string, so the count stays at two and the same
        // method is found.
        if (answer->text)
            arguments.AddString(answer->text->c_str());
        else
            arguments.AddString(static_cast<ScriptingStringPtr>(nullptr));
    }
    InvokeGameCenterPlatform(answer->method, arguments);
}

void Queue(QueuedAnswer* answer, ScriptingObjectPtr callback)
{
    GameCenterSocial::QueueCompletion(&DeliverAnswer, callback, reinterpret_cast<intptr_t>(answer));
}

bool Invoke(ScriptingInvocation& invocation, ScriptCallArguments& arguments)
{
    // The invocation is itself an argument list, so this assignment copies the packed arguments
    // into its base part and leaves its method and target alone.
    static_cast<ScriptCallArguments&>(invocation) = arguments;
    if (invocation.method == nullptr)
        return false;
    // Receiving the exception here keeps it from travelling on into native code. True therefore
    // means that the method was found, not that it ran to its end.
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    return true;
}
} // namespace

void StoreScriptString(ScriptingStringPtr* slot, ScriptingStringPtr text)
{
    ScriptingReferenceWrapper::Assign(slot, reinterpret_cast<ScriptingObjectPtr>(text));
}

ScriptingClassPtr GameCenterScriptClass(size_t slot)
{
    ScriptingClassPtr klass = GetGameCenterScriptingClass(slot);
    if (klass == nullptr)
    {
        const char* name = GetGameCenterScriptingClasses().GetEntry(slot).className;
        // The lock guards the set of reported names, since this can be reached from several
        // threads. It is taken only when a class is missing.
        static std::mutex s_Lock;
        static std::set<std::string> s_Reported;
        std::lock_guard<std::mutex> lock(s_Lock);
        // insert reports true only for a name that is new to the set, which limits the message to
        // once per class.
        if (s_Reported.insert(name).second)
            printf_console("Game Center: the script class %s.%s is missing from %s\n", kNamespace, name, kAssembly);
    }
    return klass;
}

void RunGameCenterStep(std::function<void()> step)
{
    // On the main thread the step has finished when this returns; from any other thread it may
    // still be waiting, so callers can't rely on its effects yet.
    if (IsMainThread())
    {
        step();
        return;
    }
    // The queue carries only an integer, so the function moves to the heap and RunStep becomes its
    // owner.
    auto* queued = new std::function<void()>(std::move(step));
    GameCenterSocial::DeliverOrQueueImmediate(&RunStep, nullptr, reinterpret_cast<intptr_t>(queued));
}

void InvokeGameCenterPlatform(const char* method, ScriptCallArguments& arguments)
{
    ScriptingClassPtr platform = GameCenterScriptClass(GameCenterScriptingClassSlot::kGameCenterPlatform);
    if (platform == nullptr)
        return;
    ScriptingInvocation invocation(Scripting::FindMethodFiltered(platform, method, arguments.GetCount(), Scripting::kStaticOnly));
    if (!Invoke(invocation, arguments))
        printf_console("Game Center: GameCenterPlatform has no method %s\n", method);
}

void InvokeGameCenterPlatform(const char* method, int32_t value)
{
    ScriptCallArguments arguments;
    arguments.AddInt(value);
    InvokeGameCenterPlatform(method, arguments);
}

void InvokeGameCenterPlatform(const char* method, int32_t value, const std::optional<std::string>& text)
{
    ScriptCallArguments arguments;
    arguments.AddInt(value);
    if (text)
        arguments.AddString(text->c_str());
    else
        arguments.AddString(static_cast<ScriptingStringPtr>(nullptr));
    InvokeGameCenterPlatform(method, arguments);
}

void InvokeGameCenterPlatform(const char* method, void* record, int32_t index)
{
    ScriptCallArguments arguments;
    // Only the record's address is passed in, so the caller must keep the record alive until this
    // call returns.
    arguments.AddStruct(record);
    arguments.AddInt(index);
    InvokeGameCenterPlatform(method, arguments);
}

void InvokeGameCenterPlatform(const char* method, ScriptingObjectPtr object, int32_t index)
{
    ScriptCallArguments arguments;
    arguments.AddObject(object);
    arguments.AddInt(index);
    InvokeGameCenterPlatform(method, arguments);
}

void InvokeGameCenterPlatform(const char* method, ScriptingObjectPtr object, ScriptingArrayPtr array)
{
    ScriptCallArguments arguments;
    arguments.AddObject(object);
    arguments.AddArray(array);
    InvokeGameCenterPlatform(method, arguments);
}

bool InvokeScriptMethod(ScriptingObjectPtr target, const char* method, ScriptCallArguments& arguments)
{
    if (target == nullptr)
        return false;
    // The lookup starts from the object's runtime class and takes instance methods only, so a
    // static method of the same name isn't picked.
    ScriptingInvocation invocation(target, Scripting::FindMethodFiltered(Scripting::GetObjectClass(target), method, arguments.GetCount(),
                                                                         Scripting::kInstanceOnly));
    return Invoke(invocation, arguments);
}

void QueueGameCenterCallback(const char* method, int32_t value)
{
    Queue(new QueuedAnswer{method, AnswerKind::kInt, value, std::nullopt, {}}, nullptr);
}

void QueueGameCenterCallback(const char* method, int32_t value, const std::optional<std::string>& text)
{
    Queue(new QueuedAnswer{method, AnswerKind::kIntText, value, text, {}}, nullptr);
}

void QueueGameCenterCallback(const char* method, const CallbackPin& callback)
{
    // An empty pin still adds a null callback argument, so the method is called with the same
    // number of arguments.
    Queue(new QueuedAnswer{method, AnswerKind::kCallback, 0, std::nullopt, {}}, callback ? callback->Get() : nullptr);
}

void QueueGameCenterCallback(const char* method, const CallbackPin& callback, int32_t value, std::function<void()> after)
{
    Queue(new QueuedAnswer{method, AnswerKind::kCallbackInt, value, std::nullopt, std::move(after)}, callback ? callback->Get() : nullptr);
}
} // namespace GameCenter
