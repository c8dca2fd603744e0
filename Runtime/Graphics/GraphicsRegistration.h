#pragma once
// Registers the graphics classes with the type manager and installs the software block decoder
// for the image routines. Before the type indices are built.

void RegisterGraphicsTypes();
