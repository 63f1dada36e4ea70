/*
 * Translates one player's bindings into a fresh set of car controls at each call.
 */
#include "vehicles/YHumanController.h"

static_assert(YCarControls::kActions == YBindings::kActions, "one action byte per binding");

void YHumanController::Fill(YCarControls& out)
{
    out = YCarControls{};
    if (!m_bindings)
        return;
    for (int a = 0; a < YCarControls::kActions; ++a)
        out.actions[a] = m_bindings->GetActionState(m_set, m_device, a) ? 1 : 0;
    for (int a = 0; a < YCarControls::kAxes; ++a) {
        const float v = m_bindings->GetActionAxis(m_set, m_device, a);
        // A positive axis wins over the action, so a trigger at 0.5 gives 0.5, not 1.
        out.axes[a] = v > 0.0f ? v : (out.actions[a] ? 1.0f : 0.0f);
    }
}
