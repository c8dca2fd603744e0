#pragma once
// The class proxies of the engine's script assemblies (ScriptingClassProxy): 523 classes of 28
// module assemblies, each registered with the proxy registry by its runtime-initialise node at
// engine start, in the table's order, loaded when the common scripting classes initialise and
// released when they are released. Only the Object proxy's field ("CachedPtr", the wrapper's
// native pointer) and the GUIStyle class are read by native code. Main thread.

#include <cstddef>

class ScriptingClassProxy;

namespace ClassProxyList
{
constexpr size_t kCount = 523;

// In registration order.
ScriptingClassProxy& Get(size_t index);
const char* GetAssembly(size_t index);

// "TrelmEngine.CoreModule.dll" TrelmEngine.Object, with its one field proxy.
ScriptingClassProxy& GetObjectProxy();
// "TrelmEngine.IMGUIModule.dll" TrelmEngine.GUIStyle.
ScriptingClassProxy& GetGUIStyleProxy();
} // namespace ClassProxyList
