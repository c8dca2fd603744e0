#pragma once
// TrelmEngine.TrelmLogWriter: the text writer the class library's console writes to, installed
// at start-up by TrelmEngine.ClassLibraryInitializer.Init (the engine calls it through its core
// scripting table). Each Write form is one plain console message of the engine; a null text
// writes nothing. Any thread: each write goes out as it comes, unbuffered.
#include "Platform/Tarnix/TextWriter.h"

namespace TrelmEngine
{
class TrelmLogWriter : public Tarnix::TextWriter
{
    TARNIX_CLASS(TrelmLogWriter, Tarnix::TextWriter)

public:
    void Ctor() { TextWriter::Ctor(); }
    // A new writer as the console's standard output.
    static void Install();
    static void WriteStringToTrelmLog(Tarnix::String* text);

    Tarnix::Encoding* GetEncoding() override;
    void WriteChar(char16_t character) override;
    void WriteString(Tarnix::String* text) override;
    void WriteChars(Tarnix::ArrayOf<char16_t>* chars, int32_t start, int32_t count) override;
};

class ClassLibraryInitializer : public Tarnix::Object
{
    TARNIX_CLASS(ClassLibraryInitializer, Tarnix::Object)

public:
    // The console's output to the engine log.
    static void Init();
};

void RegisterTrelmLogWriter(Tarnix::Image* coreModule);
} // namespace TrelmEngine
