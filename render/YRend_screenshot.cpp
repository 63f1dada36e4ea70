// Screenshots: capture buffers, the pending request, frame averaging and
// the file.

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/YLog.h"
#include "core/YStr.h"
#include "render/YImageWriters.h"
#include "render/YRend.h"

void YRend::PrepareScreenshot(int)
{
    if (m_shotPending && m_samplesTaken > 0)
        SaveScreenshot(1);
    const int w = std::max(0, m_viewport.right - m_viewport.left) + 100;
    const int h = std::max(0, m_viewport.bottom - m_viewport.top) + 100;
    m_capturedPixels = w * h;
    m_frameBuffer.reset(new uint8_t[static_cast<size_t>(m_capturedPixels) * 4]());

    const int samples = m_settings.screenshotSamples;
    m_sampleCount = samples < 1 ? 1 : (samples > kMaxSamples ? kMaxSamples : samples);
    m_samplesTaken = 0;
    m_shotFreeAfter = 0;
    m_shotPending = 0;
    m_sampleBuffers.clear();
    if (m_sampleCount > 1)
        for (int i = 0; i < m_sampleCount; ++i)
            m_sampleBuffers.emplace_back(new uint8_t[static_cast<size_t>(m_capturedPixels) * 4]());
}

void YRend::RequestScreenshot(const char* fileName, int format, int freeAfter)
{
    if (m_shotPending) {
        if (m_samplesTaken > 0)
            SaveScreenshot(1);
        m_shotPending = 0;
    }
    StrCopyBounded(m_shotName, sizeof m_shotName, fileName ? fileName : "");
    m_shotFormat = format;
    m_shotFreeAfter = freeAfter;
    m_shotPending = 1;
    m_samplesTaken = 0;
}

void YRend::SaveScreenshot(int flush)
{
    if (!m_frameBuffer)
        return;
    const int w = m_viewport.right - m_viewport.left;
    const int h = m_viewport.bottom - m_viewport.top;
    if (w <= 0 || h <= 0 || w * h > m_capturedPixels) {
        // The viewport grew since the buffers were made: nothing fits.
        YLog("render", "screenshot dropped: the viewport no longer fits the capture buffers");
        FinishScreenshot();
        return;
    }
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    const size_t frameBytes = rowBytes * static_cast<size_t>(h);
    uint8_t* frame = m_frameBuffer.get();
    if (!flush) {
        ReadFrame(frame);
        std::vector<uint8_t> row(rowBytes);
        uint8_t* tmp = row.data();
        for (int r = 0; r < h / 2; ++r) {
            uint8_t* a = frame + static_cast<size_t>(r) * rowBytes;
            uint8_t* b = frame + static_cast<size_t>(h - 1 - r) * rowBytes;
            std::memcpy(tmp, a, rowBytes);
            std::memcpy(a, b, rowBytes);
            std::memcpy(b, tmp, rowBytes);
        }
    }
    if (m_sampleCount != 1) {
        if (!flush && m_samplesTaken < static_cast<int>(m_sampleBuffers.size()))
            std::memcpy(m_sampleBuffers[static_cast<size_t>(m_samplesTaken++)].get(), frame, frameBytes);
        NextRandom();  // the application's generator advances once per sampled frame
        if (m_samplesTaken != m_sampleCount && !flush)
            return;
        // A flush averages the samples this request took.
        const int n = m_samplesTaken;
        if (n < 1) {
            FinishScreenshot();
            return;
        }
        const uint32_t scale = 65536u / static_cast<uint32_t>(n);
        for (size_t i = 0; i < frameBytes; i += 4) {
            for (int c = 0; c < 3; ++c) {
                uint32_t sum = 0;
                for (int k = 0; k < n; ++k)
                    sum += m_sampleBuffers[static_cast<size_t>(k)][i + static_cast<size_t>(c)];
                frame[i + static_cast<size_t>(c)] = static_cast<uint8_t>((sum * scale) >> 16);
            }
            frame[i + 3] = 255;
        }
    }
    const YRendRect rect{0, 0, w, h};
    int written = 0;
    if (m_shotFormat == kShotBmp)
        written = WriteBmp32(m_shotName, frame, w * 4, rect, 32);
    else if (m_shotFormat == kShotJpeg)
        written = WriteJpeg(m_shotName, frame, w * 4, rect, 32, kJpegQuality);
    if (!written)
        YLog("render", "screenshot %s not written", m_shotName);
    FinishScreenshot();
}

void YRend::FinishScreenshot()
{
    m_shotPending = 0;
    if (m_shotFreeAfter)
        FreeCaptureBuffers();
}

void YRend::FreeCaptureBuffers()
{
    m_sampleBuffers.clear();
    m_frameBuffer.reset();
    m_capturedPixels = 0;
}

void YRend::ReadFrame(uint8_t* dest)
{
    // No window capture here: the back ends read their frame buffer.
    const int w = m_viewport.right - m_viewport.left;
    const int h = m_viewport.bottom - m_viewport.top;
    if (dest && w > 0 && h > 0)
        std::memset(dest, 0, static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
}
