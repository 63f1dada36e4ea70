#pragma once
// YNetHost: what the network session asks of the application above it.
// The application implements it. Main thread only.

class YEventQueue;

class YNetHost {
public:
    virtual ~YNetHost() = default;
    /// The queue the session posts its notices to.
    virtual YEventQueue* Events() = 0;
};
