#pragma once

// Holds the initialisation of the Xerces-C platform for the object's lifetime.
class XMLResources {
public:
    XMLResources();
    XMLResources(const XMLResources&) = delete;
    XMLResources& operator=(const XMLResources&) = delete;
    virtual ~XMLResources();
};
