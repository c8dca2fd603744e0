#pragma once
// Script objects to and from JSON text for the script API's JsonUtility: the object's
// serialized fields as the members of one JSON object (references section included), and back.
// Main thread (managed objects are made and their serialization callbacks run).

#include "Runtime/Core/Containers/StringFwd.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

#include <cstdint>

class JSONRead;

namespace JSONUtility
{
// The text of the object's fields, compact or pretty (four-space indents); "" for null.
core::string ObjectToJSON(ScriptingObjectPtr object, bool pretty);
// With objectToOverwrite its fields are read from the text (klass is not used) and it is the
// result; else a new object of klass, constructed (an exception is logged), is filled. A text
// that is no JSON object, or a class that cannot be made, sets *exception to an
// ArgumentException and answers null, with no object created or changed.
ScriptingObjectPtr FromJSON(const core::string& text, ScriptingObjectPtr objectToOverwrite, ScriptingClassPtr klass,
                            ScriptingExceptionPtr* exception);
// A reader over text (parsed in place: it must outlive the reader), or null with error set
// ("JSON parse error: ..." or "JSON must represent an object type."). The caller deletes it
// with DestroyJSONReader.
JSONRead* CreateJSONReader(char* text, core::string& error, uint32_t options);
void DestroyJSONReader(JSONRead* reader);
} // namespace JSONUtility
