#pragma once
// Registers the native classes of Runtime/Misc with the type manager (before type numbering).
void RegisterMiscTypes();
