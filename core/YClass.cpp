#include "core/YClass.h"

#include "core/YApp.h"

YClass* yc = nullptr;

void YClass::LinkApp(YAppBase* app)
{
    app->nextApp = apps;
    apps = app;
}

void YClass::UnlinkApp(YAppBase* app)
{
    for (YAppBase** p = &apps; *p; p = &(*p)->nextApp) {
        if (*p == app) {
            *p = app->nextApp;
            app->nextApp = nullptr;
            return;
        }
    }
}
