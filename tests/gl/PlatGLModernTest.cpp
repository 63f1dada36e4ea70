/*
 * Checks the table of newer OpenGL functions in two ways. The first tests fill a table by name
 * with made-up functions, then ask which slot is missing, which version the context has and
 * whether clip control can be used; they need no driver. The last test opens a window, loads the
 * table through the real lookup and sends a buffer object through it. The made-up glGetString
 * answers from one global string, so a test sets g_version before it asks a question that depends
 * on it.
 */
#include "platform/PlatGLModern.h"

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/gl/GLTestWindow.h"

using namespace plat;

namespace {

void FakeAny() {}

const char* g_version = nullptr;
const GLubyte* FakeGetString(GLenum) { return reinterpret_cast<const GLubyte*>(g_version); }

TEST(GlModernEntryPointsTest, EveryMemberIsOneNamedSlot)
{
    const size_t n = GlModernEntryPointCount();
    // With the size equal to n pointers there is no padding and no other member, which lets the
    // copy below read the structure as n plain integers.
    ASSERT_EQ(n * sizeof(GlProc), sizeof(GlModernEntryPoints));
    std::set<std::string> names;
    for (size_t i = 0; i < n; ++i)
        names.insert(GlModernEntryPointName(i));
    EXPECT_EQ(names.size(), n);
    EXPECT_EQ(GlModernEntryPointName(n), nullptr);

    GlModernEntryPoints gl;
    for (size_t i = 0; i < n; ++i)
        ASSERT_TRUE(SetGlModernEntryPoint(gl, GlModernEntryPointName(i), &FakeAny));
    std::vector<uintptr_t> raw(n);
    std::memcpy(raw.data(), &gl, sizeof gl);
    // Two names leading to one slot, or a member without a name, would leave a zero here.
    for (size_t i = 0; i < n; ++i)
        EXPECT_NE(raw[i], 0u) << "member " << i;
    EXPECT_FALSE(SetGlModernEntryPoint(gl, "glBegin", &FakeAny));
}

TEST(GlModernEntryPointsTest, ClipControlIsTheOnlyOptionalSlot)
{
    GlModernEntryPoints gl;
    for (size_t i = 0; i < GlModernEntryPointCount(); ++i)
        SetGlModernEntryPoint(gl, GlModernEntryPointName(i), &FakeAny);
    EXPECT_EQ(FirstMissingGlModernEntryPoint(gl), nullptr);
    SetGlModernEntryPoint(gl, "glClipControl", nullptr);
    // Clip control stays empty from here on, so the last answer shows that the search passes over
    // it and stops at the required name.
    EXPECT_EQ(FirstMissingGlModernEntryPoint(gl), nullptr);
    SetGlModernEntryPoint(gl, "glDrawElementsBaseVertex", nullptr);
    EXPECT_STREQ(FirstMissingGlModernEntryPoint(gl), "glDrawElementsBaseVertex");
}

TEST(GlModernEntryPointsTest, VersionIsTheLeadingMajorAndMinor)
{
    GlEntryPoints gl;
    gl.glGetString = &FakeGetString;
    const struct {
        const char* text;
        int version;
    } cases[] = {
        {"4.5 (Compatibility Profile) Mesa 22.3.6", 45},
        {"3.3.0 NVIDIA 535", 33},
        {"2.1 Mesa", 21},
        {"OpenGL ES 3.2 Mesa", 0},
        {"", 0},
        {nullptr, 0},
    };
    for (const auto& c : cases) {
        g_version = c.text;
        EXPECT_EQ(GlContextVersion(gl), c.version) << (c.text ? c.text : "(null)");
    }
    // A default table has no glGetString, which gives version 0 instead of a call through null.
    EXPECT_EQ(GlContextVersion(GlEntryPoints{}), 0);
}

TEST(GlModernEntryPointsTest, ClipControlNeedsTheSlotAndVersionOrExtension)
{
    GlEntryPoints gl;
    gl.glGetString = &FakeGetString;
    GlModernEntryPoints ext;
    g_version = "4.5 Mesa";
    EXPECT_FALSE(GlModernHasClipControl(gl, ext));  // no slot
    SetGlModernEntryPoint(ext, "glClipControl", &FakeAny);
    EXPECT_TRUE(GlModernHasClipControl(gl, ext));
    // 3.3 without the extension word (no indexed strings: the one string).
    g_version = "3.3 Mesa";
    EXPECT_FALSE(GlModernHasClipControl(gl, ext));
}

class GlModernDriverTest : public GLDisplayTest {};

TEST_F(GlModernDriverTest, MesaFillsEveryRequiredSlotAndOffersClipControl)
{
    GLTestWindow w(32, 32, GLPixelFormat{});
    if (!w.ok())
        GTEST_SKIP() << "no OpenGL driver";
    GlModernEntryPoints ext;
    ASSERT_TRUE(LoadGlModernEntryPoints(ext, &GetGLProcAddress)) << FirstMissingGlModernEntryPoint(ext);
    // Versions are ten times the major number plus the minor one, so 33 means 3.3.
    EXPECT_GE(GlContextVersion(w.gl()), 33);
    EXPECT_TRUE(GlModernHasClipControl(w.gl(), ext));
    // A buffer object round trip through the table.
    GLuint buffer = 0;
    ext.glGenBuffers(1, &buffer);
    ASSERT_NE(buffer, 0u);
    ext.glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const uint32_t data[2] = {0x11223344u, 0x55667788u};
    ext.glBufferData(GL_ARRAY_BUFFER, sizeof data, data, GL_STATIC_DRAW);
    EXPECT_EQ(w.gl().glGetError(), GL_NO_ERROR);
    ext.glDeleteBuffers(1, &buffer);
}

}  // namespace
