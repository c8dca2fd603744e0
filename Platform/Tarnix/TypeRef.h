#pragma once
// A type reference: a class together with the by-reference and parameter-attribute bits, as
// used for fields, parameters and results. Every class owns its three references (plain,
// by-ref, out); they live as long as the class and compare by address.
#include "Platform/Tarnix/MetadataFlags.h"

namespace Tarnix
{
class Class;

struct TypeRef
{
    Class* klass = nullptr;
    ElementType kind = ElementType::End;
    bool byRef = false;
    uint16_t attributes = 0; // ParamAttributes

    bool IsOut() const { return byRef && (attributes & ParamAttributes::Out) != 0; }
};
} // namespace Tarnix
