#pragma once
// The fixed texts of the event machinery: the markers that tidy a stored argument's type name,
// the separator of an event's ToString, and the messages of the typed calls' argument checks.
namespace TrelmEngine::Events::EventTexts
{
// The stored type name is cut where the first of these begins: version, culture and key token
// of an assembly name never take part in the lookup.
constexpr const char* kAssemblyDetailMarkers[3] = {", Version=", ", Culture=", ", PublicKeyToken="};
// A name in the engine's facade assembly: "Namespace.Type, TrelmEngine". Its classes live in
// the module assemblies, so the facade part is dropped and the lookup's first try (qualified
// with the core module) finds it.
constexpr const char* kFacadeAssemblyMarker = ", TrelmEngine";
constexpr const char* kFacadeAssemblySuffix = ", TrelmEngine";
constexpr const char* kFacadeAssemblyReplacement = "";

// The core module's assembly name, which qualifies a stored type name that names no assembly.
constexpr const char* kCoreModuleAssemblyName = "TrelmEngine.CoreModule, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// Between an event's default text and the name of its type.
constexpr const char* kToStringSeparator = " ";

constexpr const char* kArgumentCountMessage = "The argument array does not hold one element for each parameter of the call.";
// {0}: the run-time type of the value, {1}: the parameter's type.
constexpr const char* kArgumentTypeFormat = "An argument of type {0} cannot be passed as {1}.";
} // namespace TrelmEngine::Events::EventTexts
