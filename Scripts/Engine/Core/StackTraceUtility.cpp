/*
 * Builds the text of script stack traces from captured frames and exception chains, and cleans
 * finished trace text line by line. Frames pass from CaptureFrames to FormatStackTraceFrames,
 * whose result is returned alone or appended to the traces of an exception chain.
 * PostprocessStacktrace works on text only and recognises lines by the prefixes and markers in the
 * constants. The formatter and the postprocessor share the project folder, kept with forward
 * slashes, so paths are compared in that form.
 */
#include "Scripts/Engine/Core/StackTraceUtility.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/ShadowStack.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/TypeRef.h"

#include <string_view>

namespace TrelmEngine
{
namespace
{
typedef std::u16string Text;
typedef std::u16string_view TextView;

// The fixed texts, one per role.
const TextView kNamespaceSeparator = u".";
const TextView kMemberSeparator = u":";
const TextView kParameterListOpener = u" (";
const TextView kParameterSeparator = u",";
const TextView kCloser = u")";
const TextView kLocationOpener = u" (at ";
const TextView kLineEnd = u"\n";
const TextView kPathOld = u"\\";
const TextView kPathNew = u"/";
// IsHiddenLocation pairs these two arrays by index: types 0 to 2 and 4 go with the first
// namespace, type 3 with the second. Reordering either array changes which locations are hidden.
const TextView kHiddenNamespaces[2] = {u"TrelmEngine", u"TrelmEngine.Assertions"};
const TextView kHiddenTypes[5] = {u"Debug", u"Logger", u"DebugLogHandler", u"Assert", u"MonoBehaviour"};
const TextView kHiddenMethod = u"print";
const TextView kMessageSeparator = u": ";
const TextView kEnclosingExceptionPrefix = u"Rethrow as ";
const char* const kNullArgumentMessage = "ExtractStringFromExceptionInternal called with null exception";
const char* const kWrongArgumentMessage = "ExtractStringFromExceptionInternal called with an exception that was not of type System.Exception";
// The closing colon makes the type name match in full, so a type named DebugExtra is not taken for
// Debug. The last entry has no such end and matches each MonoBehaviour method whose name starts
// with print.
const TextView kCollapsePrefixes[5] = {u"TrelmEngine.DebugLogHandler:", u"TrelmEngine.Logger:", u"TrelmEngine.Debug:",
                                       u"TrelmEngine.Assertions.Assert:", u"TrelmEngine.MonoBehaviour:print"};
const TextView kDropPrefix = u"(wrapper managed-to-native)";
// There is no colon here, so a longer type name with this beginning stops the output too.
const TextView kStopPrefix = u"TrelmEngine.SetupCoroutine";
const TextView kCutMarker = u" (at";
const TextView kDropTexts[3] = {u"StackTraceUtility:ExtractStackTrace", u"StackTraceUtility:ExtractStringFromExceptionInternal",
                                u"StackTraceUtility:PostprocessStacktrace"};
const TextView kEnclosureStart = u"[";
const TextView kEnclosureEnd = u"]";
// Three characters, the same count that PostprocessStacktrace erases.
const TextView kTrimmedPrefix = u"at ";
const TextView kSpanStart = u" [0x";
const TextView kRemovedText = u"(wrapper remoting-invoke-with-check) ";
// Five characters: the removal takes five from its position.
const TextView kLocationMarker = u" in: ";

// Null and empty strings both become empty text, so callers that must tell them apart test the
// pointer themselves.
Text FromString(const Tarnix::String* text)
{
    return text != nullptr ? Text(text->GetChars(), size_t(text->GetLength())) : Text();
}

// The conversion goes through a newly made runtime string, and null counts as empty.
Text FromUtf8(const char* text)
{
    const Tarnix::String* converted = Tarnix::String::New(text != nullptr ? text : "");
    return FromString(converted);
}

Tarnix::String* NewText(const Text& text)
{
    return Tarnix::String::NewUtf16(text.data(), int32_t(text.size()));
}

bool StartsWith(TextView text, TextView prefix)
{
    // substr shortens the piece when the text is shorter than the prefix, so the comparison fails
    // without a range error.
    return text.substr(0, prefix.size()) == prefix;
}

bool EndsWith(TextView text, TextView suffix)
{
    // The size test must come first: the unsigned subtraction would wrap for a text shorter than
    // the suffix.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Left to right, each match of the text as it was; built anew rather than replaced in place,
// whose inlined copies GCC 12 took for overflows.
void ReplaceAll(Text& text, TextView from, TextView to)
{
    // An empty search text counts as no match. Otherwise each search would succeed at the same
    // place and the loop would not end.
    size_t at = from.empty() ? Text::npos : text.find(from);
    if (at == Text::npos)
        return;
    Text replaced;
    size_t start = 0;
    for (; at != Text::npos; at = text.find(from, start))
    {
        replaced.append(text, start, at - start).append(to);
        // The search resumes behind the match in the source text, so inserted text is not searched
        // again.
        start = at + from.size();
    }
    replaced.append(text, start);
    text = std::move(replaced);
}

// The class library's white space: the Unicode space separators and the control characters
// 9 to 13, 0x85.
bool IsWhiteSpace(char16_t c)
{
    return c == u' ' || (c >= 9 && c <= 13) || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

Text Trim(TextView text)
{
    // The kept range is [first, last). For a text of white space only, first reaches last, the
    // second loop does not run and the result is empty.
    size_t first = 0;
    size_t last = text.size();
    while (first < last && IsWhiteSpace(text[first]))
        ++first;
    while (last > first && IsWhiteSpace(text[last - 1]))
        --last;
    return Text(text.substr(first, last - first));
}

// The frame must have both a method and a declaring type; FormatStackTraceFrames skips the others
// before it asks. Three logging types and the assertion type are hidden whole, but of
// MonoBehaviour only the method print.
bool IsHiddenLocation(const StackTraceFrame& frame)
{
    const Text nameSpace = FromUtf8(frame.declaringType->GetNamespace());
    const Text name = FromUtf8(frame.declaringType->GetName());
    for (int i = 0; i < 3; ++i)
        if (name == kHiddenTypes[i] && nameSpace == kHiddenNamespaces[0])
            return true;
    if (name == kHiddenTypes[3] && nameSpace == kHiddenNamespaces[1])
        return true;
    return FromUtf8(frame.method->GetName()) == kHiddenMethod && name == kHiddenTypes[4] && nameSpace == kHiddenNamespaces[0];
}

bool IsCollapsible(TextView line)
{
    for (TextView prefix : kCollapsePrefixes)
        if (StartsWith(line, prefix))
            return true;
    return false;
}
} // namespace

void StackTraceUtility::Cctor()
{
    Tarnix::Collector::StoreReference(&s_ProjectFolder, Tarnix::String::Empty());
}

void StackTraceUtility::SetProjectFolder(Tarnix::String* folder)
{
    // The type initializer stores an empty folder. Were it to run after this method, it would wipe
    // the folder set here.
    StaticClass()->EnsureInitialized();
    // A null or empty folder stays as given, and later readers treat both as no folder. Any other
    // value is replaced below by its form with forward slashes.
    Tarnix::Collector::StoreReference(&s_ProjectFolder, folder);
    if (folder == nullptr || folder->GetLength() == 0)
        return;
    Text replaced = FromString(folder);
    ReplaceAll(replaced, kPathOld, kPathNew);
    Tarnix::Collector::StoreReference(&s_ProjectFolder, NewText(replaced));
}

std::vector<StackTraceFrame> StackTraceUtility::CaptureFrames(int32_t skip)
{
    std::vector<StackTraceFrame> frames;
    // The first null from the shadow stack ends the walk, so a null at index `skip` gives an empty
    // list.
    for (int32_t i = skip; const Tarnix::Method* method = Tarnix::ShadowStack::GetFrame(i); ++i)
    {
        StackTraceFrame frame;
        frame.method = method;
        frame.declaringType = method->GetClass();
        frames.push_back(frame);
    }
    return frames;
}

std::u16string StackTraceUtility::FormatStackTraceFrames(const std::vector<StackTraceFrame>& frames)
{
    StaticClass()->EnsureInitialized();
    Text b;
    b.reserve(255);
    const Text projectFolder = FromString(s_ProjectFolder);
    for (const StackTraceFrame& frame : frames)
    {
        if (frame.method == nullptr || frame.declaringType == nullptr)
            continue;
        // Without a namespace the separator is left out too, giving "QueuedWork:Invoke ()" rather
        // than a line that starts with a dot.
        const char* nameSpace = frame.declaringType->GetNamespace();
        if (nameSpace != nullptr && *nameSpace != '\0')
            b.append(FromUtf8(nameSpace)).append(kNamespaceSeparator);
        b.append(FromUtf8(frame.declaringType->GetName())).append(kMemberSeparator).append(FromUtf8(frame.method->GetName()));
        b.append(kParameterListOpener);
        for (int32_t i = 0; i < frame.method->GetParameterCount(); ++i)
        {
            if (i > 0)
                b.append(kParameterSeparator);
            // A parameter whose class is not known is written as empty text but keeps its comma,
            // so the number of parameters can still be read from the line.
            const Tarnix::TypeRef* type = frame.method->GetParameterType(i);
            b.append(FromUtf8(type != nullptr && type->klass != nullptr ? type->klass->GetName() : ""));
        }
        b.append(kCloser);
        if (frame.hasFile && !IsHiddenLocation(frame))
        {
            b.append(kLocationOpener);
            Text path = frame.fileName;
            Text replacedPath = path;
            // One character replaces one character, so both copies have equal length and the
            // folder's size fits either. With folder "C:/Work/" (8 characters),
            // "C:\Work\Assets\A.cs" becomes "Assets\A.cs".
            ReplaceAll(replacedPath, kPathOld, kPathNew);
            // The test uses the replaced path; the characters are cut from the path as it was.
            if (!projectFolder.empty() && StartsWith(replacedPath, projectFolder))
                path.erase(0, projectFolder.size());
            b.append(path).append(kMemberSeparator).append(FromUtf8(std::to_string(frame.line).c_str())).append(kCloser);
        }
        b.append(kLineEnd);
    }
    return b;
}

Tarnix::String* StackTraceUtility::ExtractStackTrace()
{
    // A skip of 1 leaves out the innermost recorded frame.
    return NewText(FormatStackTraceFrames(CaptureFrames(1)));
}

bool StackTraceUtility::IsCollapsibleLine(Tarnix::Object* line)
{
    if (line == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object");
    // The cast below is unchecked and relies on this exact class comparison.
    if (line->GetClass() != Tarnix::String::StaticClass())
        Tarnix::RaiseNew(Tarnix::InvalidCastException::StaticClass(), "Specified cast is not valid.");
    return IsCollapsible(FromString(static_cast<Tarnix::String*>(line)));
}

void StackTraceUtility::ExtractStringFromExceptionInternal(Tarnix::Object* exceptionObject, Tarnix::String*& message, Tarnix::String*& stackTrace)
{
    // Both refusals come before anything is written to `message` or `stackTrace`, so the caller's
    // values survive them.
    if (exceptionObject == nullptr)
        Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), kNullArgumentMessage);
    if (!exceptionObject->GetClass()->HasParent(Tarnix::Exception::StaticClass()))
        Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), kWrongArgumentMessage);

    auto* outer = static_cast<Tarnix::Exception*>(exceptionObject);
    Text b;
    // This only sets the initial capacity: twice the outer trace's length, or 512 without a trace.
    b.reserve(outer->GetStackTrace() != nullptr ? 2 * size_t(outer->GetStackTrace()->GetLength()) : 512);
    Text messageText;
    Text accumulated;
    for (Tarnix::Exception* e = outer; e != nullptr; e = e->m_InnerException)
    {
        Text s = FromString(e->GetStackTrace());
        if (!accumulated.empty())
            s.append(kLineEnd).append(accumulated);
        Text m = FromUtf8(e->GetClass()->GetName());
        const Text ownMessage = FromString(e->GetMessage());
        // The trimmed copy serves only the test; the message is appended with its own white space.
        if (e->GetMessage() != nullptr && !Trim(ownMessage).empty())
            m.append(kMessageSeparator).append(ownMessage);
        // Overwritten on each pass, so the innermost exception's text remains.
        messageText = m;
        // Only an exception that encloses another gets a heading here. The innermost one is named
        // by the separate message instead.
        if (e->m_InnerException != nullptr)
            accumulated = Text(kEnclosingExceptionPrefix).append(m).append(kLineEnd).append(s);
        else
            accumulated = s;
    }
    // The line end is added even when no exception had a trace, so the result then starts with it.
    b.append(accumulated).append(kLineEnd);
    // The stack at the time of this call follows the exceptions' own traces.
    b.append(FormatStackTraceFrames(CaptureFrames(1)));
    message = NewText(messageText);
    stackTrace = NewText(b);
}

Tarnix::String* StackTraceUtility::PostprocessStacktrace(Tarnix::String* textObject, bool strip)
{
    StaticClass()->EnsureInitialized();
    if (textObject == nullptr)
        return Tarnix::String::Empty();
    const Text text = FromString(textObject);
    std::vector<Text> lines;
    // Splits at each line feed; trimming also removes the carriage return of a CR LF pair. A text
    // ending in a line feed yields a last empty entry, which is not written but still counts as a
    // following line in the collapse step.
    for (size_t start = 0;;)
    {
        const size_t end = text.find(u'\n', start);
        lines.push_back(Trim(TextView(text).substr(start, end == Text::npos ? Text::npos : end - start)));
        if (end == Text::npos)
            break;
        start = end + 1;
    }
    const Text projectFolder = FromString(s_ProjectFolder);
    Text b;
    b.reserve(text.size());
    for (size_t j = 0; j < lines.size(); ++j)
    {
        Text line = lines[j];
        if (line.empty() || StartsWith(line, kDropPrefix))
            continue;
        if (strip)
        {
            // Ends the output at this line; everything after it is discarded, not just the line
            // itself.
            if (StartsWith(line, kStopPrefix))
                break;
            // In a run of logging lines only the last is kept, and it loses its location. With
            // Debug:Log, Logger:Log (at L.cs:1), Player:Update, the first is skipped and the
            // second is cut at " (at". The look-ahead reads the trimmed input line, not the edited
            // one.
            if (j + 1 < lines.size() && IsCollapsible(line))
            {
                if (IsCollapsible(lines[j + 1]))
                    continue;
                const size_t cut = line.find(kCutMarker);
                if (cut != Text::npos)
                    line.erase(cut);
            }
        }
        bool dropped = false;
        // These texts are searched anywhere in the line, and the rule holds with or without
        // `strip`.
        for (TextView drop : kDropTexts)
            dropped = dropped || line.find(drop) != Text::npos;
        if (dropped)
            continue;
        if (strip && StartsWith(line, kEnclosureStart) && EndsWith(line, kEnclosureEnd))
            continue;
        if (StartsWith(line, kTrimmedPrefix))
            line.erase(0, 3);
        // Erases from the space before the bracket through the closing bracket, so "Update ()
        // [0x0001a] in: A.cs" becomes "Update () in: A.cs". With no closing bracket the line stays
        // as it is.
        const size_t spanStart = line.find(kSpanStart);
        if (spanStart != Text::npos)
        {
            const size_t spanEnd = line.find(kEnclosureEnd, spanStart);
            if (spanEnd != Text::npos && spanEnd > spanStart)
                line.erase(spanStart, spanEnd - spanStart + 1);
        }
        ReplaceAll(line, kRemovedText, u"");
        // Must come before the folder is removed: the stored folder has forward slashes and would
        // not match a path with backslashes.
        ReplaceAll(line, kPathOld, kPathNew);
        // Unlike the formatter, which cuts the folder only from the start of a path, this removes
        // it wherever it occurs in the line.
        if (!projectFolder.empty())
            ReplaceAll(line, projectFolder, u"");
        for (char16_t& c : line)
            if (c == u'\\')
                c = u'/';
        // The last marker is taken, and what follows it up to the line's end becomes the location.
        // " in: Assets/Player.cs:12" turns into " (at Assets/Player.cs:12)".
        const size_t marker = line.rfind(kLocationMarker);
        if (marker != Text::npos)
        {
            line.erase(marker, 5);
            line.insert(marker, kLocationOpener);
            line.append(kCloser);
        }
        b.append(line).append(kLineEnd);
    }
    return NewText(b);
}

void RegisterStackTraceUtility(Tarnix::Image* coreModule)
{
    using namespace Tarnix;
    // Abstract together with sealed is how the class library's metadata marks a static class.
    // Out(1) and Out(2) count parameters from zero and so mark `message` and `stackTrace`.
    ClassBuilder<StackTraceUtility>(coreModule, "TrelmEngine", "StackTraceUtility", TypeAttributes::Public | TypeAttributes::Abstract | TypeAttributes::Sealed)
        .StaticField("projectFolder", &StackTraceUtility::s_ProjectFolder, FieldAttributes::Private | FieldAttributes::Static)
        .TypeInitializer<&StackTraceUtility::Cctor>()
        .Method("SetProjectFolder", &StackTraceUtility::SetProjectFolder)
        .Method("ExtractStackTrace", &StackTraceUtility::ExtractStackTrace)
        .Method("IsCollapsibleLine", &StackTraceUtility::IsCollapsibleLine)
        .Method("ExtractStringFromExceptionInternal", &StackTraceUtility::ExtractStringFromExceptionInternal).Out(1).Out(2)
        .Method("PostprocessStacktrace", &StackTraceUtility::PostprocessStacktrace);
}
} // namespace TrelmEngine
