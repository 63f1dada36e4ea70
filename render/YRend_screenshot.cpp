// Screenshots: capture buffers, the pending request, frame averaging and
// the file.

#include "render/YRend.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/YConfig.h"
#include "core/YLog.h"
#include "core/YStr.h"
#include "platform/PlatFile.h"
#include "render/YImageWriters.h"
#include "render/YRendHost.h"
#include "render/YRendKeys.h"

namespace {

/// A fresh zeroed buffer, or null when the memory is not there.
std::unique_ptr<uint8_t[]> NewCaptureBuffer(size_t bytes)
{
    std::unique_ptr<uint8_t[]> p(new (std::nothrow) uint8_t[bytes]);
    if (p)
        std::memset(p.get(), 0, bytes);
    return p;
}

/// The name as the system writes it: '\' is the engine's separator, '/' the system's.
std::string SystemPath(const char* name)
{
    std::string s = name;
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

// Numbers tried past "num" before a request gives up on finding a free name.
constexpr int kShotNumbersTried = 100000;

}  // namespace

void YRend::PrepareScreenshot(int)
{
    if (m_shotPending && m_samplesTaken > 0)
        SaveScreenshot(1);
    const int64_t w = std::max<int64_t>(0, int64_t(m_viewport.right) - m_viewport.left) + 100;
    const int64_t h = std::max<int64_t>(0, int64_t(m_viewport.bottom) - m_viewport.top) + 100;

    const int samples = m_settings.screenshotSamples;
    m_sampleCount = samples < 1 ? 1 : (samples > kMaxSamples ? kMaxSamples : samples);
    m_samplesTaken = 0;
    m_shotFreeAfter = 0;
    m_shotPending = 0;
    m_shotNumber = -1;
    FreeCaptureBuffers();

    // Every buffer is allocated or none: a capture that does not fit in
    // memory is dropped, the program goes on.
    if (w > kMaxCaptureEdge || h > kMaxCaptureEdge) {
        YLog("render", "screenshot dropped: a frame of %lld x %lld pixels is too large to capture",
             static_cast<long long>(w - 100), static_cast<long long>(h - 100));
        return;
    }
    const size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
    m_frameBuffer = NewCaptureBuffer(pixels * 4);
    bool ok = m_frameBuffer != nullptr;
    if (m_sampleCount > 1)
        for (int i = 0; ok && i < m_sampleCount; ++i) {
            m_sampleBuffers.push_back(NewCaptureBuffer(pixels * 4));
            ok = m_sampleBuffers.back() != nullptr;
        }
    if (!ok) {
        YLog("render", "screenshot dropped: not enough memory for %d capture buffers of %zu bytes",
             m_sampleCount > 1 ? m_sampleCount + 1 : 1, pixels * 4);
        FreeCaptureBuffers();
        return;
    }
    m_capturedPixels = pixels;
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
    m_shotNumber = -1;
}

void YRend::RequestNumberedScreenshot(const char* dir, int jpeg)
{
    // A pending request is finished (or dropped) first, so that its file is
    // there when the free number is looked for.
    if (m_shotPending) {
        if (m_samplesTaken > 0)
            SaveScreenshot(1);
        m_shotPending = 0;
    }
    std::string folder = dir ? dir : "";
    if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/'))
        folder.pop_back();
    const int start = std::max(0, Read(*m_host->Config(), rendkeys::kScreenshotNumber));
    char name[kShotNameSize];
    // The number stays below INT32_MAX so that the one stored after it fits.
    const int64_t last = std::min<int64_t>(int64_t(start) + kShotNumbersTried, INT32_MAX - 1);
    for (int64_t n = start; n <= last; ++n) {
        const int len = std::snprintf(name, sizeof name, jpeg ? "%s/screen%04d.jpg" : "%s/screen%04d.bmp",
                                      folder.c_str(), static_cast<int>(n));
        if (len < 0 || static_cast<size_t>(len) >= sizeof name) {
            YLog("render", "screenshot dropped: the folder name %s is too long", SystemPath(folder.c_str()).c_str());
            return;
        }
        if (plat::FileExists(name))
            continue;
        RequestScreenshot(name, jpeg ? kShotJpeg : kShotBmp, 1);
        m_shotNumber = static_cast<int32_t>(n);
        return;
    }
    YLog("render", "screenshot dropped: no free file name in %s", SystemPath(folder.c_str()).c_str());
}

void YRend::SaveScreenshot(int flush)
{
    if (!m_frameBuffer)
        return;
    const int w = m_viewport.right - m_viewport.left;
    const int h = m_viewport.bottom - m_viewport.top;
    if (w <= 0 || h <= 0 || static_cast<size_t>(w) * static_cast<size_t>(h) > m_capturedPixels) {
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
        YLog("render", "screenshot %s not written", SystemPath(m_shotName).c_str());
    else if (m_shotNumber >= 0) {
        Write(*m_host->Config(), rendkeys::kScreenshotNumber, m_shotNumber + 1);
        // The number outlives the run: its section goes with the files the
        // save at exit writes.
        m_host->Config()->BindSectionToFile(rendkeys::kScreenshotNumber.section);
    }
    m_shotNumber = -1;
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
