#pragma once
// Items of the configuration tree: a value (a key's text) or a section
// (named keys and named subsections). Items are created empty and handed to
// a YConfigMap, which stores a clone; the caller then fills the stored item.

#include <cstdint>

#include "core/YHashMap.h"

/// Common part of values and sections.
class YConfigItem {
public:
    YConfigItem() = default;
    YConfigItem(const YConfigItem&) = delete;
    YConfigItem& operator=(const YConfigItem&) = delete;
    virtual ~YConfigItem();
    /// A new item with the same content (what content, each kind says).
    virtual YConfigItem* Clone() const;
    /// 1 for a value, 0 for a section.
    virtual int IsValue() const { return 0; }

    int32_t fileIndex = -1;   ///< index into the store's file list; -1 none yet
    char* comment = nullptr;  ///< owned text, or null
};

/// A key's value text and, while defaults are recorded, the code's default.
class YConfigValue : public YConfigItem {
public:
    ~YConfigValue() override;
    /// Copies file index, comment and value text, not the recorded default.
    YConfigItem* Clone() const override;
    int IsValue() const override { return 1; }

    char* value = nullptr;            ///< owned text, or null (no value)
    char* recordedDefault = nullptr;  ///< owned text, or null
};

/// A section: keys and subsections, each map compared without letter case.
class YConfigSection : public YConfigItem {
public:
    ~YConfigSection() override;
    /// Copies file index and comment; the clone's maps are empty.
    YConfigItem* Clone() const override;
    int IsValue() const override { return 0; }
    /// The kind slot of sections.
    virtual int Kind() const { return 2; }

    YConfigMap<YConfigValue> keys;
    YConfigMap<YConfigSection> children;
};
