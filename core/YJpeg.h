#pragma once
// JPEG decoding from memory through libjpeg's 6b interface.
//
// Streams come from graphics-bank pixmaps and texture-database blocks, so
// they are outside input: a stream the library rejects ends as a returned
// failure with the library's message (never as the end of the process), and a
// stream that only ends early decodes completely, the missing part filled by
// the library after a fake end-of-image marker.
// Main thread only (one decoder object per stream).

#include <cstdint>
#include <memory>

struct jpeg_decompress_struct;

/// Installs the memory data source on a decompression object: the library
/// reads size bytes from data (which must stay valid while it decodes). When
/// the bytes run out the source warns "Premature end of JPEG file" and
/// supplies an end-of-image marker; a skip past the end leaves it at the end.
void JpegMemorySource(jpeg_decompress_struct* cinfo, const uint8_t* data, uint32_t size);

/// Output pixels of a decoder.
enum class YJpegColor {
    Bgr,   ///< 3 bytes per pixel: blue, green, red
    Grey,  ///< 1 byte per pixel
};

/// DCT method: the fast integer one for colour pictures, floating point for masks.
enum class YJpegDct { FastInt, Float };

/// One decompression, scanline by scanline:
///     YJpegDecoder jpeg;
///     if (!jpeg.Start(data, size, YJpegColor::Bgr, YJpegDct::FastInt, w, h)) fail;
///     for (y...) if (!jpeg.ReadRow(row)) fail;
///     jpeg.Finish();
/// After any failure the object only answers false; Error() tells why.
class YJpegDecoder {
public:
    /// The library is allowed this much working memory (progressive streams
    /// keep all coefficients); a stream that needs more is refused.
    static constexpr long kMaxMemory = 256L << 20;

    YJpegDecoder();
    ~YJpegDecoder();
    YJpegDecoder(const YJpegDecoder&) = delete;
    YJpegDecoder& operator=(const YJpegDecoder&) = delete;

    /// Reads the header and starts decompression of size bytes at data (kept
    /// by the caller until Finish). With width and height above 0 the image
    /// must have exactly that size; otherwise any size is taken.
    bool Start(const uint8_t* data, uint32_t size, YJpegColor color, YJpegDct dct, int width = 0, int height = 0);
    /// Decodes the next scanline into row (Width() × BytesPerPixel() bytes).
    bool ReadRow(uint8_t* row);
    /// Completes the stream (the rows not read are skipped) and frees the
    /// library's state.
    bool Finish();

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int BytesPerPixel() const { return m_color == YJpegColor::Bgr ? 3 : 1; }
    /// Warnings the library gave so far (an early end of the stream is one).
    int Warnings() const;
    /// The library's message of the failure, or the refusal; "" without one.
    const char* Error() const;

private:
    struct State;
    bool Fail(const char* why);
    void Destroy();

    std::unique_ptr<State> m_state;
    YJpegColor m_color = YJpegColor::Bgr;
    int m_width = 0;
    int m_height = 0;
    int m_row = 0;
    bool m_started = false;
    bool m_failed = false;
};
