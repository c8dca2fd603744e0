/*
 * Turns a tree of JsonObject nodes into text, using its own stack of frames instead of recursion
 * so that the work can stop between two nodes and go on later. JsonPrinter::Run alternates between
 * writing the pending node and picking the next child of the innermost open container. Print runs
 * it to the end in one call; JsonPrintSteps calls it once per MoveNext, paced by a stopwatch that
 * stepwise prints share. JsonRawSteps drives those steps and finally replaces the node's content
 * with the printed text. The last function registers the three classes with the runtime.
 */
#include "Scripts/Game/Online/JsonPrinter.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Online/JsonObjectInternal.h"
#include "Scripts/Game/Online/JsonText.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>

namespace Game
{
namespace
{
namespace TE = TrelmEngine;
using JsonDetail::Store;
using Tarnix::String;

double EngineClock()
{
    return TE::Time::GetRealtimeSinceStartup();
}

// The one stopwatch every stepwise print shares (main thread): reset stops it at zero.
struct StepStopwatch
{
    JsonObject::StepClock clock = &EngineClock;
    double elapsedBefore = 0.0;
    double startedAt = 0.0;
    bool running = false;

    void Reset()
    {
        elapsedBefore = 0.0;
        running = false;
    }
    // Has no effect while the stopwatch runs, so time counts from the first Start after a Reset.
    void Start()
    {
        if (!running)
            startedAt = clock();
        running = true;
    }
    double Elapsed() const { return elapsedBefore + (running ? clock() - startedAt : 0.0); }
};
StepStopwatch s_Stopwatch;

// Frames to start with; they grow to one per depth, JsonObject::kMaxDepth + 1 at the most.
constexpr int32_t kFirstFrames = 8;

// Copies the old elements into a longer array, so length must not be below the old one. The caller
// has to store the result in place of the old array.
template<class T>
Tarnix::ArrayOf<T>* Grown(Tarnix::ArrayOf<T>* array, int32_t length)
{
    auto* grown = Tarnix::ArrayOf<T>::New(length);
    if (!grown)
        Tarnix::RaiseNew(Tarnix::OutOfMemoryException::StaticClass(), "Out of memory.");
    for (int32_t i = 0; i < array->GetLength(); ++i)
        if constexpr (std::is_pointer_v<T>)
            Store(grown->Data()[i], array->Data()[i]);
        else
            grown->Data()[i] = array->Data()[i];
    return grown;
}

const char16_t kNullKeyword[] = u"null";
const char16_t kTrueKeyword[] = u"true";
const char16_t kFalseKeyword[] = u"false";
} // namespace

void JsonObject::SetStepClock(StepClock clock)
{
    // A null clock brings back the engine's. The reset is needed because a start time read from
    // the old clock can't be compared with the new one.
    s_Stopwatch.clock = clock ? clock : &EngineClock;
    s_Stopwatch.Reset();
}

JsonPrinter* JsonPrinter::New(JsonObject* root, bool pretty, bool paced)
{
    auto* printer = static_cast<JsonPrinter*>(StaticClass()->NewObject());
    // Small to start: most prints are shallow, and every byte allocated brings the next
    // collection nearer.
    Store(printer->frames, Tarnix::ArrayOf<JsonObject*>::New(kFirstFrames));
    Store(printer->nextIndex, Tarnix::ArrayOf<int32_t>::New(kFirstFrames));
    Store(printer->wrote, Tarnix::ArrayOf<bool>::New(kFirstFrames));
    Store(printer->chars, Tarnix::ArrayOf<char16_t>::New(256));
    // -1 means that no container is open. The root waits as the pending node, so Run treats it
    // like any child.
    printer->top = -1;
    Store(printer->pending, root);
    printer->hasPending = true;
    printer->pretty = pretty;
    printer->paced = paced;
    return printer;
}

// Makes room for more units after length. With 250 used of 256, a request for 10 allocates (250 +
// 10) * 2 = 520, so repeated small appends seldom copy the text.
void JsonPrinter::Reserve(int32_t more)
{
    if (length + more <= chars->GetLength())
        return;
    // Past this check length + more is at most half the int32 maximum, so the doubling below can't
    // overflow.
    if (length > std::numeric_limits<int32_t>::max() / 2 - more)
        Tarnix::RaiseNew(Tarnix::OutOfMemoryException::StaticClass(), "Out of memory.");
    auto* grown = Tarnix::ArrayOf<char16_t>::New((length + more) * 2);
    if (!grown)
        Tarnix::RaiseNew(Tarnix::OutOfMemoryException::StaticClass(), "Out of memory.");
    std::memcpy(grown->Data(), chars->Data(), static_cast<size_t>(length) * sizeof(char16_t));
    Store(chars, grown);
}

void JsonPrinter::Append(char16_t c)
{
    Reserve(1);
    chars->Data()[length++] = c;
}

void JsonPrinter::Append(const char16_t* units, int32_t count)
{
    Reserve(count);
    std::memcpy(chars->Data() + length, units, static_cast<size_t>(count) * sizeof(char16_t));
    length += count;
}

// Widens each char to one UTF-16 unit, which is right for ASCII input only.
void JsonPrinter::AppendAscii(const char* ascii, int32_t count)
{
    Reserve(count);
    for (int32_t i = 0; i < count; ++i)
        chars->Data()[length++] = static_cast<char16_t>(ascii[i]);
}

void JsonPrinter::Tabs(int32_t count)
{
    Reserve(count);
    for (int32_t i = 0; i < count; ++i)
        chars->Data()[length++] = u'\t';
}

String* JsonPrinter::GetText()
{
    return String::NewUtf16(chars->Data(), length);
}

// A node at a depth within the limit: scalars are written whole, containers opened.
void JsonPrinter::Visit(JsonObject* node)
{
    switch (node->kind)
    {
    case JsonKind::String:
        Append(u'"');
        // The text is written without escaping, because the parser leaves escapes in it as they
        // were. A null text prints as an empty pair of quotes.
        if (node->text)
            Append(node->text->GetChars(), node->text->GetLength());
        Append(u'"');
        break;
    case JsonKind::Number:
    {
        char digits[JsonText::kFloatTextCapacity];
        AppendAscii(digits, JsonText::WriteFloat(node->number, digits));
        break;
    }
    case JsonKind::Bool:
        node->flag ? Append(kTrueKeyword, 4) : Append(kFalseKeyword, 5);
        break;
    case JsonKind::Raw:
        if (node->text)
            Append(node->text->GetChars(), node->text->GetLength());
        break;
    case JsonKind::Object:
    case JsonKind::Array:
        Append(node->kind == JsonKind::Object ? u'{' : u'[');
        if (pretty && node->GetCount() > 0)
            Append(u'\n');
        ++top;
        // The three arrays grow together, so one length check covers them all.
        if (top == frames->GetLength())
            GrowFrames();
        Store(frames->Data()[top], node);
        nextIndex->Data()[top] = 0;
        wrote->Data()[top] = false;
        // Returns before ChildDone: a container's comma follows its closing bracket, which Run
        // writes once the children are done.
        return;
    default:
        Append(kNullKeyword, 4);
        break;
    }
    // A scalar root has no container around it and gets no comma.
    if (top >= 0)
        ChildDone();
}

void JsonPrinter::GrowFrames()
{
    // Doubles from 8 to 16, 32 and so on up to the cap. Run turns away nodes deeper than
    // kMaxDepth, so top stays within it. This length is a local that hides the member counting the
    // text's units.
    const int32_t length = std::min(frames->GetLength() * 2, JsonObject::kMaxDepth + 1);
    Store(frames, Grown(frames, length));
    Store(nextIndex, Grown(nextIndex, length));
    Store(wrote, Grown(wrote, length));
}

// Writes a separator after a child without knowing whether another follows; Run takes the last one
// back when it closes the container, which is why wrote is set.
void JsonPrinter::ChildDone()
{
    Append(u',');
    if (pretty)
        Append(u'\n');
    wrote->Data()[top] = true;
}

// Returns true when the text is complete and false when a paced print has used up its step. All
// progress is kept in the printer, so the next call carries on at the node that was held back.
bool JsonPrinter::Run()
{
    for (;;)
    {
        if (hasPending)
        {
            if (pendingDepth > JsonObject::kMaxDepth)
            {
                TE::Debug::Log(String::New(GameNames::kLogJsonPrintDepth));
                hasPending = false;
                if (top >= 0)
                    ChildDone();
                continue;
            }
            // stepTaken lets the node that was held back through on the next call without a look
            // at the clock, so each resumed step writes at least one node, however small the
            // budget.
            if (paced && !stepTaken && s_Stopwatch.Elapsed() > JsonObject::kStepBudgetSeconds)
            {
                s_Stopwatch.Reset();
                stepTaken = true;
                return false;
            }
            stepTaken = false;
            hasPending = false;
            Visit(pending);
            // Cleared after Visit, when a container has already been stored in frames, so the
            // printer refers to the node throughout.
            Store(pending, nullptr);
            continue;
        }
        if (top < 0)
            return true;
        JsonObject* node = frames->Data()[top];
        const int32_t count = node->GetCount();
        int32_t index = nextIndex->Data()[top];
        // Absent elements leave no trace in the text, not even a null keyword.
        while (index < count && !node->GetElement(index))
            ++index;
        if (index < count)
        {
            if (pretty)
                Tabs(top + 1);
            if (node->kind == JsonKind::Object)
            {
                // An index without a key is printed with an empty name.
                String* key = node->keys && index < node->keys->Count() ? (*node->keys)[index] : nullptr;
                Append(u'"');
                if (key)
                    Append(key->GetChars(), key->GetLength());
                Append(u"\":", 2);
            }
            // Saved before the child is visited, since Visit may open a new frame and change top,
            // and a paced print may stop in between.
            nextIndex->Data()[top] = index + 1;
            Store(pending, node->GetElement(index));
            pendingDepth = top + 1;
            hasPending = true;
            continue;
        }
        // Takes back the last separator: [1,2, loses one unit and then gets its bracket. In pretty
        // form the comma and its newline go, and the newline is written again below, followed by
        // the closing bracket's tabs. An empty container has nothing to take back.
        if (wrote->Data()[top])
            length -= pretty ? 2 : 1;
        if (pretty && count > 0)
        {
            Append(u'\n');
            Tabs(top);
        }
        Append(node->kind == JsonKind::Object ? u'}' : u']');
        Store(frames->Data()[top], nullptr);
        --top;
        // The closed container is itself a child of the one now on top, so that one gets the
        // separator and its wrote flag.
        if (top >= 0)
            ChildDone();
    }
}

String* JsonDetail::Print(JsonObject* root, bool pretty)
{
    // Not paced, so the single Run call below goes through to the end and its result can be
    // ignored.
    JsonPrinter* printer = JsonPrinter::New(root, pretty, false);
    printer->Run();
    return printer->GetText();
}

String* JsonObject::Print(bool pretty)
{
    return JsonDetail::Print(this, pretty);
}

// Prints nothing yet; the work starts with the first MoveNext.
Tarnix::IEnumerator* JsonObject::PrintStepwise(bool pretty)
{
    return reinterpret_cast<Tarnix::IEnumerator*>(JsonPrintSteps::New(this, pretty));
}

Tarnix::IEnumerator* JsonObject::MakeRawStepwise()
{
    return reinterpret_cast<Tarnix::IEnumerator*>(JsonRawSteps::New(this));
}

JsonPrintSteps* JsonPrintSteps::New(JsonObject* root, bool pretty)
{
    auto* steps = static_cast<JsonPrintSteps*>(StaticClass()->NewObject());
    Store(steps->root, root);
    steps->pretty = pretty;
    return steps;
}

// Gives a null current for each step that ran out of time, then the whole text once, then null
// again with false.
bool JsonPrintSteps::MoveNext()
{
    enum : int32_t
    {
        kFirst = 0,
        kPrinting = 1,
        kTextGiven = 2,
    };
    if (state == kTextGiven)
    {
        Store(current, nullptr);
        return false;
    }
    if (state == kFirst)
    {
        // The printer is made on the first step, and the reset keeps time left over from another
        // print from counting against this one.
        Store(printer, JsonPrinter::New(root, pretty, true));
        s_Stopwatch.Reset();
        state = kPrinting;
    }
    // Run resets the stopwatch when it pauses, so this begins a new budget for the step.
    s_Stopwatch.Start();
    if (!printer->Run())
    {
        Store(current, nullptr);
        return true;
    }
    Store(current, printer->GetText());
    Store(printer, nullptr);
    state = kTextGiven;
    return true;
}

JsonRawSteps* JsonRawSteps::New(JsonObject* node)
{
    auto* steps = static_cast<JsonRawSteps*>(StaticClass()->NewObject());
    Store(steps->node, node);
    return steps;
}

// State 0 is not started, 1 is printing and 2 is finished. A node that is already raw finishes at
// once with its text untouched.
bool JsonRawSteps::MoveNext()
{
    if (state == 2)
        return false;
    if (state == 0)
    {
        if (node->kind == JsonKind::Raw)
        {
            state = 2;
            return false;
        }
        Store(print, JsonPrintSteps::New(node, false));
        state = 1;
    }
    while (print->MoveNext())
    {
        auto* text = static_cast<String*>(print->GetCurrent());
        // No text yet means the inner print paused, so the pause is handed on to the caller. Once
        // the text arrives the loop goes round again, and the inner MoveNext then returns false.
        if (!text || text->GetLength() == 0)
            return true;
        Store(node->text, text);
    }
    // The kind changes last, when the text is in place, because Visit writes a raw node's text as
    // it stands. The node's values and keys are not cleared here.
    node->kind = JsonKind::Raw;
    Store(print, nullptr);
    state = 2;
    return false;
}
} // namespace Game

namespace Game
{
void RegisterJsonPrinter(Tarnix::Image* game)
{
    using namespace Tarnix;
    constexpr uint16_t kState = FieldAttributes::Private;
    constexpr uint32_t kHidden = TypeAttributes::NotPublic;
    using GameNames::kNamespace;
    ClassBuilder<JsonPrinter>(game, kNamespace, "JsonPrinter", kHidden)
        .Field("pending", &JsonPrinter::pending, kState)
        .Field("frames", &JsonPrinter::frames, kState)
        .Field("nextIndex", &JsonPrinter::nextIndex, kState)
        .Field("wrote", &JsonPrinter::wrote, kState)
        .Field("chars", &JsonPrinter::chars, kState)
        .Field("length", &JsonPrinter::length, kState)
        .Field("top", &JsonPrinter::top, kState)
        .Field("pendingDepth", &JsonPrinter::pendingDepth, kState)
        .Field("hasPending", &JsonPrinter::hasPending, kState)
        .Field("pretty", &JsonPrinter::pretty, kState)
        .Field("paced", &JsonPrinter::paced, kState)
        .Field("stepTaken", &JsonPrinter::stepTaken, kState);
    // MoveNext, get_Current and Reset make up the IEnumerator interface, which PrintStepwise casts
    // these steps to.
    ClassBuilder<JsonPrintSteps>(game, kNamespace, "JsonPrintSteps", kHidden)
        .Field("root", &JsonPrintSteps::root, kState)
        .Field("printer", &JsonPrintSteps::printer, kState)
        .Field("current", &JsonPrintSteps::current, kState)
        .Field("state", &JsonPrintSteps::state, kState)
        .Field("pretty", &JsonPrintSteps::pretty, kState)
        .Interface<IEnumerator>()
        .Method("MoveNext", &JsonPrintSteps::MoveNext)
        .Method("get_Current", &JsonPrintSteps::GetCurrent, TrelmEngine::RegistrationHelpers::kAccessor)
        .Method("Reset", &JsonPrintSteps::Reset);
    ClassBuilder<JsonRawSteps>(game, kNamespace, "JsonRawSteps", kHidden)
        .Field("node", &JsonRawSteps::node, kState)
        .Field("print", &JsonRawSteps::print, kState)
        .Field("state", &JsonRawSteps::state, kState)
        .Interface<IEnumerator>()
        .Method("MoveNext", &JsonRawSteps::MoveNext)
        .Method("get_Current", &JsonRawSteps::GetCurrent, TrelmEngine::RegistrationHelpers::kAccessor)
        .Method("Reset", &JsonRawSteps::Reset);
}
} // namespace Game
