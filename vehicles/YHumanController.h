#pragma once
// YHumanController: a person drives through one control set of the
// bindings (keyboard state and game controller). Main thread only.

#include "input/YBindings.h"
#include "vehicles/YCarControls.h"

class YHumanController : public YCarController {
public:
    /// bindings: not owned, must outlive the controller. set: control set
    /// 0..5; device: the game controller index, -1 none.
    YHumanController(const YBindings* bindings, int set, int device)
        : m_bindings(bindings), m_set(set), m_device(device)
    {}
    /// Every action from its binding; the four analogue amounts from an
    /// axis binding, else 1 while the action is active.
    void Fill(YCarControls& out) override;
    /// Another set (-1: nothing is active) and device, the controller kept.
    void Rebind(int set, int device)
    {
        m_set = set;
        m_device = device;
    }

private:
    const YBindings* m_bindings;
    int m_set;
    int m_device;
};
