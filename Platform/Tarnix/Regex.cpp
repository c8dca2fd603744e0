#include "Platform/Tarnix/Regex.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Hooks.h"
#include "Platform/Tarnix/String.h"

#include <new>
#include <regex>
#include <string>

namespace Tarnix
{
namespace
{
// Breadth-first matching (libstdc++'s extension): no recursion per input character.
constexpr std::regex::flag_type kSyntax = std::regex::ECMAScript | std::regex_constants::__polynomial;

const std::regex& CompiledOf(const Regex& regex)
{
    return *static_cast<const std::regex*>(regex.m_Compiled);
}
} // namespace

void Regex::Ctor(String* pattern)
{
    if (pattern == nullptr)
        Raise(ArgumentNullException::New("pattern"));
    const std::string text = Utf8Of(pattern);
    void* memory = MetaAllocate(sizeof(std::regex), alignof(std::regex), __FILE__, __LINE__);
    if (memory == nullptr)
        throw std::bad_alloc();
    std::string refusal;
    try
    {
        m_Compiled = new (memory) std::regex(text, kSyntax);
    }
    catch (const std::regex_error& error)
    {
        refusal = "Invalid pattern '" + text + "': " + error.what();
    }
    if (!refusal.empty())
    {
        MetaFree(memory, __FILE__, __LINE__);
        RaiseWithParameter(ArgumentException::StaticClass(), refusal.c_str(), "pattern");
    }
    Collector::StoreReference(&m_Pattern, pattern);
}

Regex* Regex::New(String* pattern)
{
    Regex* regex = static_cast<Regex*>(StaticClass()->NewObject());
    if (regex == nullptr)
        throw std::bad_alloc();
    regex->Ctor(pattern);
    return regex;
}

bool Regex::IsMatch(String* input)
{
    if (input == nullptr)
        Raise(ArgumentNullException::New("input"));
    return IsMatch(Utf8Of(input));
}

bool Regex::IsMatch(const std::string& input) const
{
    return m_Compiled != nullptr && std::regex_search(input, CompiledOf(*this));
}

void Regex::Finalize()
{
    if (m_Compiled == nullptr)
        return;
    static_cast<std::regex*>(m_Compiled)->~basic_regex();
    MetaFree(m_Compiled, __FILE__, __LINE__);
    m_Compiled = nullptr;
}

void RegisterRegex(Image* corlib)
{
    constexpr uint16_t kConstructor = MethodAttributes::Public | MethodAttributes::SpecialName | MethodAttributes::RTSpecialName;
    ClassBuilder<Regex>(corlib, "System.Text.RegularExpressions", "Regex", TypeAttributes::Public | TypeAttributes::Serializable)
        .Field("pattern", &Regex::m_Pattern, FieldAttributes::Family)
        .FieldAs("_compiled", &Regex::m_Compiled, GetClassType(ClassOf<IntPtr>()), FieldAttributes::Private)
        .Method(".ctor", &Regex::Ctor, kConstructor)
        .Method("IsMatch", static_cast<bool (Regex::*)(String*)>(&Regex::IsMatch))
        .Method("ToString", &Regex::ToString, MethodAttributes::Public | MethodAttributes::Virtual)
        .Finalizer<&Regex::Finalize>();
}
} // namespace Tarnix
