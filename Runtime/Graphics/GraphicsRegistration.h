#pragma once
// Installs the software block decoder for the image routines. Before the type indices are
// built.

void RegisterGraphicsTypes();
