#pragma once
// A shader of the builder's, written into a test's scratch folder and loaded back through a
// persistent manager as the player loads it.

class PathNamePersistentManager;
class ScratchFolder;
class Shader;
struct ShaderDescription;

// The shader the builder makes of description, written as object 1 of file in the scratch folder
// and loaded from there through manager; null (the test failed) when any step fails.
Shader* WriteAndLoadShader(const ShaderDescription& description, ScratchFolder& scratch, PathNamePersistentManager& manager, const char* file);
