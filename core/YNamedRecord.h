#pragma once
// YNamedRecord: base of records that own their name.
//
// The name is a StrDup copy; the virtual destructor frees it and clears the
// pointer, so derived records never release it themselves.

#include "core/YStr.h"

class YNamedRecord {
public:
    YNamedRecord() = default;
    explicit YNamedRecord(const char* name) : name(StrDup(name)) {}
    YNamedRecord(const YNamedRecord&) = delete;
    YNamedRecord& operator=(const YNamedRecord&) = delete;
    virtual ~YNamedRecord() { FreeOwnedString(&name); }

    /// Replaces the name by a copy of text (null clears it).
    void SetName(const char* text)
    {
        char* copy = StrDup(text);
        FreeOwnedString(&name);
        name = copy;
    }

    char* name = nullptr;  ///< owned copy, or null
};
