// Finding the frames of a seekable coded stream: the first frame behind a
// leading tag or junk, the encoder's information frame, and the index of
// every frame that gives the true length and frame-exact seeking.

#include "audio/YMp3Decoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Reads a seekable source through a window, for header checks anywhere.
class Peeker {
public:
    explicit Peeker(YAudioSource* source) : m_source(source), m_size(std::max(source->GetSize(), 0)), m_window(kWindow)
    {}

    int64_t Size() const { return m_size; }

    // n bytes (at most 64) at pos into out; false past the data.
    bool Peek(int64_t pos, int32_t n, uint8_t* out)
    {
        if (pos < 0 || pos + n > m_size)
            return false;
        if (pos < m_start || pos + n > m_start + m_count) {
            m_start = pos;
            const int32_t at = m_source->Seek(static_cast<int32_t>(pos));
            m_count = 0;
            if (at != pos)
                return false;
            const int32_t want = static_cast<int32_t>(std::min<int64_t>(kWindow, m_size - pos));
            while (m_count < want) {
                const int32_t got = m_source->Read(m_window.data() + m_count, want - m_count);
                if (got <= 0)
                    break;
                m_count += got;
            }
            if (pos + n > m_start + m_count)
                return false;
        }
        std::memcpy(out, m_window.data() + (pos - m_start), n);
        return true;
    }

private:
    static constexpr int32_t kWindow = 65536;
    YAudioSource* m_source;
    int64_t m_size;
    int64_t m_start = 0;
    int32_t m_count = 0;
    std::vector<uint8_t> m_window;
};

// Bytes of the frame that a header describes.
int32_t FrameLength(const YMp3Decoder::FirstHeader& h)
{
    return h.bitrate * (h.version == 0 ? 144 : 72) / h.rate + h.padding;
}

bool SameStream(const YMp3Decoder::FirstHeader& a, const YMp3Decoder::FirstHeader& b)
{
    return a.layer == b.layer && a.version == b.version && a.sfIndex == b.sfIndex;
}

// The header at pos, when it is valid (and of stream's kind, when given).
bool HeaderAt(Peeker& in, int64_t pos, YMp3Decoder::FirstHeader* h, const YMp3Decoder::FirstHeader* stream)
{
    uint8_t b[4];
    if (!in.Peek(pos, 4, b) || !YMp3Decoder::ParseHeaderBytes(b, h))
        return false;
    return !stream || SameStream(*h, *stream);
}

// Whether a valid header at pos is confirmed by the header behind its frame
// (or by the frame ending where the data does).
bool Confirmed(Peeker& in, int64_t pos, const YMp3Decoder::FirstHeader& h)
{
    const int64_t next = pos + FrameLength(h);
    if (next + 4 > in.Size())
        return next <= in.Size();
    YMp3Decoder::FirstHeader n;
    return HeaderAt(in, next, &n, &h);
}

// Size of the ID3v2 tag at pos (header, body and footer), 0 when none.
int64_t Id3v2Size(Peeker& in, int64_t pos)
{
    uint8_t b[10];
    if (!in.Peek(pos, 10, b) || b[0] != 'I' || b[1] != 'D' || b[2] != '3' || b[3] == 0xFF || b[4] == 0xFF)
        return 0;
    if ((b[6] | b[7] | b[8] | b[9]) & 0x80)
        return 0;
    const int64_t body = int64_t(b[6]) << 21 | int64_t(b[7]) << 14 | int64_t(b[8]) << 7 | b[9];
    return 10 + body + ((b[5] & 0x10) ? 10 : 0);
}

// Whether the frame at pos is the encoder's information frame (Xing or
// Info behind the side information, VBRI 32 bytes behind the header).
bool IsInfoFrame(Peeker& in, int64_t pos, const YMp3Decoder::FirstHeader& h)
{
    const int32_t side = h.version == 0 ? (h.mode == 0 ? 17 : 32) : (h.mode == 0 ? 9 : 17);
    uint8_t tag[4];
    if (in.Peek(pos + 4 + side, 4, tag) && (std::memcmp(tag, "Xing", 4) == 0 || std::memcmp(tag, "Info", 4) == 0))
        return true;
    return in.Peek(pos + 36, 4, tag) && std::memcmp(tag, "VBRI", 4) == 0;
}

// The next confirmed frame of the stream's kind from pos on, searching at
// most limit bytes; -1 when none.
int64_t NextConfirmed(Peeker& in, int64_t pos, int64_t limit, YMp3Decoder::FirstHeader* h,
                      const YMp3Decoder::FirstHeader* stream)
{
    const int64_t end = std::min(in.Size() - 4, pos + limit);
    for (int64_t p = std::max<int64_t>(pos, 0); p <= end; ++p) {
        uint8_t b[2];
        if (!in.Peek(p, 2, b))
            return -1;
        if (b[0] != 0xFF || (b[1] & 0xE0) != 0xE0)
            continue;
        if (HeaderAt(in, p, h, stream) && Confirmed(in, p, *h))
            return p;
    }
    return -1;
}

// The first frame of the stream: behind ID3v2 tags and junk, the first
// valid header confirmed by the next one (else the first valid header at
// all), and behind the encoder's information frame.
int64_t FirstFrame(Peeker& in, YMp3Decoder::FirstHeader* h)
{
    int64_t pos = 0;
    for (int64_t tag; (tag = Id3v2Size(in, pos)) > 0;)
        pos += tag;
    int64_t at = NextConfirmed(in, pos, YMp3Decoder::kMaxLeadingJunk, h, nullptr);
    if (at < 0) {
        const int64_t end = std::min(in.Size() - 4, pos + YMp3Decoder::kMaxLeadingJunk);
        for (int64_t p = pos; p <= end && at < 0; ++p)
            if (HeaderAt(in, p, h, nullptr))
                at = p;
        if (at < 0)
            return -1;
    }
    if (h->layer == 3 && IsInfoFrame(in, at, *h)) {
        YMp3Decoder::FirstHeader next;
        const int64_t behind = at + FrameLength(*h);
        const int64_t found = HeaderAt(in, behind, &next, h) ? behind : NextConfirmed(in, behind, 65536, &next, h);
        if (found < 0)
            return -1;
        *h = next;
        at = found;
    }
    return at;
}

}  // namespace

bool YMp3Decoder::FindFrames(YAudioSource* source, FirstHeader* first, std::vector<FrameEntry>* frames)
{
    if (!source || !(source->GetFlags() & kSeekable))
        return false;
    Peeker in(source);
    const int64_t start = FirstFrame(in, first);
    if (start < 0)
        return false;
    first->offset = start;
    if (first->layer != 3) {
        source->Seek(static_cast<int32_t>(start));
        return true;
    }
    // The frames: each header behind the last frame, or after damage the
    // next confirmed header. The bitrate is averaged over the first eight.
    int64_t sum = 0;
    int32_t counted = 0;
    int32_t last = first->bitrate;
    const FirstHeader stream = *first;
    FirstHeader h = *first;
    int64_t pos = start;
    const int32_t most = frames ? INT32_MAX : 8;
    for (int32_t n = 0; n < most; ++n) {
        const int32_t length = FrameLength(h);
        // A frame cut off by the end of the data is not decoded.
        if (frames && pos + length > in.Size())
            break;
        if (counted < 8) {
            sum += h.bitrate;
            ++counted;
        }
        last = h.bitrate;
        if (frames)
            frames->push_back({static_cast<uint32_t>(pos), static_cast<uint16_t>(length)});
        pos += length;
        if (pos + 4 > in.Size())
            break;
        if (!HeaderAt(in, pos, &h, &stream)) {
            pos = NextConfirmed(in, pos, in.Size(), &h, &stream);
            if (pos < 0)
                break;
        }
    }
    // Fewer than eight frames: the last one's bitrate stands for the rest.
    sum += int64_t(last) * (8 - counted);
    first->bitrate = static_cast<int32_t>(sum / 8);
    source->Seek(static_cast<int32_t>(start));
    return true;
}
