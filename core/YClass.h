#pragma once
// YClass: the root object that lives for the whole run. It holds the
// configuration store and the list of application objects; `yc` is the
// program's one global pointer to it.

#include "core/YConfig.h"

/// An application object as the root's list holds it.
class YAppLink {
public:
    virtual ~YAppLink() = default;
    YAppLink* nextApp = nullptr;
};

class YClass {
public:
    YClass() = default;
    virtual ~YClass() = default;
    YClass(const YClass&) = delete;
    YClass& operator=(const YClass&) = delete;

    /// Links an application object in front of the list.
    void LinkApp(YAppLink* app);
    /// Unlinks an application object from the list.
    void UnlinkApp(YAppLink* app);

    YConfig config;
    YAppLink* apps = nullptr;  ///< most recently constructed first
};

extern YClass* yc;
