/*
 * Turns strings into character arrays so that text reaches a writer through its ranged WriteChars,
 * whose base form checks the range and then hands WriteChar one unit at a time. The console keeps
 * its writer in a static slot under a mutex; a console write fetches the writer first and calls it
 * with the mutex released. The registration at the end describes both classes to the runtime, so
 * that script code can find them by name.
 */
#include "Platform/Tarnix/TextWriter.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Encoding.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"

#include <mutex>

namespace Tarnix
{
namespace
{
// The console's writer: set at start-up, read by any thread. A static slot, so the collector
// sees it.
TextWriter* s_ConsoleOut = nullptr;
// Guards the slot only, both its first filling and its replacement, and is not held while a writer
// writes.
std::mutex s_ConsoleMutex;

// Copies the units into a new array, so a writer that changes or keeps the array does not touch
// the string's own characters.
ArrayOf<char16_t>* CharsOf(const char16_t* units, int32_t length)
{
    ArrayOf<char16_t>* chars = ArrayOf<char16_t>::New(length);
    for (int32_t i = 0; i < length; ++i)
        (*chars)[i] = units[i];
    return chars;
}
} // namespace

// ---------------------------------------------------------------- TextWriter
Encoding* TextWriter::GetEncoding() { return Encoding::GetUTF8(); }

void TextWriter::WriteChar(char16_t) {}

void TextWriter::WriteString(String* text)
{
    if (text == nullptr)
        return;
    // An empty string is not filtered out as null is: it still makes one WriteChars call, with a
    // count of 0.
    WriteChars(CharsOf(text->GetChars(), text->GetLength()), 0, text->GetLength());
}

void TextWriter::CheckRange(const ArrayOf<char16_t>* chars, int32_t start, int32_t count)
{
    if (chars == nullptr)
        Raise(ArgumentNullException::New("value"));
    if (start < 0)
        RaiseWithParameter(ArgumentOutOfRangeException::StaticClass(), "StartIndex cannot be less than zero.", "startIndex");
    if (count < 0)
        RaiseWithParameter(ArgumentOutOfRangeException::StaticClass(), "Length cannot be less than zero.", "length");
    // Subtracting avoids the overflow of start + count. With 2 characters, start 2147483647 and
    // count 2, the right side is 0 and the range is refused. The earlier checks make count
    // non-negative, so the subtraction cannot overflow either. Start equal to the length passes
    // when count is 0.
    if (start > chars->GetLength() - count)
        RaiseWithParameter(ArgumentOutOfRangeException::StaticClass(), "Index was out of range. Must be non-negative and less than the size of the collection.",
                           "startIndex");
}

void TextWriter::WriteChars(ArrayOf<char16_t>* chars, int32_t start, int32_t count)
{
    // Checked as a whole before the loop, so a bad range raises before the first character goes
    // out.
    CheckRange(chars, start, count);
    for (int32_t i = 0; i < count; ++i)
        WriteChar((*chars)[start + i]);
}

void TextWriter::WriteLine(String* text)
{
    const int32_t length = text != nullptr ? text->GetLength() : 0;
    // One array holds text and break together, which is what makes the line a single write: "line"
    // becomes 5 units, null just 1.
    ArrayOf<char16_t>* chars = ArrayOf<char16_t>::New(length + 1);
    for (int32_t i = 0; i < length; ++i)
        (*chars)[i] = text->GetChars()[i];
    (*chars)[length] = u'\n';
    WriteChars(chars, 0, length + 1);
}

void TextWriter::WriteLine() { WriteLine(nullptr); }

// ---------------------------------------------------------------- Console
TextWriter* Console::GetOut()
{
    // Held across the test and the store, so two threads asking first at the same time get the
    // same default writer.
    std::lock_guard hold(s_ConsoleMutex);
    // Until a writer is installed: a base writer, which discards what it is given.
    if (s_ConsoleOut == nullptr)
        Collector::Store(&s_ConsoleOut, static_cast<TextWriter*>(TextWriter::StaticClass()->NewObject()));
    return s_ConsoleOut;
}

void Console::SetOut(TextWriter* writer)
{
    // Raised before the slot is touched, so the present writer stays installed.
    if (writer == nullptr)
        Raise(ArgumentNullException::New("newOut"));
    std::lock_guard hold(s_ConsoleMutex);
    Collector::Store(&s_ConsoleOut, writer);
}

void RegisterTextWriters(Image* corlib)
{
    constexpr uint16_t kVirtual = MethodAttributes::Public | MethodAttributes::Virtual;
    constexpr uint16_t kConstructor = MethodAttributes::Public | MethodAttributes::SpecialName | MethodAttributes::RTSpecialName;
    constexpr uint16_t kStatic = MethodAttributes::Public | MethodAttributes::Static;
    // The casts choose which WriteLine overload has its address taken; a bare name would be
    // ambiguous. The three Write entries share a name and differ by their parameters.
    ClassBuilder<TextWriter>(corlib, "System.IO", "TextWriter", TypeAttributes::Public | TypeAttributes::Abstract)
        .Method(".ctor", &TextWriter::Ctor, kConstructor)
        .Method("get_Encoding", &TextWriter::GetEncoding, kVirtual | MethodAttributes::SpecialName)
        .Method("Write", &TextWriter::WriteChar, kVirtual)
        .Method("Write", &TextWriter::WriteString, kVirtual)
        .Method("Write", &TextWriter::WriteChars, kVirtual)
        .Method("WriteLine", static_cast<void (TextWriter::*)(String*)>(&TextWriter::WriteLine), kVirtual)
        .Method("WriteLine", static_cast<void (TextWriter::*)()>(&TextWriter::WriteLine), kVirtual);
    // Abstract together with Sealed is how metadata marks a static class.
    ClassBuilder<Console>(corlib, "System", "Console", TypeAttributes::Public | TypeAttributes::Abstract | TypeAttributes::Sealed)
        .Method("get_Out", &Console::GetOut, kStatic | MethodAttributes::SpecialName)
        .Method("SetOut", &Console::SetOut, kStatic)
        .Method("Write", &Console::Write, kStatic)
        .Method("WriteLine", static_cast<void (*)(String*)>(&Console::WriteLine), kStatic)
        .Method("WriteLine", static_cast<void (*)()>(&Console::WriteLine), kStatic);
}
} // namespace Tarnix
