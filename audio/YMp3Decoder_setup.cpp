// Layer III configuration and the resynchronisation after a seek.

#include "audio/YMp3Decoder.h"

#include <algorithm>
#include <cstring>

#include "audio/YMp3Tables.h"

bool YMp3Decoder::Configure(int32_t layer, int32_t bitrate, int32_t rate, int32_t mode)
{
    if (layer != 3)
        return false;
    const bool lsf = m_streamVersion != 0;
    if (!m_notSeekable && rate > 0 && bitrate > 0) {
        const int64_t bytes = static_cast<int64_t>(lsf ? 72 : 144) * bitrate;
        m_wholeBytes = static_cast<int32_t>(bytes / rate);
        m_fracNum = static_cast<int32_t>(bytes % rate);
        m_fracDen = rate;
        m_slotSize = 1;
        // Frames to back up so that the reservoir can hold the largest
        // main_data_begin (511, or 255) again: the main data of a frame is
        // at least q - 38 bytes (header, CRC and two-channel MPEG-1 side
        // information). Low MPEG-2 rates make that estimate zero or less;
        // then the frame's own side information gives the bound.
        int32_t perFrame = m_wholeBytes - 38;
        if (perFrame < 1) {
            int32_t side = lsf ? (mode == 0 ? 9 : 17) : (mode == 0 ? 17 : 32);
            perFrame = std::max(m_wholeBytes - 4 - 2 - side, 1);
        }
        m_backupFrames = (lsf ? 254 : 510) / perFrame + 4;
    }
    if (lsf)
        m_configBytesPerFrame = mode == 0 ? 1152 : 2304;
    else
        m_configBytesPerFrame = mode == 0 ? 2304 : 4608;

    YMp3Tables::Get();
    std::memset(m_overlap, 0, sizeof m_overlap);
    m_resFill = 0;
    m_resBitPos = 0;
    return true;
}

void YMp3Decoder::Resync(int32_t shortfall)
{
    m_resFill = 0;
    const int32_t backup = m_backupFrames;
    int32_t i = shortfall;

    // Frames that only refill the reservoir: no spectrum is decoded.
    while (i < backup - 2) {
        if (!ReadFrameHeader())
            return;
        const FrameLayout layout = Layout();
        if (!FrameBuffered(layout))
            return;
        const int32_t beginBits = layout.lsf ? 8 : 9;
        int32_t mainDataBegin = static_cast<int32_t>(GetBits(beginBits));
        for (int32_t skip = layout.sideBytes * 8 - beginBits; skip > 0; skip -= 8)
            GetBits(std::min(skip, 8));
        LoadMainData(mainDataBegin, layout.mainBytes, layout.lsf);
        ++i;
    }

    // The frames decoded next start from fresh overlap and synthesis
    // memories, with the synthesis ring where a continuous decode from the
    // stream's start has it, so that every later sum runs in the same order.
    std::memset(m_overlap, 0, sizeof m_overlap);
    m_synth.SetOutput(nullptr);
    for (int32_t k = 0; k < 16; ++k)
        m_synth.Run(nullptr);
    const int32_t decoded = std::max(backup - i, 0);
    const int32_t firstFrame = std::max(m_frameCounter - decoded, 0);
    const int32_t slotsPerFrame = m_streamVersion == 0 ? 36 : 18;
    m_synth.Reset(-((firstFrame & 15) * slotsPerFrame));

    for (; i < backup; ++i)
        DecodeFrame(nullptr);
}
