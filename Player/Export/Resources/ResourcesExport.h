/*
 * Declares the native functions behind these script calls, taking and returning managed handles,
 * together with the getter for the table that binds them.
 */
#pragma once
// The script API's Resources and TextAsset calls ("TrelmEngine.Resources::...",
// "TrelmEngine.TextAsset::...").

#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

struct InternalCallBindingTable;

ScriptingArrayPtr Bind_Resources_FindObjectsOfTypeAll(ScriptingObjectPtr type);
ScriptingObjectPtr Bind_Resources_Load(ScriptingStringPtr path, ScriptingObjectPtr systemTypeInstance);
ScriptingObjectPtr Bind_Resources_GetBuiltinResource(ScriptingObjectPtr type, ScriptingStringPtr path);
void Bind_Resources_UnloadAsset(ScriptingObjectPtr assetToUnload);
// Both TextAsset calls raise NullReferenceException for a null or destroyed asset.
ScriptingStringPtr Bind_TextAsset_get_text(ScriptingObjectPtr self);
ScriptingArrayPtr Bind_TextAsset_get_bytes(ScriptingObjectPtr self);

const InternalCallBindingTable& GetResourcesBindings();
