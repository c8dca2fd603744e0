/*
 * Decodes a crash report from protocol-buffer wire form into a ParsedCrashReport. Parse walks the
 * top-level fields with a Reader, and each known record gets a Reader of its own, limited to that
 * record's bytes, which one of the Parse functions walks in turn. Every Reader made this way
 * shares the error string and the start of the input, so a message gives its offset from the start
 * of the whole file. A failure clears ok in the failing Reader and then in each one around it,
 * which ends all the loops and makes Parse return null.
 */
#include "Platform/CrashReporter/CrashReportParser.h"

#include "Platform/CrashReporter/ProtobufWire.h"

#include <cstdio>

namespace
{
    // A window of the input; a failure leaves the first error and stops every later read.
    struct Reader
    {
        // Moves forward from start towards end and never passes it; the reads below rely on end -
        // at not being negative.
        const uint8_t* at;
        const uint8_t* end;
        // First byte of the whole input, even in a nested reader; used for the offset in error
        // messages.
        const uint8_t* start;
        std::string* error;
        bool ok = true;

        bool AtEnd() const { return !ok || at == end; }

        // Always returns false, so callers can fail and return in one statement. A null error
        // pointer loses the message but still marks the reader as failed.
        bool Fail(const char* what)
        {
            if (ok && error != nullptr)
            {
                char text[128];
                std::snprintf(text, sizeof(text), "%s at byte %zu", what, static_cast<size_t>(at - start));
                *error = text;
            }
            ok = false;
            return false;
        }

        // Each byte gives 7 bits, lowest group first, and its top bit says that more follow: 0xAC
        // 0x02 is 0x2C + (2 << 7) = 300. On failure value may hold a partial result.
        bool Varint(uint64_t& value)
        {
            value = 0;
            for (unsigned shift = 0; shift < 70; shift += 7)
            {
                if (at == end)
                    return Fail("varint cut short");
                uint8_t byte = *at++;
                // Nine bytes fill bits 0 to 62, so the tenth may add only bit 63; anything above 1
                // would be shifted out of the 64 bits or ask for an eleventh byte.
                if (shift == 63 && byte > 1)
                    return Fail("varint too large");
                value |= static_cast<uint64_t>(byte & 0x7F) << shift;
                if ((byte & 0x80) == 0)
                    return true;
            }
            return Fail("varint longer than 10 bytes");
        }

        bool Tag(uint32_t& field, uint32_t& type)
        {
            uint64_t tag;
            if (!Varint(tag))
                return false;
            // Tested on the full 64 bits before narrowing, so an oversized number cannot wrap
            // round to a known field. Valid numbers run from 1 to 2^29 - 1; the tag 0x0A, for
            // example, is field 1 with wire type 2.
            if ((tag >> 3) == 0 || (tag >> 3) > 0x1FFFFFFF)
                return Fail("bad field number");
            field = static_cast<uint32_t>(tag >> 3);
            type = static_cast<uint32_t>(tag & 7);
            return true;
        }

        // A length-delimited field's bytes, bounded by what is left.
        bool Nested(Reader& inner)
        {
            uint64_t length;
            if (!Varint(length))
                return false;
            // Compares lengths rather than pointers, because at + length could overflow with a
            // huge length from a damaged file.
            if (length > static_cast<uint64_t>(end - at))
                return Fail("length past the end");
            inner = Reader{at, at + length, start, error};
            // The outer reader steps over the whole record before its contents are read, so it
            // resumes at the next field however much of the inner window is used.
            at += length;
            return true;
        }

        bool Text(uint32_t type, std::string& text)
        {
            if (type != wire::kLengthDelimited)
                return Fail("text field of wrong wire type");
            Reader inner{nullptr, nullptr, nullptr, nullptr};
            if (!Nested(inner))
                return false;
            // Copies the bytes as they are, with no check of their encoding; a zero length gives
            // an empty string.
            text.assign(reinterpret_cast<const char*>(inner.at), inner.end - inner.at);
            return true;
        }

        bool Number(uint32_t type, uint64_t& value)
        {
            if (type != wire::kVarint)
                return Fail("number field of wrong wire type");
            return Varint(value);
        }

        bool Skip(uint32_t type)
        {
            uint64_t value;
            switch (type)
            {
                case wire::kVarint:
                    return Varint(value);
                case wire::kFixed64:
                case wire::kFixed32:
                {
                    // The fixed sizes carry no length of their own, so what is left is checked
                    // before stepping over them.
                    size_t size = type == wire::kFixed64 ? 8 : 4;
                    if (static_cast<size_t>(end - at) < size)
                        return Fail("fixed field cut short");
                    at += size;
                    return true;
                }
                case wire::kLengthDelimited:
                {
                    Reader inner{nullptr, nullptr, nullptr, nullptr};
                    // The window is thrown away; Nested is called for its bounds check and for
                    // moving past the bytes.
                    return Nested(inner);
                }
                default:
                    return Fail("unsupported wire type");
            }
        }

        // Runs onField(field, type) over each field of this window; the window's errors are
        // carried to the outer reader.
        template<typename OnField>
        bool Fields(Reader& outer, OnField onField)
        {
            while (!AtEnd())
            {
                uint32_t field, type;
                // A false result only ends the loop; success is judged by ok. A callback must
                // therefore return false only after a failure recorded in this reader, or the rest
                // of the window would be dropped silently.
                if (!Tag(field, type) || !onField(field, type))
                    break;
            }
            // Sets the flag directly instead of calling Fail, so the first message and its offset
            // stay as they are.
            outer.ok = outer.ok && ok;
            return ok;
        }
    };

    // Checks the wire type before taking the record's window, since for another type the next
    // bytes are not a length.
    bool Record(Reader& reader, uint32_t type, Reader& inner)
    {
        if (type != wire::kLengthDelimited)
            return reader.Fail("record of wrong wire type");
        return reader.Nested(inner);
    }

    bool ParseSignal(Reader& outer, Reader& r, CrashReportSignalInfo& info)
    {
        // The callback has to read from r, the reader that Fields is looping over, as that is what
        // moves the loop on. A field that appears twice keeps its last value; one that is absent
        // keeps the struct's default.
        return r.Fields(outer, [&](uint32_t field, uint32_t type) {
            switch (field)
            {
                case 1: return r.Text(type, info.name);
                case 2: return r.Text(type, info.code);
                case 3: return r.Number(type, info.address);
                default: return r.Skip(type);
            }
        });
    }

    bool ParseFrame(Reader& outer, Reader& r, CrashReportStackFrame& frame)
    {
        return r.Fields(outer, [&](uint32_t field, uint32_t type) {
            return field == 1 ? r.Number(type, frame.instructionPointer) : r.Skip(type);
        });
    }

    bool ParseThread(Reader& outer, Reader& r, CrashReportThreadInfo& thread)
    {
        return r.Fields(outer, [&](uint32_t field, uint32_t type) {
            uint64_t value;
            switch (field)
            {
                case 1:
                    if (!r.Number(type, value))
                        return false;
                    // Keeps the low 32 bits of a larger number.
                    thread.threadNumber = static_cast<uint32_t>(value);
                    return true;
                case 2:
                    if (!r.Number(type, value))
                        return false;
                    thread.crashed = value != 0;
                    return true;
                case 3:
                {
                    Reader inner{nullptr, nullptr, nullptr, nullptr};
                    if (!Record(r, type, inner))
                        return false;
                    // Added only once the record's bounds are known to be good, so a damaged
                    // length creates no frame. The reference to the last element stays valid
                    // because parsing a frame adds nothing to this vector.
                    thread.stackFrames.emplace_back();
                    return ParseFrame(r, inner, thread.stackFrames.back());
                }
                default: return r.Skip(type);
            }
        });
    }

    bool ParseImage(Reader& outer, Reader& r, CrashReportImageInfo& image)
    {
        return r.Fields(outer, [&](uint32_t field, uint32_t type) {
            switch (field)
            {
                case 1: return r.Text(type, image.imageName);
                case 2: return r.Text(type, image.imageUUID);
                case 3: return r.Number(type, image.imageBaseAddress);
                case 4: return r.Number(type, image.imageSize);
                default: return r.Skip(type);
            }
        });
    }

    bool ParseException(Reader& outer, Reader& r, CrashReportExceptionInfo& exception)
    {
        return r.Fields(outer, [&](uint32_t field, uint32_t type) {
            switch (field)
            {
                case 1: return r.Text(type, exception.type);
                case 2: return r.Text(type, exception.message);
                case 3: return r.Text(type, exception.stackTrace);
                default: return r.Skip(type);
            }
        });
    }

    bool ParseLog(Reader& outer, Reader& r, CrashReportLogInfo& log)
    {
        return r.Fields(outer, [&](uint32_t field, uint32_t type) {
            uint64_t value;
            switch (field)
            {
                case 1: return r.Text(type, log.message);
                case 2: return r.Number(type, log.timestamp);
                case 3:
                    if (!r.Number(type, value))
                        return false;
                    log.framecount = static_cast<uint32_t>(value);
                    return true;
                case 4:
                    if (!r.Number(type, value))
                        return false;
                    log.type = static_cast<uint32_t>(value);
                    return true;
                default: return r.Skip(type);
            }
        });
    }

    bool ParseMetadata(Reader& outer, Reader& r, CrashReportMetadataInfo& pair)
    {
        return r.Fields(outer, [&](uint32_t field, uint32_t type) {
            switch (field)
            {
                case 1: return r.Text(type, pair.key);
                case 2: return r.Text(type, pair.value);
                default: return r.Skip(type);
            }
        });
    }
}

namespace CrashReportParser
{
    std::unique_ptr<ParsedCrashReport> Parse(const void* bytes, size_t length, std::string* error)
    {
        const uint8_t* data = static_cast<const uint8_t*>(bytes);
        if (data == nullptr || length == 0)
        {
            if (error != nullptr)
                *error = "empty crash report";
            return nullptr;
        }
        Reader top{data, data + length, data, error};
        // Fields needs an outer reader to pass failure to, and the top level has none; this copy
        // takes that place and is not read afterwards, the result being in top.ok.
        Reader outer = top;
        auto report = std::make_unique<ParsedCrashReport>();
        bool haveSignal = false;
        top.Fields(outer, [&](uint32_t field, uint32_t type) {
            Reader inner{nullptr, nullptr, nullptr, nullptr};
            // Unknown fields are skipped before the record check, because they may have any
            // supported wire type: field 9 sent as a varint is passed over, where Record would
            // refuse the whole report.
            if (field != 1 && field != 2 && field != 3 && !(field >= 10 && field <= 12))
                return top.Skip(type);
            if (!Record(top, type, inner))
                return false;
            switch (field)
            {
                case 1:
                    // Set by the record's presence alone, so an empty signal record is enough. A
                    // second one is read into the same signalInfo, its fields replacing the
                    // earlier ones, while threads, images, logs and metadata add an entry for each
                    // record.
                    haveSignal = true;
                    return ParseSignal(top, inner, report->signalInfo);
                case 2:
                    report->threads.emplace_back();
                    return ParseThread(top, inner, report->threads.back());
                case 3:
                    report->images.emplace_back();
                    return ParseImage(top, inner, report->images.back());
                case 10:
                    report->hasManagedException = true;
                    return ParseException(top, inner, report->managedException);
                case 11:
                    report->logMessages.emplace_back();
                    return ParseLog(top, inner, report->logMessages.back());
                default:
                    report->userMetadata.emplace_back();
                    return ParseMetadata(top, inner, report->userMetadata.back());
            }
        });
        // Tested before the missing signal, so damage found on the way is not overwritten by the
        // less exact message below. The partly filled report is dropped.
        if (!top.ok)
            return nullptr;
        if (!haveSignal)
        {
            if (error != nullptr)
                *error = "no signal information";
            return nullptr;
        }
        return report;
    }
}
