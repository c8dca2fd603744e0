#pragma once
// The redirect resolver the module installs at its load: a Location resolved against the URL it
// answered by the script API's WebRequestUtils.RedirectTo. A script exception is logged after
// "TrelmWebRequest redirect failed: " and the request goes on to an empty URL. Main thread.
#include "Runtime/Core/Containers/String.h"

bool ResolveRedirectThroughScripts(const char* url, const char* location, core::string& resolved);
