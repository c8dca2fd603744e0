// The conversions of stored basic values to the requested type, registered at start-up: floating
// point both ways and from "int", every integer and "bool" into every other (narrowing keeps the
// low bits, signed values widen with their sign, any value to "bool" is value != 0), and type IDs
// into runtime types. A stored "SInt64" has no conversion.
#include "Runtime/Serialize/TransferFunctions/SafeBinaryReadConversions.h"

#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

#include <type_traits>

namespace
{
    // A stored "bool" is a byte of any value.
    typedef uint8_t StoredBool;

    template<class From, class To>
    int Convert(void* destination, SafeBinaryRead& reader)
    {
        From stored {};
        reader.ReadCurrentValue(&stored, sizeof(From));
        if constexpr (std::is_same_v<To, bool>)
            *static_cast<To*>(destination) = stored != 0;
        else
            *static_cast<To*>(destination) = static_cast<To>(stored);
        return 1;
    }

    template<class From>
    int ConvertToType(void* destination, SafeBinaryRead& reader)
    {
        From stored {};
        reader.ReadCurrentValue(&stored, sizeof(From));
        const int32_t classID = int32_t(stored);
        *static_cast<const TypeRecord**>(destination) = classID == -1 ? nullptr : GetTypeManager().FindTypeByClassID(classID);
        return 1;
    }

    template<class To>
    void RegisterIntegersTo(const char* to)
    {
        RegisterConversionFunction("UInt64", to, &Convert<uint64_t, To>);
        RegisterConversionFunction("int", to, &Convert<int32_t, To>);
        RegisterConversionFunction("unsigned int", to, &Convert<uint32_t, To>);
        RegisterConversionFunction("UInt16", to, &Convert<uint16_t, To>);
        RegisterConversionFunction("SInt16", to, &Convert<int16_t, To>);
        RegisterConversionFunction("UInt8", to, &Convert<uint8_t, To>);
        RegisterConversionFunction("SInt8", to, &Convert<int8_t, To>);
        RegisterConversionFunction("bool", to, &Convert<StoredBool, To>);
    }
}

void RegisterBuiltinConversionFunctions()
{
    RegisterConversionFunction("float", "double", &Convert<float, double>);
    RegisterConversionFunction("double", "float", &Convert<double, float>);
    RegisterConversionFunction("int", "float", &Convert<int32_t, float>);
    RegisterIntegersTo<uint64_t>("UInt64");
    RegisterIntegersTo<int64_t>("SInt64");
    RegisterIntegersTo<int32_t>("int");
    RegisterIntegersTo<uint32_t>("unsigned int");
    RegisterIntegersTo<uint16_t>("UInt16");
    RegisterIntegersTo<int16_t>("SInt16");
    RegisterIntegersTo<uint8_t>("UInt8");
    RegisterIntegersTo<int8_t>("SInt8");
    RegisterIntegersTo<bool>("bool");
    RegisterConversionFunction("SInt16", "Type*", &ConvertToType<int16_t>);
    RegisterConversionFunction("UInt16", "Type*", &ConvertToType<uint16_t>);
    RegisterConversionFunction("int", "Type*", &ConvertToType<int32_t>);
    RegisterConversionFunction("unsigned int", "Type*", &ConvertToType<uint32_t>);
}
