#pragma once
// YModeRequest: what the top loop runs next (0 none, 1 quit, 4, 6, 7 a race).

#include <cstdint>

class YModeRequest {
public:
    void Set(int32_t mode) { m_mode = mode; }
    int32_t Get() const { return m_mode; }

private:
    [[maybe_unused]] int32_t m_first = 0;  ///< first of the record's two words, unused
    int32_t m_mode = 0;
};
