#pragma once
// MPEG audio layer III decoder (ISO/IEC 11172-3 and 13818-3, with the
// MPEG 2.5 quarter rates): a YAudioSource whose bytes are the decoded 16-bit
// PCM of a coded stream read from another YAudioSource.
//
// Positions and sizes are counted in bytes of decoded PCM: 16-bit signed
// little-endian samples, two channels interleaved left first. Layers I and
// II are refused. The decoder reads the coded stream through a 16 KB bit
// reader window, gathers each frame's main data in the bit reservoir,
// decodes scale factors and the Huffman-coded spectrum, requantises it,
// applies joint stereo, runs alias reduction and the hybrid filter bank and
// hands 18 time slots per granule to the polyphase synthesis (YMp3Synth).
//
// Damaged data never reads outside the decoder's buffers: frames whose
// header is unusable are skipped by the sync search, frames whose side
// information asks for more main data than exists are muted (decoded as
// silence so that the stream keeps its timing), counts beyond their ranges
// are cut, and a truncated last frame ends the stream.
//
// On a seekable source the first frame is found behind ID3v2 tags, junk
// and the encoder's information frame, and every frame is listed once at
// open (a resync through damage between frames): the length is the true
// one, also for variable bit rates, and a seek goes to the exact frame,
// consuming enough frames before it that the reservoir, the overlap memory
// and the synthesis history hold what a continuous decode would. A source
// that cannot seek is decoded from its first four bytes on, by the sync
// search alone, with no length.
//
// The synthesis's window sums and matrixing run on the fastest of a plain,
// an SSE2 and an AVX2 path (YMp3SynthKernel.h), all giving the same
// samples; the IMDCTs take four subbands and the synthesis eight transforms
// at a time in vector lanes, each lane doing the operations of one.
//
// Files: YMp3Decoder.cpp (open, read, seek), YMp3Decoder_bits.cpp (bit
// reader and frame headers), YMp3Decoder_index.cpp (first frame and frame
// index), YMp3Decoder_layer3.cpp (frame decoding), YMp3Decoder_setup.cpp
// (configuration and resynchronisation).
// One decoder belongs to one thread at a time; the constant tables are shared.

#include <cstdint>
#include <vector>

#include "audio/YAudioSource.h"
#include "audio/YMp3Synth.h"

/// Reads the first header of source (seeking it to 0 first when it can
/// seek) without consuming it. layer 1-3, version code 0 MPEG-1, 1 MPEG-2,
/// 2 MPEG 2.5; rate in Hz; mode code 0 one channel, 1 stereo or joint
/// stereo, 2 dual channel; bitrate in bits per second, averaged over the
/// first eight frames of a seekable layer III stream (the source is then
/// sought back to 0). Fails for a missing or invalid header, free format,
/// a reserved version, layer or rate, and MPEG 2.5 other than layer III.
bool ParseStreamHeader(YAudioSource* source, int32_t* layer, int32_t* version, int32_t* rate, int32_t* mode,
                       int32_t* bitrate);

/// Seconds spent in each stage of the layer III decoding, added up while
/// a decoder has this set (benchmarks).
struct YMp3StageTimes {
    double huffman = 0.0;     ///< scale factors, the Huffman-coded spectrum and its requantisation
    double requantise = 0.0;  ///< joint stereo
    double hybrid = 0.0;      ///< reordering, alias reduction, IMDCT, overlap-add
    double synthesis = 0.0;   ///< the polyphase synthesis
};

class YMp3Decoder : public YAudioSource {
public:
    static constexpr int32_t kBitBufferBytes = 16384;   ///< bit reader window
    static constexpr int32_t kRefillThreshold = 8192;   ///< refill when at most this is left
    static constexpr int32_t kReservoirBytes = 4096;    ///< main data kept
    static constexpr int32_t kFrameBufferBytes = 4608;  ///< 1152 samples × 2 channels × 2 bytes
    static constexpr int32_t kReservoirPad = 64;        ///< zeros behind the reservoir's fill

    /// Fields of a frame header.
    struct Header {
        int32_t layer = 0;         ///< 1-3
        int32_t protection = 0;    ///< 1 when a CRC follows the header
        int32_t bitrateIndex = 0;  ///< 1-14 in a decoded frame
        int32_t sfIndex = 0;       ///< sampling-frequency index 0-2
        int32_t padding = 0;       ///< 0/1
        int32_t mode = 0;          ///< 0 stereo, 1 joint stereo, 2 dual channel, 3 single channel
        int32_t modeExt = 0;       ///< bit 0 intensity, bit 1 mid/side stereo
        int32_t version = 0;       ///< 0 MPEG-1, 1 MPEG-2, 2 MPEG 2.5
    };

    /// The values of a stream's first header (ParseStreamHeader).
    struct FirstHeader {
        int32_t layer = 0;
        int32_t version = 0;
        int32_t sfIndex = 0;
        int32_t rate = 0;  ///< Hz
        int32_t mode = 0;  ///< mode code, 0 = one channel
        int32_t padding = 0;
        int32_t bitrate = 0;  ///< bits per second
        int64_t offset = 0;   ///< of the first frame in the source
    };
    /// One frame of a seekable stream: where it starts and its length.
    struct FrameEntry {
        uint32_t offset;
        uint16_t length;
    };
    static constexpr int32_t kMaxLeadingJunk = 1 << 20;  ///< searched for the first frame

    /// Steps 3-8 of the first-header check on four header bytes.
    static bool ParseHeaderBytes(const uint8_t* bytes, FirstHeader* header);
    /// On a seekable source: finds the first frame (behind ID3v2 tags and
    /// junk: the first valid header that the next frame's header confirms,
    /// and behind the encoder's Xing, Info or VBRI information frame, which
    /// is metadata), averages the bitrate over eight frames and, with
    /// frames, lists every frame: each header behind the last frame, or
    /// after damage the next confirmed one. The source is left at the
    /// first frame. False when no frame is found or the source cannot seek.
    static bool FindFrames(YAudioSource* source, FirstHeader* first, std::vector<FrameEntry>* frames);
    /// ParseStreamHeader with every field; consumed (4 bytes) receives the
    /// header bytes that a source unable to step back has given up, and
    /// consumedCount their number.
    static bool ParseFirstHeader(YAudioSource* source, FirstHeader* header, uint8_t* consumed, int32_t* consumedCount);

    YMp3Decoder();
    ~YMp3Decoder() override;

    /// Opens the coded stream of source (not owned; it must outlive the
    /// decoder's use). downsampling 0-2 gives full, half or quarter rate;
    /// outputChannels as YMp3Synth::Init. On success rate receives the
    /// output rate and stereo 1 when the output has two channels. Fails for
    /// an invalid first header and for layers I and II.
    bool Init(YAudioSource* source, int32_t* rate, int32_t* stereo, int32_t downsampling, int32_t outputChannels);

    /// Slot 1: forgets the stream; the object can be opened again.
    int32_t Close() override;
    /// Slot 2: decoded PCM bytes, at most count; short at the end of the stream.
    int32_t Read(void* buffer, int32_t count) override;
    /// Slot 3: a decoder takes no bytes.
    int32_t Write(const void* buffer, int32_t count) override;
    /// Slot 4: moves to a PCM byte position (clamped to the length);
    /// answers the position reached, 0 when the source cannot seek.
    int32_t Seek(int32_t position) override;

    /// Slot 26: decodes the next frame; its PCM goes to pcm (no alignment
    /// needed) or nowhere when pcm is null. Answers 0 when no further frame
    /// exists.
    virtual bool DecodeFrame(void* pcm);
    /// Slot 27: with the source at the first back-up frame and the bit
    /// reader empty, consumes back-up frames - shortfall frames so that the
    /// frame after them decodes as in a continuous decode.
    virtual void Resync(int32_t shortfall);
    /// Slot 28: fixes the frame-length description from the average bitrate
    /// (bits per second), the sampling rate and the mode code, and clears
    /// the layer III state. Refuses every layer but III.
    virtual bool Configure(int32_t layer, int32_t bitrate, int32_t rate, int32_t mode);
    /// Slot 29: told when the decoder closes; does nothing here.
    virtual void OnClose() {}

    // Bit reader over the coded stream.
    /// Keeps the window filled: when at most kRefillThreshold unread bytes
    /// are left they move to the front and the source fills the rest.
    void RefillBits();
    /// The next n bits (1-25), most significant first; zeros past the data.
    uint32_t GetBits(int32_t n);
    /// Copies n bytes from the byte that holds the bit position (zeros past
    /// the data); the bit position advances by 8n.
    void ReadBytes(uint8_t* destination, int32_t n);
    /// Moves right behind the next 11-bit sync; 0 when the data ends first.
    bool FindSync();
    /// Finds and reads the next header that matches the stream's version,
    /// layer and sampling rate and has a usable bitrate; 0 at the end.
    bool ReadFrameHeader();

    /// One Huffman code from the reservoir through a flat tree of YMp3Tables;
    /// lut (may be null) is the tree's first-eight-steps table.
    int32_t HuffmanDecode(const int32_t* tree, const uint32_t* lut = nullptr);

    /// The synthesis's kernel (tests and benchmarks; Init picks the fastest
    /// one).
    void SetSynthKernel(YMp3Kernel kernel) { m_synth.SetKernel(kernel); }
    /// With reference set the IMDCTs are the DCT-IV's matrix products
    /// instead of the fast factorisations (tests).
    void SetReferenceTransforms(bool reference) { m_referenceTransforms = reference; }
    /// Adds the time of each stage to times from now on (null: no timing).
    void SetStageTimes(YMp3StageTimes* times) { m_stageTimes = times; }

    const Header& GetHeader() const { return m_header; }
    int32_t GetBytesPerFrame() const { return m_bytesPerFrame; }
    int32_t GetTotalFrames() const { return m_totalFrames; }
    int32_t GetBackupFrames() const { return m_backupFrames; }
    /// Frames decoded from the stream's start (the frame buffer holds frame
    /// counter - 1).
    int32_t GetFrameCounter() const { return m_frameCounter; }
    int32_t GetStreamRate() const { return m_streamRate; }
    int32_t GetOutputRate() const { return m_outputRate; }
    int32_t GetOutputChannels() const { return m_synth.GetOutputChannels(); }
    /// The average bitrate of the first header's parse, bits per second.
    int32_t GetAverageBitrate() const { return m_averageBitrate; }
    /// Bytes from the start of the stream of frame n by the nominal length.
    int64_t FrameOffset(int64_t n) const;
    /// Frames muted since Init because their main data was missing or
    /// their side information was out of range.
    int32_t GetMutedFrames() const { return m_mutedFrames; }

private:
    struct GranuleInfo;
    struct SideInfo;
    struct FrameLayout {
        int32_t wholeBytes;  ///< bytes of the frame without padding
        int32_t sideBytes;   ///< side information
        int32_t mainBytes;   ///< main data carried by the frame
        int32_t channels;
        bool lsf;  ///< MPEG-2 or MPEG 2.5 syntax
    };

    // The header fields behind the sync; false for a frame of another
    // kind or without a usable bitrate.
    bool ReadHeaderFields(Header* h);
    // The header of the next frame of the index.
    bool ReadIndexedHeader();
    // Back-up frames for a seek to frame f of the index: enough frames
    // before the two decoded ones to hold the largest main_data_begin.
    int32_t IndexedBackup(int32_t f) const;
    // Clears every field but the synthesis set-up, as opening does.
    void ResetState();
    // Layout of the frame whose header was read last.
    FrameLayout Layout() const;
    // Whether the frame's side information and main data are buffered.
    bool FrameBuffered(const FrameLayout& layout) const;
    // Appends main data behind the last mainDataBegin reservoir bytes;
    // false when the reservoir holds fewer (the frame cannot be decoded).
    bool LoadMainData(int32_t mainDataBegin, int32_t mainBytes, bool lsf);
    void ReadSideInfo(SideInfo& si, const FrameLayout& layout);
    void ReadScaleFactorsMpeg1(const GranuleInfo& gi, int32_t ch, int32_t gr, int32_t scfsi);
    void ReadScaleFactorsLsf(const GranuleInfo& gi, int32_t ch, bool intensityRight);
    // Huffman decoding and requantisation of one granule and channel up to
    // bit end; answers the number of lines that may be non-zero.
    int32_t DecodeSpectrum(const GranuleInfo& gi, int32_t ch, int32_t end);
    void JointStereo(const GranuleInfo& right, int32_t* lines);
    // Reordering, alias reduction, IMDCT with overlap-add and frequency
    // inversion of one channel into the subband samples.
    void Hybrid(const GranuleInfo& gi, int32_t ch, int32_t lines);
    // The next n bits (0-25) of the reservoir.
    uint32_t ReservoirBits(int32_t n);
    // Scale-factor band tables of the stream's sampling rate.
    int32_t RateIndex() const { return m_streamVersion * 3 + m_streamSfIndex; }

    // Bit reader.
    YAudioSource* m_source = nullptr;          ///< the coded stream, not owned
    uint8_t m_bitBuffer[kBitBufferBytes + 8];  ///< data, then zeros
    int32_t m_bitCount = 0;                    ///< bytes of the window that hold data
    int32_t m_bitPos = 0;                      ///< next bit, from the window's first byte
    bool m_sourceEnded = false;                ///< a read of the source gave nothing
    int64_t m_windowStart = 0;                 ///< source offset of the window's first byte

    // Frames of a seekable stream (FindFrames); the next one to read.
    std::vector<FrameEntry> m_index;
    bool m_indexed = false;
    int32_t m_nextFrame = 0;
    int32_t m_nominalBackup = 0;  ///< back-up frames of the nominal frame length

    YMp3Synth m_synth;

    Header m_header;
    int32_t m_streamLayer = 0;
    int32_t m_streamSfIndex = 0;
    int32_t m_streamVersion = 0;
    int32_t m_streamChannels = 2;

    bool m_notSeekable = false;
    // Frame-length description for the length estimate and seeking.
    int32_t m_slotSize = 1;
    int32_t m_wholeBytes = 0;  ///< replaced by the exact value of every decoded frame
    int32_t m_fracNum = 0;
    int32_t m_fracDen = 1;
    int32_t m_backupFrames = 0;
    int32_t m_configBytesPerFrame = 0;  ///< PCM of a frame before output conversion

    uint8_t m_frameBuffer[kFrameBufferBytes];
    bool m_frameBufferValid = false;  ///< the frame buffer holds frame counter - 1
    int32_t m_frameCounter = 0;
    int32_t m_delivered = 0;  ///< bytes of the frame buffer already read
    int32_t m_totalFrames = 0;
    int32_t m_bytesPerFrame = 0;  ///< PCM bytes per decoded frame
    int32_t m_streamRate = 0;
    int32_t m_outputRate = 0;
    int32_t m_averageBitrate = 0;
    int32_t m_mutedFrames = 0;
    YMp3StageTimes* m_stageTimes = nullptr;
    bool m_referenceTransforms = false;

    // Layer III state.
    int32_t m_resFill = 0;                                     ///< bytes of main data held
    int32_t m_resBitPos = 0;                                   ///< next bit to read
    uint8_t m_reservoir[kReservoirBytes + kReservoirPad + 8];  ///< 8 spare bytes for 64-bit reads
    float m_overlap[2][18][32];  ///< [channel][time slot][subband]: second halves of the last blocks
    float m_subband[18][2][32];  ///< [time slot][channel][subband]
    int32_t m_isPos[576];        ///< intensity positions, 7 for none
    int32_t m_scaleLong[2][23];
    int32_t m_scaleShort[2][13][3];
    float m_spectrum[2][576 + 4];  ///< room for a quadruple starting at 574
    float m_work[576];
};
