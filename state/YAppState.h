#pragma once
// YAppState: base of the application states (the menu session and the
// race). It owns the software mouse pointer, the current plane and the
// keyboard focus, and handles the events common to every state. It reaches
// the application through its host (state/YStateHost.h).
//
// States are automatic objects of their concrete class, built and
// destroyed by the top loop: there is no virtual destructor.

#include <cstdint>

#include "core/YEventQueue.h"
#include "ui2d/YResourceList.h"
#include "ui2d/YWidget.h"
#include "ui2d/YWinMousePointer.h"

class YModeRequest;
class YPlane;
class YStateHost;

class YAppState {
public:
    explicit YAppState(YStateHost* host);
    ~YAppState();
    YAppState(const YAppState&) = delete;
    YAppState& operator=(const YAppState&) = delete;

    /// Common event handling; 1 when the event was consumed.
    virtual int OnEvent(const YEvent& e);
    /// The base state handler; always 1.
    virtual int OnFrameEvent(const YEvent& e);
    virtual int HandleCommand(int command) = 0;
    virtual int Enter() { return 1; }
    virtual int Leave();
    virtual int Run();
    virtual void Tick();
    virtual int Render() { return 1; }
    virtual void ShiftEventTimes(int deltaMs);

    void InitPointer();
    /// Maps accelerator and menu command ids to events; 1 when known.
    int OnMenuCommand(int command);
    void EndSplash();
    void NetworkTick();
    void RestartNetworkPolling();

    YModeRequest* modeRequest;
    YWinMousePointer pointer;
    YWidget* focus = nullptr;
    YStateHost* host;
    YPlane* plane = nullptr;
    int32_t pendingPlane = 0;
    int32_t done = 0;
    YResourceList resources;
    uint32_t lastTick = 0;

private:
    void Screenshot();
    /// A message box with the looked-up title and text (text already
    /// looked up when translated is set).
    void NetNotice(int big, int kind, const char* titleKey, const char* text, uint32_t button0, uint32_t button1,
                   bool translated = false);
    YPlane* DeepestPlane() const;
    void ShowPlaneOrBox(int32_t planeId, uint32_t fallbackEvent);
};

/// Deletes an owned object through its virtual destructor, clearing the pointer first.
template <typename T>
void DeleteOwned(T** p)
{
    T* obj = *p;
    *p = nullptr;
    delete obj;
}
