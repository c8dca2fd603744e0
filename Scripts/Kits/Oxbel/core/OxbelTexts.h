#pragma once
// The kit's fixed texts: log messages and their parts, the names entries print as, and the
// markers of its text formats. One place, so that readers and writers of a text agree.
namespace Oxbel::Texts
{
// Callback lists: a method not found ("<start><method><on><target type>").
inline constexpr const char* kMissingMethodStart = "Could not find method '";
inline constexpr const char* kMissingMethodOn = "' on ";
// A method with a result ("<target type><separator><method><closing>").
inline constexpr const char* kMemberSeparator = ".";
inline constexpr const char* kMustReturnVoid = " must have a 'void' return type.";
// Arguments that do not fit the method.
inline constexpr const char* kCallFailedStart = "Failed to call ";
inline constexpr const char* kCallFailedCause = ": ";
inline constexpr const char* kExpectedTypes = "\n  Expected: ";
inline constexpr const char* kReceivedTypes = "\n  Received: ";
inline constexpr const char* kTypeSeparator = ", ";
inline constexpr const char* kNoTypes = "<none>";
inline constexpr const char* kCallFailedEnd = "\n";
// An entry as text: "<type>/<method>", "<type>/[delegate]" without a method, "[delegate]" for a
// raw entry.
inline constexpr const char* kEntrySeparator = "/";
inline constexpr const char* kNoMethodName = "[delegate]";
inline constexpr const char* kRawEntry = "[delegate]";
inline constexpr const char* kAddToNullList = "Attempting to add a callback to a list that's null";
// Every entry hashes as this text does.
inline constexpr const char* kEntryHashText = "EventDelegate";

// Text data: an escaped line break and what it stands for, in value lines, CSV lines and stored
// input values; and the prefix of a comment line of key = value data.
inline constexpr const char* kEscapedLineBreak = "\\n";
inline constexpr const char* kLineBreak = "\n";
inline constexpr const char* kCommentPrefix = "//";

// Between the names of a hierarchy path: the backslash key's caption.
inline constexpr const char* kHierarchySeparator = "\\";
// What the type-name helpers answer for a missing object.
inline constexpr const char* kNoTypeName = "Null";
inline constexpr const char* kNoTypeLabel = "[None]";
} // namespace Oxbel::Texts
