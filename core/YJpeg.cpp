/*
 * Decodes one JPEG from a memory block, row by row, on top of libjpeg. Start builds the library
 * object and reads the header, ReadRow hands out scanlines and Finish ends the decompression. They
 * share one State, whose error manager and jump buffer turn a fatal library error into a false
 * return, while m_started and m_failed decide which calls are still accepted. A library error, a
 * refusal through Fail and a completed Finish all free the library object through Destroy.
 */
#include "core/YJpeg.h"

#include <csetjmp>
#include <cstdio>
#include <jerror.h>

#include <jpeglib.h>

#include "core/YStr.h"

namespace {

// The library's fatal errors leave it through longjmp back into the decoder
// operation that called it; they never unwind past YJpegDecoder.
struct ErrorManager {
    jpeg_error_mgr pub;  // first, so the library's pointer converts back
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void ErrorExit(j_common_ptr cinfo)
{
    // The text is formatted before the jump because the code at the landing point destroys cinfo;
    // the message buffer lies outside it, so Error() can still read it.
    ErrorManager* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings are counted by the library and never printed.
void OutputMessage(j_common_ptr) {}

void InitSource(j_decompress_ptr) {}

void TermSource(j_decompress_ptr) {}

// Out of data: warn and end the image, so a truncated stream still decodes.
boolean FillInputBuffer(j_decompress_ptr cinfo)
{
    static const JOCTET kFakeEnd[2] = {0xFF, JPEG_EOI};
    WARNMS(cinfo, JWRN_JPEG_EOF);
    cinfo->src->next_input_byte = kFakeEnd;
    cinfo->src->bytes_in_buffer = 2;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count)
{
    jpeg_source_mgr* src = cinfo->src;
    if (count <= 0)
        return;
    size_t n = static_cast<size_t>(count);
    // Asked to skip 5000 bytes with 300 left, this moves on by 300.
    if (n > src->bytes_in_buffer)
        n = src->bytes_in_buffer;  // the next fill supplies the fake end marker
    src->next_input_byte += n;
    src->bytes_in_buffer -= n;
}

}  // namespace

void JpegMemorySource(jpeg_decompress_struct* cinfo, const uint8_t* data, uint32_t size)
{
    // The permanent pool keeps the source until the object is destroyed, so a repeated call reuses
    // it.
    if (!cinfo->src) {
        cinfo->src = static_cast<jpeg_source_mgr*>((*cinfo->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(jpeg_source_mgr)));
    }
    jpeg_source_mgr* src = cinfo->src;
    src->init_source = InitSource;
    src->fill_input_buffer = FillInputBuffer;
    src->skip_input_data = SkipInputData;
    src->resync_to_restart = jpeg_resync_to_restart;
    src->term_source = TermSource;
    src->next_input_byte = data;
    src->bytes_in_buffer = size;
}

struct YJpegDecoder::State {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    bool created = false;
};

YJpegDecoder::YJpegDecoder() : m_state(new State) {}

YJpegDecoder::~YJpegDecoder() { Destroy(); }

void YJpegDecoder::Destroy()
{
    if (m_state->created) {
        jpeg_destroy_decompress(&m_state->cinfo);
        m_state->created = false;
    }
}

bool YJpegDecoder::Fail(const char* why)
{
    StrCopyBounded(m_state->err.message, sizeof m_state->err.message, why);
    Destroy();
    m_failed = true;
    m_started = false;
    return false;
}

bool YJpegDecoder::Start(const uint8_t* data, uint32_t size, YJpegColor color, YJpegDct dct, int width, int height)
{
    if (m_failed || m_started || m_state->created)
        return Fail("decoder already used");
    if (!data || size == 0)
        return Fail("empty stream");
    State& s = *m_state;
    // jpeg_std_error fills in the whole table, so the two overrides must follow it, and all three
    // must precede jpeg_create_decompress, which can already report errors.
    s.cinfo.err = jpeg_std_error(&s.err.pub);
    s.err.pub.error_exit = ErrorExit;
    s.err.pub.output_message = OutputMessage;
    // A jump buffer is valid only while the function that set it is still running, so Start,
    // ReadRow and Finish each arm it again before calling the library.
    if (setjmp(s.err.jump)) {
        Destroy();
        m_failed = true;
        return false;
    }
    jpeg_create_decompress(&s.cinfo);
    s.created = true;
    s.cinfo.mem->max_memory_to_use = kMaxMemory;
    JpegMemorySource(&s.cinfo, data, size);
    jpeg_read_header(&s.cinfo, TRUE);
    // Each axis is checked on its own: width 64 with height 0 pins only the width.
    if ((width > 0 && s.cinfo.image_width != static_cast<JDIMENSION>(width)) ||
        (height > 0 && s.cinfo.image_height != static_cast<JDIMENSION>(height)))
        return Fail("image size differs from its record");
    // Reading the header sets default output parameters, so these choices go after it and before
    // jpeg_start_decompress, which acts on them.
    s.cinfo.out_color_space = color == YJpegColor::Bgr ? JCS_EXT_BGR : JCS_GRAYSCALE;
    s.cinfo.dct_method = dct == YJpegDct::Float ? JDCT_FLOAT : JDCT_IFAST;
    jpeg_start_decompress(&s.cinfo);
    // Must be set before the check below, since BytesPerPixel() reads it.
    m_color = color;
    if (s.cinfo.output_components != BytesPerPixel() || s.cinfo.output_width != s.cinfo.image_width ||
        s.cinfo.output_height != s.cinfo.image_height)
        return Fail("unexpected output layout");
    m_width = static_cast<int>(s.cinfo.output_width);
    m_height = static_cast<int>(s.cinfo.output_height);
    m_row = 0;
    m_started = true;
    return true;
}

bool YJpegDecoder::ReadRow(uint8_t* row)
{
    if (!m_started)
        return false;
    // With a height of 480, rows 0 to 479 pass and a further call fails, which also destroys the
    // library object.
    if (m_row >= m_height)
        return Fail("read past the last row");
    State& s = *m_state;
    if (setjmp(s.err.jump)) {
        Destroy();
        m_failed = true;
        m_started = false;
        return false;
    }
    JSAMPROW rows[1] = {row};
    if (jpeg_read_scanlines(&s.cinfo, rows, 1) != 1)
        return Fail("no scanline");
    ++m_row;
    return true;
}

bool YJpegDecoder::Finish()
{
    if (!m_started)
        return false;
    State& s = *m_state;
    if (setjmp(s.err.jump)) {
        Destroy();
        m_failed = true;
        m_started = false;
        return false;
    }
    // jpeg_finish_decompress raises a fatal error while scanlines are still unread, so a partly
    // read image is aborted instead.
    if (m_row < m_height)
        jpeg_abort_decompress(&s.cinfo);
    else
        jpeg_finish_decompress(&s.cinfo);
    Destroy();
    m_started = false;
    return true;
}

int YJpegDecoder::Warnings() const { return static_cast<int>(m_state->err.pub.num_warnings); }

const char* YJpegDecoder::Error() const { return m_state->err.message; }
