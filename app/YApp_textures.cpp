// The application object as the texture manager's host.
#include "app/YApp.h"

#include "state/YAppState.h"

// The level environment's parameter table is not reachable yet; its
// default edge exponent applies.
float YApp::MaxTextSize() { return 10.0f; }

bool YApp::HasCurrentScreen() { return currentState && currentState->plane; }

void YApp::OnPointerActivity()
{
    if (currentState)
        currentState->pointer.MarkActivity();
}
