#pragma once
// INetwork: the network transport as the module-interface registry holds it (SetINetwork;
// nothing in the engine reads it back). The transport's manager is one.

class INetwork
{
public:
    virtual ~INetwork() = default;
};
