#pragma once
// The audio module's classes (AudioManager, module "Audio"), and its load and unload joined to
// the module's linked-module callbacks (AudioModule.h). Before the type numbering, main thread.

void RegisterAudioTypes();
