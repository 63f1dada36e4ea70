/*
 * Copies and frees the tree's items, giving each clone its own strings so that the item handed to
 * a map can be destroyed independently.
 */
#include "core/YConfigItem.h"

YConfigItem::~YConfigItem() { FreeOwnedString(&comment); }

YConfigItem* YConfigItem::Clone() const
{
    YConfigItem* c = new YConfigItem;
    c->fileIndex = fileIndex;
    c->comment = StrDup(comment);
    return c;
}

YConfigValue::~YConfigValue()
{
    FreeOwnedString(&value);
    FreeOwnedString(&recordedDefault);
}

YConfigItem* YConfigValue::Clone() const
{
    YConfigValue* c = new YConfigValue;
    c->fileIndex = fileIndex;
    c->comment = StrDup(comment);
    // Sharing the pointer would free the text twice, since both destructors release it.
    c->value = StrDup(value);
    return c;
}

YConfigSection::~YConfigSection()
{
    children.Clear();
    keys.Clear();
}

YConfigItem* YConfigSection::Clone() const
{
    // Fill the stored clone, not the original: entries added before cloning are not carried over.
    YConfigSection* c = new YConfigSection;
    c->fileIndex = fileIndex;
    c->comment = StrDup(comment);
    return c;
}
