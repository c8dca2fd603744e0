/*
 * Routes the class library's console output into the engine log. Init installs a writer as the
 * console's output, and the Write overrides hand their text, turned into a managed string where it
 * is not one yet, to WriteStringToTrelmLog, which makes the internal call. Registration binds
 * these same functions under the names script code sees.
 */
#include "Scripts/Engine/Core/TrelmLogWriter.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Encoding.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"

namespace TrelmEngine
{
namespace
{
Tarnix::InternalCallSite<void(Tarnix::String*)> s_WriteStringToTrelmLogImpl("TrelmEngine.TrelmLogWriter::WriteStringToTrelmLogImpl(System.String)");
} // namespace

void TrelmLogWriter::Install()
{
    auto* writer = static_cast<TrelmLogWriter*>(StaticClass()->NewObject());
    // NewObject is followed by an explicit Ctor call, so the base TextWriter is set up before the
    // console gets the writer.
    writer->Ctor();
    Tarnix::Console::SetOut(writer);
}

void TrelmLogWriter::WriteStringToTrelmLog(Tarnix::String* text)
{
    // WriteString can pass its argument on untested because null stops here. An empty string is
    // not null and still goes to the engine.
    if (text != nullptr)
        s_WriteStringToTrelmLogImpl(text);
}

Tarnix::Encoding* TrelmLogWriter::GetEncoding() { return Tarnix::Encoding::GetUTF8(); }

void TrelmLogWriter::WriteChar(char16_t character) { WriteStringToTrelmLog(Tarnix::String::NewUtf16(&character, 1)); }

void TrelmLogWriter::WriteString(Tarnix::String* text) { WriteStringToTrelmLog(text); }

void TrelmLogWriter::WriteChars(Tarnix::ArrayOf<char16_t>* chars, int32_t start, int32_t count)
{
    // Must come before the next line, which indexes the array at start. Two characters with start
    // 1 and count 5 raise here, before any string is made.
    CheckRange(chars, start, count);
    WriteStringToTrelmLog(Tarnix::String::NewUtf16(&(*chars)[start], count));
}

void ClassLibraryInitializer::Init() { TrelmLogWriter::Install(); }

void RegisterTrelmLogWriter(Tarnix::Image* coreModule)
{
    using namespace Tarnix;
    constexpr uint16_t kVirtual = MethodAttributes::Public | MethodAttributes::Virtual;
    constexpr uint16_t kConstructor = MethodAttributes::Public | MethodAttributes::SpecialName | MethodAttributes::RTSpecialName;
    ClassBuilder<TrelmLogWriter>(coreModule, "TrelmEngine", "TrelmLogWriter", TypeAttributes::Public | TypeAttributes::Sealed)
        .Method(".ctor", &TrelmLogWriter::Ctor, kConstructor)
        .Method("Install", &TrelmLogWriter::Install)
        .Method("WriteStringToTrelmLog", &TrelmLogWriter::WriteStringToTrelmLog)
        .Method("get_Encoding", &TrelmLogWriter::GetEncoding, kVirtual | MethodAttributes::SpecialName)
        .Method("Write", &TrelmLogWriter::WriteChar, kVirtual)
        .Method("Write", &TrelmLogWriter::WriteString, kVirtual)
        .Method("Write", &TrelmLogWriter::WriteChars, kVirtual);
    // Abstract together with sealed is how a static class is described in class-library metadata.
    ClassBuilder<ClassLibraryInitializer>(coreModule, "TrelmEngine", "ClassLibraryInitializer",
                                          TypeAttributes::Public | TypeAttributes::Abstract | TypeAttributes::Sealed)
        .Method("Init", &ClassLibraryInitializer::Init);
}
} // namespace TrelmEngine
