/*
 * Writes a rectangle of an image in memory to a BMP or JPEG file. WriteBmp32 fills its header byte
 * by byte and writes the rows itself, while WriteJpeg checks its input, provides a row buffer and
 * leaves the encoding to Compress, which feeds libjpeg one row at a time. A fatal library error
 * travels from JpegErrorExit back into Compress by longjmp and becomes a returned 0. Both writers
 * call Commit only after every earlier step has succeeded.
 */
#include "render/YImageWriters.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "core/YLog.h"
#include "platform/PlatFile.h"

namespace {

// 14 bytes of file header plus the 40 bytes of kBmpInfoSize.
constexpr int kBmpHeaderSize = 54;
constexpr int kBmpInfoSize = 40;
// 2834 x 0.0254 is about 72 pixels per inch.
constexpr uint32_t kPixelsPerMetre = 2834;
constexpr int kJpegMaxWidth = 4096;

// Stores the low byte first whatever the processor's own byte order, as BMP requires: 0x1234
// becomes 34 12. The target needs no alignment, which matters for header fields at offsets such as
// 2.
void Put16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* p, uint32_t v)
{
    Put16(p, v & 0xFFFF);
    Put16(p + 2, v >> 16);
}

struct JpegError {
    // Must stay the first member: the library knows only the address of pub, and JpegErrorExit
    // casts it back to the whole JpegError.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void JpegErrorExit(j_common_ptr cinfo)
{
    // The library cannot go on after a fatal error: leave it back to the
    // writer, which ends with a returned failure.
    JpegError* err = reinterpret_cast<JpegError*>(cinfo->err);
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    YLog("render", "JPEG writer: %s", text);
    std::longjmp(err->jump, 1);
}

/// Compresses the rows; 1 on success. Kept free of objects with destructors
/// because a library error leaves it through longjmp.
int Compress(FILE* file, const uint8_t* pixels, int pitch, const YRendRect& rect, int bytesPerPixel, int quality,
             uint8_t* line)
{
    jpeg_compress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = JpegErrorExit;
    // The first pass answers 0 and goes on; a longjmp comes back here with 1. It is set before
    // jpeg_create_compress because that call can already report an error. The buffer is usable
    // only while Compress is running.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return 0;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = static_cast<JDIMENSION>(rect.right - rect.left);
    cinfo.image_height = static_cast<JDIMENSION>(rect.bottom - rect.top);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set before. They also reset the
    // quality, so jpeg_set_quality has to follow.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality < 0 ? 0 : (quality > 100 ? 100 : quality), TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const int width = rect.right - rect.left;
    for (int y = rect.top; y < rect.bottom; ++y) {
        // Widened before multiplying, so a large image does not overflow int.
        const uint8_t* src =
            pixels + static_cast<std::ptrdiff_t>(y) * pitch + static_cast<std::ptrdiff_t>(rect.left) * bytesPerPixel;
        for (int x = 0; x < width; ++x, src += bytesPerPixel) {
            // Swaps blue, green, red to the red, green, blue order announced above. A fourth byte
            // is stepped over by bytesPerPixel. The line buffer must hold 3 x width bytes.
            line[3 * x + 0] = src[2];
            line[3 * x + 1] = src[1];
            line[3 * x + 2] = src[0];
        }
        JSAMPROW row = line;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return 1;
}

}  // namespace

int WriteBmp32(const char* fileName, const uint8_t* pixels, int pitch, const YRendRect& rect, int bitsPerPixel)
{
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (!fileName || !pixels || bitsPerPixel != 32 || width <= 0 || height <= 0)
        return 0;
    // The picture goes to a temporary file that replaces the name only when
    // it is whole: a full disk leaves no short file (and an older one stays).
    plat::ReplaceFile out;
    FILE* f = out.Open(fileName, "wb");
    if (!f)
        return 0;
    // Four bytes per pixel make each row a multiple of 4, so BMP's row padding is never needed.
    // For 640 x 480 this is 1,228,800 bytes, and the file size in the header is 1,228,854.
    const uint32_t imageBytes = 4u * static_cast<uint32_t>(width) * static_cast<uint32_t>(height);
    // Zeroed because the fields not filled below rely on it: compression 0 means plain pixels, and
    // an image size of 0 is allowed for those.
    uint8_t header[kBmpHeaderSize] = {};
    header[0] = 'B';
    header[1] = 'M';
    Put32(header + 2, kBmpHeaderSize + imageBytes);
    Put32(header + 10, kBmpHeaderSize);
    Put32(header + 14, kBmpInfoSize);
    Put32(header + 18, static_cast<uint32_t>(width));
    Put32(header + 22, static_cast<uint32_t>(height));  // positive: rows bottom-up
    Put16(header + 26, 1);
    Put16(header + 28, 32);
    Put32(header + 38, kPixelsPerMetre);
    Put32(header + 42, kPixelsPerMetre);
    bool ok = std::fwrite(header, 1, sizeof header, f) == sizeof header;
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    // The first short write ends the loop, and the false ok then keeps Commit from being called.
    for (int y = rect.bottom - 1; ok && y >= rect.top; --y) {
        const uint8_t* row =
            pixels + static_cast<std::ptrdiff_t>(y) * pitch + static_cast<std::ptrdiff_t>(rect.left) * 4;
        ok = std::fwrite(row, 1, rowBytes, f) == rowBytes;
    }
    return ok && out.Commit() ? 1 : 0;
}

int WriteJpeg(const char* fileName, const uint8_t* pixels, int pitch, const YRendRect& rect, int bitsPerPixel,
              int quality)
{
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // The width limit protects the row buffer below, which holds exactly kJpegMaxWidth pixels.
    if (width > kJpegMaxWidth || (bitsPerPixel != 24 && bitsPerPixel != 32))
        return 0;
    if (!fileName || !pixels || width <= 0 || height <= 0)
        return 0;
    plat::ReplaceFile out;
    FILE* f = out.Open(fileName, "wb");
    if (!f)
        return 0;
    // Allocated here and not in Compress, so that its destructor runs normally after a library
    // error too.
    std::vector<uint8_t> line(static_cast<size_t>(kJpegMaxWidth) * 3);
    const int ok = Compress(f, pixels, pitch, rect, bitsPerPixel / 8, quality, line.data());
    return ok && out.Commit() ? 1 : 0;
}
