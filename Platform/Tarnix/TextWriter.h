#pragma once
// System.IO.TextWriter, a character sink, and System.Console, whose standard output is the
// writer a program installs (SetOut). The base writer discards what it is given: Write(String)
// and WriteLine(String) reach Write(Char[], Int32, Int32), which reaches Write(Char) for each
// character, so a subclass overrides the forms it takes and gets the others through them. A
// WriteLine is one Write of the text with its line break. Until a writer is installed the
// console's output is a base writer. Any thread.
#include "Platform/Tarnix/Array.h"

#include <cstdint>

namespace Tarnix
{
class Encoding;
class Image;
class String;

class TextWriter : public Object
{
    TARNIX_CLASS(TextWriter, Object)

public:
    void Ctor() {}
    // UTF-8.
    virtual Encoding* GetEncoding();
    virtual void WriteChar(char16_t character);
    // Null writes nothing.
    virtual void WriteString(String* text);
    // count characters from start; a null array or a range outside it raises what the string
    // constructor of the same range raises, and nothing is written.
    virtual void WriteChars(ArrayOf<char16_t>* chars, int32_t start, int32_t count);
    // The text and "\n" in one Write(Char[], Int32, Int32); null writes the line break alone.
    void WriteLine(String* text);
    void WriteLine();

    // What new String(chars, start, count) raises for that range.
    static void CheckRange(const ArrayOf<char16_t>* chars, int32_t start, int32_t count);
};

class Console : public Object
{
    TARNIX_CLASS(Console, Object)

public:
    static TextWriter* GetOut();
    // A null writer raises ArgumentNullException ("newOut").
    static void SetOut(TextWriter* writer);
    static void Write(String* text) { GetOut()->WriteString(text); }
    static void WriteLine(String* text) { GetOut()->WriteLine(text); }
    static void WriteLine() { GetOut()->WriteLine(); }
};

void RegisterTextWriters(Image* corlib);
} // namespace Tarnix
