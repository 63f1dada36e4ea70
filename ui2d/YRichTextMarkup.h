#pragma once
// YRichTextMarkup: the attribute state and open-tag stack of a rich text
// box, and the tag parser that changes them. The layout pass parses with
// drawing 0, the drawing pass with drawing 1; font colours and spacings go
// to the canvas as the tags say. Tags may close in any order: a closing tag
// removes the newest open record of its attribute wherever it lies.

#include <cstddef>
#include <cstdint>
#include <vector>

class YCanvas;

/// The attributes that tags change.
struct YRichTextState {
    uint32_t textColor = 0;  ///< packed red << 16 | green << 8 | blue
    uint32_t backColor = 0;
    int32_t backAlpha = 0;  ///< 0: no background boxes
    float fontSpacing = 0.0f;
    float lineSpacing = 0.0f;
    float parSpacing = 0.0f;
    int32_t font = 0;
    int32_t underlineOn = 0;
    float underlineOffset = 0.0f;
    int32_t underlineCount = 0;
    int32_t align = 0;  ///< 0 left, 1 right, 2 centre, 3 justified
};

/// One open tag: its attribute and what it replaced.
struct YRichTextAttr {
    int32_t id = 0;
    uint32_t colour = 0;  ///< old text or back colour; a font tag's own colour
    int32_t word = 0;     ///< old font, back alpha or underline count
    float number = 0.0f;  ///< old spacing or underline offset
    int32_t align = 0;
};

class YRichTextMarkup {
public:
    /// The canvas may be null: then fonts are not found and nothing is set.
    explicit YRichTextMarkup(YCanvas* canvas) : m_canvas(canvas) {}

    /// Parses the tag at p (its "/" or "\"); p moves past what was consumed.
    /// 1 when the tag was accepted completely.
    int32_t ParseTag(const char*& p, int32_t drawing);
    void ClearAttrStack() { m_stack.clear(); }
    size_t OpenTags() const { return m_stack.size(); }

    YRichTextState state;

private:
    int32_t Open(const char*& p, int32_t drawing);
    int32_t Close(const char*& p, int32_t drawing);
    void SetFontColor(uint32_t rgb, int32_t font);

    YCanvas* m_canvas;
    std::vector<YRichTextAttr> m_stack;
};
