/*
 * Runs the loader's read, seek and length requests against a script stream and copies the result
 * to a native address. The three requests share Answer, which takes the stream operation as a
 * callable and runs it only after its checks have passed. RegisterManagedStreamHelpers publishes
 * the functions by name, so the engine can find them through the class's records.
 */
#include "Scripts/Engine/Core/ManagedStreamHelpers.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Scripts/Engine/Core/CoreTexts.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

#include <cstring>

namespace TrelmEngine
{
namespace
{
// Checks the address, then the stream; the stream is asked nothing before both pass.
template<class Ask>
void Answer(void* address, Tarnix::Stream* stream, Ask ask)
{
    if (address == nullptr)
        Tarnix::RaiseWithParameter(Tarnix::ArgumentException::StaticClass(), CoreTexts::kStreamResultAddressZero,
                                   CoreTexts::kStreamResultAddressParameter);
    ManagedStreamHelpers::ValidateStream(stream);
    // The stream runs before the copy, so an exception from it leaves the caller's memory
    // untouched. The callable's return type fixes how many bytes are written: four for a read,
    // eight for a seek or a length.
    const auto value = ask();
    std::memcpy(address, &value, sizeof value); // the caller's address need not be aligned
}
} // namespace

// The null test must come first because the later ones call into the stream. A stream that can
// neither read nor seek is reported as unreadable, since the seek question is never reached.
void ManagedStreamHelpers::ValidateStream(Tarnix::Stream* stream)
{
    using Tarnix::ArgumentException;
    if (stream == nullptr)
        Tarnix::Raise(Tarnix::ArgumentNullException::New(CoreTexts::kStreamParameter));
    if (!stream->GetCanRead())
        Tarnix::RaiseWithParameter(ArgumentException::StaticClass(), CoreTexts::kStreamNotReadable, CoreTexts::kStreamParameter);
    if (!stream->GetCanSeek())
        Tarnix::RaiseWithParameter(ArgumentException::StaticClass(), CoreTexts::kStreamNotSeekable, CoreTexts::kStreamParameter);
}

void ManagedStreamHelpers::ManagedStreamRead(Tarnix::ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count, Tarnix::Stream* stream,
                                             void* returnValueAddress)
{
    Answer(returnValueAddress, stream, [&]() -> int32_t { return stream->Read(buffer, offset, count); });
}

void ManagedStreamHelpers::ManagedStreamSeek(int64_t offset, Tarnix::SeekOrigin origin, Tarnix::Stream* stream, void* returnValueAddress)
{
    Answer(returnValueAddress, stream, [&]() -> int64_t { return stream->Seek(offset, origin); });
}

void ManagedStreamHelpers::ManagedStreamLength(Tarnix::Stream* stream, void* returnValueAddress)
{
    Answer(returnValueAddress, stream, [&]() -> int64_t { return stream->GetLength(); });
}

void RegisterManagedStreamHelpers(Tarnix::Image* coreModule)
{
    using namespace RegistrationHelpers;
    Tarnix::ClassBuilder<ManagedStreamHelpers>(coreModule, "TrelmEngine", "ManagedStreamHelpers", kStaticClass)
        .Method("ValidateStream", &ManagedStreamHelpers::ValidateStream)
        .Method("ManagedStreamRead", &ManagedStreamHelpers::ManagedStreamRead)
        .Method("ManagedStreamSeek", &ManagedStreamHelpers::ManagedStreamSeek)
        .Method("ManagedStreamLength", &ManagedStreamHelpers::ManagedStreamLength);
}
} // namespace TrelmEngine
