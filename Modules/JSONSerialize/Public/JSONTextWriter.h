#pragma once
// The text writers of JSONWrite::OutputToString: RapidJSON's compact and pretty writers with the
// engine's number rules. Internal to this library.
//
// Doubles: a zero of either sign is 0.0 (RapidJSON writes -0.0 for the negative one), NaN and
// the infinities are the bare tokens NaN, Infinity and -Infinity, written here: RapidJSON's
// pretty writer does not compile with write flags (its base is named without them), so neither
// writer is left to its own NaN and infinity handling.

#include "Modules/JSONSerialize/Public/JSONDocument.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>

typedef rapidjson::GenericStringBuffer<rapidjson::UTF8<char>, JSONAllocator> JSONStringBuffer;

template<class TBase>
class JSONTextWriter : public TBase
{
public:
    // Room for 32 nesting levels before the level stack grows.
    JSONTextWriter(JSONStringBuffer& buffer, JSONAllocator* allocator) : TBase(buffer, allocator, 32) {}

    bool Double(double value)
    {
        if (value == 0.0)
            return TBase::RawValue("0.0", 3, rapidjson::kNumberType);
        if (std::isnan(value))
            return TBase::RawValue("NaN", 3, rapidjson::kNumberType);
        if (std::isinf(value))
            return value > 0.0 ? TBase::RawValue("Infinity", 8, rapidjson::kNumberType) : TBase::RawValue("-Infinity", 9, rapidjson::kNumberType);
        return TBase::Double(value);
    }
};

typedef rapidjson::Writer<JSONStringBuffer, rapidjson::UTF8<char>, rapidjson::UTF8<char>, JSONAllocator> JSONCompactWriterBase;

class JSONCompactTextWriter : public JSONTextWriter<JSONCompactWriterBase>
{
public:
    using JSONTextWriter<JSONCompactWriterBase>::JSONTextWriter;
};

typedef rapidjson::PrettyWriter<JSONStringBuffer, rapidjson::UTF8<char>, rapidjson::UTF8<char>, JSONAllocator> JSONPrettyWriterBase;

// Four spaces per level.
class JSONPrettyTextWriter : public JSONTextWriter<JSONPrettyWriterBase>
{
public:
    JSONPrettyTextWriter(JSONStringBuffer& buffer, JSONAllocator* allocator) : JSONTextWriter<JSONPrettyWriterBase>(buffer, allocator) { SetIndent(' ', 4); }
};
