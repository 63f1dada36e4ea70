/*
 * Links application objects through their own nextApp pointers and never frees them.
 */
#include "core/YClass.h"

YClass* yc = nullptr;

void YClass::LinkApp(YAppLink* app)
{
    app->nextApp = apps;
    apps = app;
}

void YClass::UnlinkApp(YAppLink* app)
{
    // Walking the links' addresses lets the head be unlinked like any other entry.
    for (YAppLink** p = &apps; *p; p = &(*p)->nextApp) {
        if (*p == app) {
            *p = app->nextApp;
            app->nextApp = nullptr;
            return;
        }
    }
}
