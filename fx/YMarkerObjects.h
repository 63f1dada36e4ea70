#pragma once
// Marker objects: scene objects that carry data for other parts rather than
// drawing effects: the shelter volumes that keep rain and snow out of
// covered places, the placeholder boxes, the level's sun light, the image
// panel and the objects that only hold words from the object files.

#include <cstdint>

#include "core/YMatrix34.h"
#include "fx/YEffect.h"
#include "scene/YObject.h"

class YVolumeNode;

/// The application's list of registered volumes.
struct YVolumeList {
    YVolumeNode* head = nullptr;
};

/// Class 32: a shelter volume; its chunk holds size x, y, z and margin.
class YVolumeNode : public YObject {
public:
    YVolumeNode(YSceneHost* owner, YVolumeList* list) : YObject(owner), m_list(list) {}
    /// Unlinks the volume from the list.
    ~YVolumeNode() override;

    int32_t ClassId() const override { return kClassVolumeNode; }
    bool IsA(int32_t id) const override { return id == kClassVolumeNode || YObject::IsA(id); }
    YObject* Clone() const override;
    int Load(YFileStream& s) override;

    /// Enters the volume with the node's world matrix at the front of the list.
    void Register(const YMatrix34& world);
    /// 1 fully visible .. 0 fully sheltered.
    float ShelterFactor(const float p[3]) const;

    float size[3] = {};
    float margin = 0.0f;
    YMatrix34 inverseFrame{};
    YVolumeNode* next = nullptr;
    float inverseMargin = 1.0f;
    float extent[3] = {};
    float centre[3] = {};

private:
    void SetInverseMargin() { inverseMargin = margin != 0.0f ? 1.0f / margin : 1.0f; }
    YVolumeList* m_list;
    bool m_registered = false;
};

/// Class 7: a box made in code.
class YBoxNode : public YObject {
public:
    /// Box -half .. +half; with the renderer's blue-first colour order the
    /// colour's first and third components are exchanged.
    YBoxNode(YSceneHost* owner, const float half[3], int32_t value, const float color[3]);

    int32_t ClassId() const override { return kClassBoxNode; }
    bool IsA(int32_t id) const override { return id == kClassBoxNode || YObject::IsA(id); }
    YObject* Clone() const override;

    float half[3];
    int32_t value;
    float color[3];
};

/// Class 16: a named box; the placeholder of an instance the level cannot make.
class YNamedBoxNode : public YObject {
public:
    YNamedBoxNode(YSceneHost* owner, const float half[3], int32_t value, const float color[3]);
    ~YNamedBoxNode() override;

    int32_t ClassId() const override { return kClassNamedBoxNode; }
    bool IsA(int32_t id) const override { return id == kClassNamedBoxNode || YObject::IsA(id); }
    YObject* Clone() const override;
    void SetName(const char* text, const YMatrix34& m);

    float half[3];
    int32_t value;
    float color[3];
    char* name = nullptr;
    YMatrix34 matrix{};
};

/// Class 10: the level's sun light.
class YGlobalLight : public YEffect {
public:
    explicit YGlobalLight(YSceneHost* owner) : YEffect(owner) {}

    int32_t ClassId() const override { return kClassGlobalLight; }
    bool IsA(int32_t id) const override { return id == kClassGlobalLight || YEffect::IsA(id); }
    YObject* Clone() const override;
    /// Reads the 11 words.
    int Load(YFileStream& s) override;

    uint32_t mode = 0;
    float direction[3] = {};
    float colorA[3] = {1, 1, 1};
    float colorB[3] = {1, 1, 1};  ///< the sun colour
    float intensity = 1.0f;
};

/// Class 53: an image panel; nothing sets its image, so it draws nothing.
class YImagePanel : public YObject {
public:
    explicit YImagePanel(YSceneHost* owner) : YObject(owner) {}

    int32_t ClassId() const override { return kClassImagePanel; }
    bool IsA(int32_t id) const override { return id == kClassImagePanel || YObject::IsA(id); }
    YObject* Clone() const override;

    float size[2] = {6.4f, 4.8f};
    float source[4] = {0, 0, 640, 480};
    void* image = nullptr;
    int32_t ownsImage = 0;
    int32_t reserved = 0;
};

/// Class 11: 14 words from the file.
class YDataMarker : public YObject {
public:
    explicit YDataMarker(YSceneHost* owner);

    int32_t ClassId() const override { return kClassDataMarker; }
    bool IsA(int32_t id) const override { return id == kClassDataMarker || YObject::IsA(id); }
    YObject* Clone() const override;
    int Load(YFileStream& s) override;

    uint32_t words[14] = {};
};

/// Class 24: six floats and a flag; cannot be loaded from a file.
class YParamObject : public YObject {
public:
    explicit YParamObject(YSceneHost* owner) : YObject(owner) {}

    int32_t ClassId() const override { return kClassParamObject; }
    bool IsA(int32_t id) const override { return id == kClassParamObject || YObject::IsA(id); }
    YObject* Clone() const override { return new YParamObject(owner); }
    int Load(YFileStream&) override { return 0; }

    float values[6] = {1.0f, 0.1f, 0.1f, 2.0f, 0.5f, 6.0f};
    int32_t flag = 1;
};

/// Class 26: one float; cannot be loaded from a file.
class YValueObject : public YObject {
public:
    explicit YValueObject(YSceneHost* owner) : YObject(owner) {}

    int32_t ClassId() const override { return kClassValueObject; }
    bool IsA(int32_t id) const override { return id == kClassValueObject || YObject::IsA(id); }
    YObject* Clone() const override { return new YValueObject(owner); }
    int Load(YFileStream&) override { return 0; }

    float value = 1.0f;
};

/// Class 42: 15 words from the file and the effect's flicker.
class YFlickerEffect : public YEffect {
public:
    explicit YFlickerEffect(YSceneHost* owner) : YEffect(owner) {}

    int32_t ClassId() const override { return kClassFlickerEffect; }
    bool IsA(int32_t id) const override { return id == kClassFlickerEffect || YEffect::IsA(id); }
    YObject* Clone() const override;
    int Load(YFileStream& s) override;

    uint32_t words[15] = {};
};
