/*
 * Turns shader source into a list of function descriptions. Compile strips comments, runs the
 * conditional directives, splits the remaining text into tokens, collects the structs' attribute
 * fields and then scans the top level for functions; each step reads what an earlier one made, so
 * the order is fixed. Line breaks survive the first two steps so that errors can name the caller's
 * line. newFunctionWithName copies an entry into an object that does not need the library
 * afterwards. CPU kernels live apart, in a process-wide table keyed by name under its own mutex.
 */
#include "Platform/Metal/MTLLibrary.h"

#include "Platform/Foundation/NSError.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLStandInInternal.h"

#include <cctype>
#include <cstring>
#include <map>
#include <mutex>

namespace
{
    // ------------------------------------------------------------ preprocessing
    std::string StripComments(const std::string& source)
    {
        std::string out;
        out.reserve(source.size());
        for (size_t i = 0; i < source.size(); ++i)
        {
            if (source.compare(i, 2, "//") == 0)
            {
                while (i < source.size() && source[i] != '\n')
                    ++i;
                // Puts back the line break that ended the comment, because the loop's ++i then
                // steps over it.
                if (i < source.size())
                    out += '\n';
            }
            else if (source.compare(i, 2, "/*") == 0)
            {
                const size_t end = source.find("*/", i + 2);
                // An unclosed block comment runs to the end of the source and is not reported.
                const size_t stop = end == std::string::npos ? source.size() : end + 2;
                for (size_t j = i; j < stop; ++j)
                    if (source[j] == '\n')
                        out += '\n'; // keep line numbers
                // One short of stop, as the loop's ++i moves on to the first character after the
                // comment.
                i = stop - 1;
            }
            else
                out += source[i];
        }
        return out;
    }

    // Runs the conditional directives over one source. The caller fills macros before Run, and
    // #define and #undef change them on the way. They serve the conditions only: names in the
    // emitted text are not replaced by their values.
    struct Preprocessor
    {
        std::map<std::string, std::string> macros;
        std::string error;
        int errorLine = 0;

        // #if expressions: integers, names (their value, 0 when undefined), defined(NAME),
        // ! && || == != < > <= >= + - and parentheses.
        struct Expression
        {
            // Both are references, so an Expression must not outlive the text it parses; Evaluate
            // keeps one for a single call.
            const Preprocessor& pp;
            const std::string& text;
            size_t at = 0;
            bool failed = false;

            // Arithmetic wraps, as the preprocessor's 64-bit integers do, never overflowing.
            static long Wrap(uint64_t v) { long out; std::memcpy(&out, &v, sizeof(out)); return out; }
            void Skip() { while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at; }
            // Skips spaces, then moves on only when the token matches, so callers can try one
            // token after another. It compares a prefix, so a longer operator has to be tried
            // before a shorter one that begins it.
            bool Take(const char* token)
            {
                Skip();
                const size_t n = std::char_traits<char>::length(token);
                if (text.compare(at, n, token) != 0)
                    return false;
                at += n;
                return true;
            }
            std::string Name()
            {
                Skip();
                const size_t start = at;
                while (at < text.size() && (std::isalnum(static_cast<unsigned char>(text[at])) || text[at] == '_'))
                    ++at;
                return text.substr(start, at - start);
            }
            // Reads one operand. Parentheses, ! and - raise depth, and going past 64 sets failed,
            // so deeply nested input ends in an error instead of exhausting the stack.
            long Primary(int depth)
            {
                Skip();
                if (depth > 64 || at >= text.size())
                    return failed = true, 0;
                if (Take("("))
                {
                    const long v = Or(depth + 1);
                    if (!Take(")"))
                        failed = true;
                    return v;
                }
                if (Take("!"))
                    return !Primary(depth + 1);
                // Subtracting as uint64_t keeps the negation of the smallest long defined.
                if (Take("-"))
                    return Wrap(0 - uint64_t(Primary(depth + 1)));
                if (std::isdigit(static_cast<unsigned char>(text[at])))
                {
                    long v = 0;
                    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
                        v = Wrap(uint64_t(v) * 10 + uint64_t(text[at++] - '0'));
                    while (at < text.size() && std::isalpha(static_cast<unsigned char>(text[at])))
                        ++at; // suffixes (1u, 2L)
                    return v;
                }
                const std::string name = Name();
                if (name.empty())
                    return failed = true, 0;
                // Both defined NAME and defined(NAME) are accepted; the closing parenthesis is
                // required only after an opening one.
                if (name == "defined")
                {
                    const bool paren = Take("(");
                    const std::string what = Name();
                    if (what.empty() || (paren && !Take(")")))
                        failed = true;
                    return pp.macros.count(what) != 0;
                }
                auto found = pp.macros.find(name);
                if (found == pp.macros.end())
                    return 0;
                // Only an integer at the start of the value counts: 0x10 gives 16, while an empty
                // value or the name of another macro gives 0.
                return std::strtol(found->second.c_str(), nullptr, 0);
            }
            long Additive(int depth)
            {
                long v = Primary(depth);
                for (;;)
                {
                    // Operators of one rank group from the left: 7 - 2 - 1 is 5 - 1 = 4.
                    if (Take("+")) v = Wrap(uint64_t(v) + uint64_t(Primary(depth)));
                    else if (Take("-")) v = Wrap(uint64_t(v) - uint64_t(Primary(depth)));
                    else return v;
                }
            }
            long Relational(int depth)
            {
                long v = Additive(depth);
                for (;;)
                {
                    // The two-character operators come first. Otherwise < would match the start of
                    // <= and leave the =, which cannot begin an operand.
                    if (Take("<=")) v = v <= Additive(depth);
                    else if (Take(">=")) v = v >= Additive(depth);
                    else if (Take("<")) v = v < Additive(depth);
                    else if (Take(">")) v = v > Additive(depth);
                    else return v;
                }
            }
            long Equality(int depth)
            {
                long v = Relational(depth);
                for (;;)
                {
                    if (Take("==")) v = v == Relational(depth);
                    else if (Take("!=")) v = v != Relational(depth);
                    else return v;
                }
            }
            long And(int depth)
            {
                long v = Equality(depth);
                // The new operand stands to the left of && so that it is parsed even when v is
                // already 0. Short-circuiting past it would leave its text unread, and Evaluate
                // would then report an error. Or does the same for ||.
                while (Take("&&"))
                    v = Equality(depth) && v;
                return v;
            }
            long Or(int depth)
            {
                long v = And(depth);
                while (Take("||"))
                    v = And(depth) || v;
                return v;
            }
        };

        bool Evaluate(const std::string& text, int line)
        {
            Expression e{*this, text};
            const long v = e.Or(0);
            e.Skip();
            // Text left after a complete expression, as in "1 2", is an error, and so is an #if
            // with nothing behind it.
            if (e.failed || e.at != text.size())
            {
                Fail(line, "invalid preprocessor expression '" + text + "'");
                return false;
            }
            return v != 0;
        }

        // The first message wins. Run's loop stops once one is set, and its check for open
        // conditionals is then skipped.
        void Fail(int line, std::string message)
        {
            if (error.empty())
                error = std::move(message), errorLine = line;
        }

        // The active lines of the source; "" with error set on failure.
        std::string Run(const std::string& source)
        {
            // One open conditional. taken records that a branch has been chosen, which keeps later
            // ones off; parentActive keeps all branches off inside a skipped block; line is where
            // the conditional began, for the unterminated error.
            struct Level { bool active; bool taken; bool parentActive; int line; };
            std::vector<Level> levels;
            std::string out;
            size_t start = 0;
            int line = 0;
            auto active = [&] { return levels.empty() || levels.back().active; };
            // With <=, an empty source, or the empty line after a final line break, still gets its
            // one pass; the breaks on end == source.size() then leave the loop.
            while (start <= source.size() && error.empty())
            {
                size_t end = source.find('\n', start);
                if (end == std::string::npos)
                    end = source.size();
                const std::string text = source.substr(start, end - start);
                ++line;
                start = end + 1;
                size_t i = text.find_first_not_of(" \t\r");
                if (i == std::string::npos || text[i] != '#')
                {
                    if (active())
                        out += text;
                    // A skipped line still gives a line break, as a directive does below, so later
                    // text stays on its line.
                    out += '\n';
                    if (end == source.size())
                        break;
                    continue;
                }
                i = text.find_first_not_of(" \t", i + 1);
                // An opening parenthesis ends the name too, so #if(LEVEL) is read as "if" with
                // "(LEVEL)" as the rest.
                const size_t nameEnd = i == std::string::npos ? text.size() : text.find_first_of(" \t\r(", i);
                const std::string directive = i == std::string::npos ? "" : text.substr(i, nameEnd - i);
                std::string rest = nameEnd >= text.size() ? "" : text.substr(nameEnd);
                rest.erase(0, rest.find_first_not_of(" \t"));
                rest.erase(rest.find_last_not_of(" \t\r") + 1);
                out += '\n';
                if (directive == "if" || directive == "ifdef" || directive == "ifndef")
                {
                    const bool parent = active();
                    bool value = false;
                    // Inside a skipped block the condition is not evaluated, so a malformed one
                    // there is no error. #ifdef and #ifndef compare "is defined" with "should be
                    // defined": for #ifndef of an unknown name that is false == false, so the
                    // branch is on.
                    if (parent)
                        value = directive == "if" ? Evaluate(rest, line) : (macros.count(rest.substr(0, rest.find_first_of(" \t"))) != 0) == (directive == "ifdef");
                    levels.push_back({parent && value, value, parent, line});
                }
                else if (directive == "elif")
                {
                    if (levels.empty())
                        return Fail(line, "#elif without #if"), std::string();
                    Level& l = levels.back();
                    // Evaluated only while no earlier branch was chosen. With LEVEL at 2, #if
                    // LEVEL == 1, #elif LEVEL == 2, #elif LEVEL > 0 takes the second branch and
                    // does not evaluate the third.
                    const bool value = l.parentActive && !l.taken && Evaluate(rest, line);
                    l.active = value;
                    l.taken = l.taken || value;
                }
                else if (directive == "else")
                {
                    if (levels.empty())
                        return Fail(line, "#else without #if"), std::string();
                    Level& l = levels.back();
                    l.active = l.parentActive && !l.taken;
                    // Set whether or not this branch is on, so nothing after #else can become
                    // active at this level.
                    l.taken = true;
                }
                else if (directive == "endif")
                {
                    if (levels.empty())
                        return Fail(line, "#endif without #if"), std::string();
                    levels.pop_back();
                }
                else if (!active())
                    ;
                else if (directive == "define")
                {
                    // Reached only in active text: the empty branch above swallows other
                    // directives in skipped blocks, after the conditionals, which must be tracked
                    // even there. "LEVEL 2" splits at 5 into LEVEL and "2", "F(x) x" is stored as
                    // F with "(x) x", and a bare name gets an empty value.
                    const size_t split = rest.find_first_of(" \t(");
                    macros[rest.substr(0, split)] = split == std::string::npos ? "" : rest.substr(rest.find_first_not_of(" \t", split) == std::string::npos ? rest.size() : rest.find_first_not_of(" \t", split));
                }
                else if (directive == "undef")
                    macros.erase(rest);
                else if (directive == "error")
                    Fail(line, rest.empty() ? "#error" : rest);
                // #include, #pragma, #line and the rest change nothing the stand-in reads.
                if (end == source.size())
                    break;
            }
            // Names the innermost conditional still open, by the line it began on.
            if (error.empty() && !levels.empty())
                Fail(levels.back().line, "unterminated conditional directive");
            return out;
        }
    };

    // ------------------------------------------------------------ scanning
    struct Token
    {
        // For an attribute, the text without its brackets and outer spaces. Scans test the flag as
        // well, since the text alone does not tell an attribute from a word.
        std::string text;
        bool attribute = false; // the inside of [[ ... ]]
    };

    std::vector<Token> Tokenise(const std::string& text)
    {
        std::vector<Token> tokens;
        for (size_t i = 0; i < text.size();)
        {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            if (std::isspace(c))
                ++i;
            else if (text.compare(i, 2, "[[") == 0)
            {
                const size_t end = text.find("]]", i + 2);
                // Without a closing ]] the attribute takes the rest of the text.
                const size_t stop = end == std::string::npos ? text.size() : end;
                // Spaces inside the brackets are allowed: [[ attribute(0) ]].
                size_t first = i + 2, last = stop;
                while (first < last && std::isspace(static_cast<unsigned char>(text[first])))
                    ++first;
                while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1])))
                    --last;
                tokens.push_back({text.substr(first, last - first), true});
                i = stop == text.size() ? stop : stop + 2;
            }
            else if (std::isalnum(c) || c == '_')
            {
                // Numbers are read as words too, so 1.5 becomes the three tokens 1, . and 5.
                const size_t start = i;
                while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_'))
                    ++i;
                tokens.push_back({text.substr(start, i - start)});
            }
            else
                tokens.push_back({std::string(1, text[i++])});
        }
        return tokens;
    }

    // Takes a scalar name with an optional width of 2 to 4 and relies on the vector types
    // following their scalar in value: float3 is 3 + ('3' - '1') = 5, and packed_float3 gives the
    // same. Matrices such as float4x4 and unknown names give 0.
    MTLDataType DataType(std::string name)
    {
        if (name.compare(0, 7, "packed_") == 0)
            name.erase(0, 7);
        struct Row { const char* name; MTLDataType first; };
        static const Row kRows[] = {
            {"float", 3}, {"half", 16}, {"int", 29}, {"uint", 33}, {"short", 37}, {"ushort", 41}, {"char", 45}, {"uchar", 49},
        };
        for (const Row& row : kRows)
        {
            const size_t n = std::char_traits<char>::length(row.name);
            if (name.compare(0, n, row.name) != 0)
                continue;
            const std::string width = name.substr(n);
            if (width.empty())
                return row.first;
            if (width.size() == 1 && width[0] >= '2' && width[0] <= '4')
                return row.first + MTLDataType(width[0] - '1');
        }
        return name == "bool" ? 53 : 0;
    }

    // The [[attribute(n)]] fields of each struct.
    std::map<std::string, std::vector<MTLVertexAttribute>> Structs(const std::vector<Token>& t)
    {
        // A struct without attribute fields still gets an entry, with an empty list.
        std::map<std::string, std::vector<MTLVertexAttribute>> structs;
        for (size_t i = 0; i + 2 < t.size(); ++i)
        {
            if (t[i].attribute || t[i].text != "struct" || t[i + 2].text != "{")
                continue;
            std::vector<MTLVertexAttribute>& fields = structs[t[i + 1].text];
            // Points into t, which does not change while the pointers are held.
            std::vector<const Token*> member;
            for (size_t j = i + 3; j < t.size() && t[j].text != "}"; ++j)
            {
                if (t[j].text != ";" || t[j].attribute)
                {
                    member.push_back(&t[j]);
                    continue;
                }
                // type name [[attribute(n)]] ;
                for (size_t k = 0; k < member.size(); ++k)
                    if (member[k]->attribute && member[k]->text.compare(0, 10, "attribute(") == 0 && k >= 2)
                    {
                        // In "float3 position [[attribute(0)]];" the attribute is at k = 2, the
                        // name one token before it and the type two before, giving position, index
                        // 0, type 5. Requiring k >= 2 keeps both look-backs in range. The offset
                        // 10 is the length of "attribute(".
                        MTLVertexAttribute a;
                        a.name = member[k - 1]->text;
                        a.attributeIndex = std::strtoull(member[k]->text.c_str() + 10, nullptr, 10);
                        a.attributeType = DataType(member[k - 2]->text);
                        fields.push_back(a);
                    }
                member.clear();
            }
        }
        return structs;
    }

    std::mutex s_KernelMutex;
    std::map<std::string, MTLStandInKernel>& Kernels()
    {
        // Built on first use, so a kernel can be registered during static initialisation. Hold
        // s_KernelMutex for as long as the reference is used.
        static std::map<std::string, MTLStandInKernel> kernels;
        return kernels;
    }
}

MTLLibrary* MTLLibrary::Compile(MTLDevice* device, const std::string& source, const MTLCompileOptions* options, NSError** error)
{
    Preprocessor pp;
    // Fast math counts as on when there are no options. Its macro goes in before the options' own,
    // so an option of the same name replaces it.
    const bool fastMath = options == nullptr || options->fastMathEnabled();
    if (fastMath)
        pp.macros["__FAST_MATH__"] = "1";
    // An option macro with an empty value becomes 1, so it passes #if NAME; a bare #define NAME in
    // the source keeps an empty value and gives 0 there.
    if (options != nullptr)
        for (const auto& [name, value] : options->preprocessorMacros())
            pp.macros[name] = value.empty() ? "1" : value;
    const std::string text = pp.Run(StripComments(source));
    if (!pp.error.empty())
    {
        // The caller owns the new error's one reference and releases it. A caller that passes no
        // error pointer learns of the failure from the null result alone.
        if (error != nullptr)
            *error = new NSError("MTLLibraryErrorDomain", 3, "program_source:" + std::to_string(pp.errorLine) + ": error: " + pp.error, "Compilation failed");
        return nullptr;
    }
    const std::vector<Token> tokens = Tokenise(text);
    const auto structs = Structs(tokens);
    MTLLibrary* library = new MTLLibrary();
    library->m_Device = device;
    library->m_FastMath = fastMath;
    // The text as passed in, before stripping. The library and its functions share this one copy.
    library->m_Source = std::make_shared<const std::string>(source);
    int depth = 0;
    for (size_t i = 0; i < tokens.size(); ++i)
    {
        // Only a word outside braces and parentheses can start a function. After recording one,
        // the loop does not jump ahead: it walks the parameters and body too, which brings depth
        // back to 0 behind them.
        const Token& t = tokens[i];
        if (t.text == "{" || t.text == "(")
            ++depth;
        else if (t.text == "}" || t.text == ")")
            --depth;
        if (depth != 0 || t.attribute || (t.text != "vertex" && t.text != "fragment" && t.text != "kernel"))
            continue;
        Entry entry;
        entry.type = t.text == "vertex" ? MTLFunctionTypeVertex : t.text == "fragment" ? MTLFunctionTypeFragment : MTLFunctionTypeKernel;
        entry.patchType = MTLPatchTypeNone;
        entry.patchControlPoints = 0;
        if (i > 0 && tokens[i - 1].attribute && tokens[i - 1].text.compare(0, 6, "patch(") == 0)
        {
            // The attribute just before the qualifier declares the patch: "patch(quad, 4)" gives a
            // quad with 4 control points, read after the comma. Without a comma the count is 0,
            // and a patch without "quad" in it is a triangle.
            const std::string& patch = tokens[i - 1].text;
            entry.patchType = patch.find("quad") != std::string::npos ? MTLPatchTypeQuad : MTLPatchTypeTriangle;
            const size_t comma = patch.find(',');
            entry.patchControlPoints = comma == std::string::npos ? 0 : std::strtoll(patch.c_str() + comma + 1, nullptr, 10);
        }
        // The name is the last plain token before the parameter list: in "vertex VSOut vsMain(VSIn
        // in [[stage_in]])" that is vsMain. Attributes are one token each, so the parentheses
        // inside them do not end the search.
        size_t open = i + 1;
        while (open < tokens.size() && (tokens[open].text != "(" || tokens[open].attribute))
            ++open;
        if (open >= tokens.size() || open == i + 1)
            continue;
        size_t nameAt = open - 1;
        while (nameAt > i && tokens[nameAt].attribute)
            --nameAt;
        entry.name = tokens[nameAt].text;
        // Parameters: the one marked [[stage_in]] names the struct of the stage inputs.
        int paren = 0;
        std::vector<const Token*> parameter;
        for (size_t j = open; j < tokens.size(); ++j)
        {
            const Token& p = tokens[j];
            if (!p.attribute && p.text == "(")
                ++paren;
            else if (!p.attribute && p.text == ")")
                --paren;
            // A parameter ends at a comma directly inside the list or at the parenthesis that
            // closes it; commas in nested parentheses have paren above 1 and do not split.
            const bool ends = (paren == 1 && !p.attribute && p.text == ",") || paren == 0;
            if (!ends && j != open)
                parameter.push_back(&p);
            if (!ends)
                continue;
            // The mark follows the type, so the whole parameter is searched for it before its
            // tokens are looked up.
            bool stageIn = false;
            for (const Token* part : parameter)
                stageIn = stageIn || (part->attribute && part->text == "stage_in");
            for (const Token* part : parameter)
            {
                auto found = part->attribute ? structs.end() : structs.find(part->text);
                if (stageIn && found != structs.end())
                {
                    // A copy of the struct's fields, so the patch flag set below does not reach
                    // other functions that take the same struct.
                    entry.attributes = found->second;
                    break;
                }
            }
            parameter.clear();
            if (paren == 0)
                break;
        }
        if (entry.patchType != MTLPatchTypeNone)
            for (MTLVertexAttribute& a : entry.attributes)
                a.isPatchControlPointData = true;
        library->m_Functions.push_back(std::move(entry));
    }
    return library;
}

std::vector<std::string> MTLLibrary::functionNames() const
{
    // Names come in source order, and a name found twice is listed twice; newFunctionWithName
    // makes the first of them.
    std::vector<std::string> names;
    for (const Entry& entry : m_Functions)
        names.push_back(entry.name);
    return names;
}

MTLFunction* MTLLibrary::newFunctionWithName(const std::string& name) const
{
    // Called before the search, so a name that is not found is counted too.
    MTLStandInCount("newFunctionWithName:");
    for (const Entry& entry : m_Functions)
        if (entry.name == name)
        {
            // Has its own copy of the entry's values and shares the source text, so it stays
            // usable after the library is released.
            MTLFunction* function = new MTLFunction();
            function->m_Device = m_Device;
            function->m_Name = entry.name;
            function->m_Type = entry.type;
            function->m_PatchType = entry.patchType;
            function->m_PatchControlPoints = entry.patchControlPoints;
            function->m_Attributes = entry.attributes;
            function->m_FastMath = m_FastMath;
            function->m_LibrarySource = m_Source;
            return function;
        }
    return nullptr;
}

bool MTLFunction::respondsToSelector(std::string_view selector) const
{
    // The setter is reported only when the protocol declares it on the current system; for any
    // other selector the answer is false.
    return selector == "setLabel:" && MTLProtocolDeclaresInstanceMethod("MTLFunction", "setLabel:");
}

void MTLStandInRegisterKernel(const std::string& name, MTLStandInKernel kernel)
{
    std::lock_guard<std::mutex> lock(s_KernelMutex);
    // Registering a name again replaces its kernel, and unbinding an unknown name does nothing.
    if (kernel)
        Kernels()[name] = std::move(kernel);
    else
        Kernels().erase(name);
}

MTLStandInKernel MTLStandInFindKernel(const std::string& name)
{
    std::lock_guard<std::mutex> lock(s_KernelMutex);
    auto found = Kernels().find(name);
    // Returns a copy made under the lock, so the caller can run it without the lock while another
    // thread rebinds the name. An unknown name gives an empty function, which has to be tested
    // before it is called.
    return found == Kernels().end() ? MTLStandInKernel() : found->second;
}
