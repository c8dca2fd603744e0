/*
 * Compiles a script pattern into a std::regex when the object is constructed and searches inputs
 * with it. The compiled pattern belongs to a process-wide table; the script object keeps only a
 * raw pointer for matching and the slot number that gives the pattern back. Matching reads the
 * pointer without taking the table's lock, so the entry has to stay in place until Finalize clears
 * the pointer and frees the slot.
 */
#include "Platform/Tarnix/Regex.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"

#include <memory>
#include <mutex>
#include <new>
#include <regex>
#include <string>
#include <vector>

namespace Tarnix
{
namespace
{
// Breadth-first matching (libstdc++'s extension): no recursion per input character.
constexpr std::regex::flag_type kSyntax = std::regex::ECMAScript | std::regex_constants::__polynomial;

// The compiled patterns, owned here until their Regex is finalised: static storage, so a pattern
// still in use when the process ends is reachable, not leaked. Any thread.
class PatternTable
{
public:
    // Reuses the slot freed last before growing: with slots 0, 1 and 2 taken and 1 removed, the
    // next pattern gets 1 again. Growing the vector moves only the owning pointers, so the raw
    // pointers held by Regex objects stay valid.
    int32_t Add(std::unique_ptr<std::regex> pattern)
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        if (m_Free.empty())
        {
            m_Slots.push_back(std::move(pattern));
            return int32_t(m_Slots.size() - 1);
        }
        const int32_t slot = m_Free.back();
        m_Free.pop_back();
        m_Slots[size_t(slot)] = std::move(pattern);
        return slot;
    }
    void Remove(int32_t slot)
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Slots[size_t(slot)].reset();
        m_Free.push_back(slot);
    }

private:
    std::mutex m_Lock;
    std::vector<std::unique_ptr<std::regex>> m_Slots;
    std::vector<int32_t> m_Free;
};

PatternTable& Patterns()
{
    static PatternTable s_Table;
    return s_Table;
}
} // namespace

void Regex::Ctor(String* pattern)
{
    if (pattern == nullptr)
        Raise(ArgumentNullException::New("pattern"));
    const std::string text = Utf8Of(pattern);
    std::unique_ptr<std::regex> compiled;
    std::string refusal;
    try
    {
        compiled = std::make_unique<std::regex>(text, kSyntax);
    }
    catch (const std::regex_error& error)
    {
        refusal = "Invalid pattern '" + text + "': " + error.what();
    }
    // The raise waits until the handler has ended and the std::regex_error is gone. A refused
    // pattern leaves here before it takes a slot.
    if (!refusal.empty())
        RaiseWithParameter(ArgumentException::StaticClass(), refusal.c_str(), "pattern");
    // The raw pointer has to be read before the next line moves ownership into the table.
    m_Compiled = compiled.get();
    m_Slot = Patterns().Add(std::move(compiled));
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
    return m_Compiled != nullptr && std::regex_search(input, *static_cast<const std::regex*>(m_Compiled));
}

void Regex::Finalize()
{
    // A repeated call stops here; otherwise the slot would be listed as free twice and handed to
    // two patterns.
    if (m_Compiled == nullptr)
        return;
    m_Compiled = nullptr;
    Patterns().Remove(m_Slot);
}

void RegisterRegex(Image* corlib)
{
    constexpr uint16_t kConstructor = MethodAttributes::Public | MethodAttributes::SpecialName | MethodAttributes::RTSpecialName;
    // The cast picks the String overload of IsMatch for scripts; the std::string one stays for C++
    // callers.
    ClassBuilder<Regex>(corlib, "System.Text.RegularExpressions", "Regex", TypeAttributes::Public | TypeAttributes::Serializable)
        .Field("pattern", &Regex::m_Pattern, FieldAttributes::Family)
        .FieldAs("_compiled", &Regex::m_Compiled, GetClassType(ClassOf<IntPtr>()), FieldAttributes::Private)
        .Field("_slot", &Regex::m_Slot, FieldAttributes::Private)
        .Method(".ctor", &Regex::Ctor, kConstructor)
        .Method("IsMatch", static_cast<bool (Regex::*)(String*)>(&Regex::IsMatch))
        .Method("ToString", &Regex::ToString, MethodAttributes::Public | MethodAttributes::Virtual)
        .Finalizer<&Regex::Finalize>();
}
} // namespace Tarnix
