#pragma once
// The texture manager's records that the renderers see: the request a built
// texture belongs to and the description of the built pixels, both handed
// to YRend::CreateTexture (slot 45), and the loading-progress receiver.
//
// A request id (what game code stores, an index into the manager's request
// list) is not a renderer texture handle (what CreateTexture, BindTexture
// and DeleteTextures take).

#include <cstdint>

/// One requested texture or animated sequence.
struct YTextureRequest {
    /// Request flags the manager itself reads; the other bits pass through
    /// to the renderer's texture creation.
    static constexpr uint32_t kTopLevelOnly = 0x1;
    static constexpr uint32_t kNoCompression = 0x80;
    static constexpr uint32_t kNoSizeLimit = 0x10000;

    int32_t kind = 0;  ///< texture kind of the first requester (0 ordinary; 8 one-byte alpha)
    uint32_t flags = 0;
    int32_t firstHandle = 0;  ///< index of frame 0's entry in the handle list, set when loaded
    int32_t firstSlot = 0;    ///< index of frame 0's entry in the frame-slot list
    int32_t frameCount = 0;   ///< 1 for a plain texture
    int32_t useCount = 0;     ///< Request calls that answered this id (never decremented)
    int32_t firstRecord = 0;  ///< record index of frame 0
    float fps = 0.0f;         ///< frames per second
    float startTime = 0.0f;   ///< application-clock time of frame 0 (always 0)
    float phase = 0.0f;       ///< phase offset in whole sequences
    int32_t pingPong = 0;     ///< 1: plays forwards and backwards
};

/// The built pixels handed to the renderer with each texture: all levels
/// one after another from the top level down, blue first.
struct YTextureInfo {
    int32_t width = 0;  ///< top level handed over
    int32_t height = 0;
    int32_t width2 = 0;  ///< the same again (the renderer keeps these as the size)
    int32_t height2 = 0;
    int32_t format = 0;      ///< bytes per pixel (1, 3, 4) of uncompressed data; 0 one-byte kind-8 alpha
    int32_t compressed = 0;  ///< 1: the levels are the block-compressed chain
};

/// Told the progress while a batch loads (the race state's loading screen).
class YLoadProgress {
public:
    virtual ~YLoadProgress() = default;
    /// Shows text and fraction (0..1; -1 text only). 0 stops the loading.
    virtual int Report(const char* text, float fraction) = 0;
};
