/*
 * Checks whole-word extension matching and the table of OpenGL and WGL functions, without any GL
 * library. The driver tests load the table from a lookup that hands out local functions, so a call
 * through a slot lands in this code and can be recorded. The usual path is to load the core, read
 * the two extension strings through the loaded slots, then load single extensions if a string
 * names them. The recording functions share one global state pointer, which the fixture sets
 * before each test and clears after it.
 */
#include "platform/PlatGLTable.h"

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

using namespace plat;

namespace {

TEST(HasExtensionWordTest, MatchesWholeWordsOnly)
{
    // The words are parted by a space, a tab and a newline, and the last one has a trailing space,
    // so each separator is met at least once.
    const char* list = "GL_EXT_texture3D GL_ARB_multitexture\tGL_EXT_bgra\nWGL_EXT_swap_control ";
    const struct {
        const char* name;
        bool expected;
    } cases[] = {
        {"GL_EXT_texture3D", true},
        {"GL_EXT_texture", false},  // only a prefix of GL_EXT_texture3D
        {"GL_ARB_multitexture", true},
        {"GL_ARB_multi", false},
        {"ARB_multitexture", false},  // only a suffix
        {"GL_EXT_bgra", true},
        {"WGL_EXT_swap_control", true},
        {"GL_EXT_texture3D GL_ARB_multitexture", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HasExtensionWord(list, c.name), c.expected) << c.name;
    EXPECT_FALSE(HasExtensionWord(nullptr, "GL_EXT_bgra"));
    EXPECT_FALSE(HasExtensionWord("", "GL_EXT_bgra"));
    EXPECT_TRUE(HasExtensionWord("  GL_EXT_bgra", "GL_EXT_bgra"));
}

TEST(HasGlExtensionTest, OpenGlStringFirstThenWglString)
{
    EXPECT_TRUE(HasGlExtension({"GL_A GL_B", "WGL_C"}, "GL_B"));
    EXPECT_TRUE(HasGlExtension({"GL_A", "WGL_C"}, "WGL_C"));
    EXPECT_TRUE(HasGlExtension({"", "WGL_C"}, "WGL_C"));
    // A null OpenGL string ends the search at once, although the second string has the word. The
    // empty string in the case above does not: it only fails to match, and the WGL string is tried
    // next.
    EXPECT_FALSE(HasGlExtension({nullptr, "WGL_C"}, "WGL_C"));  // no context
    EXPECT_FALSE(HasGlExtension({"GL_A", nullptr}, "WGL_C"));
}

// ---- A driver of our own: the table filled without any GL library ----

struct FakeState {
    std::vector<GLenum> cleared;
    // The s3tc name starts with "GL_EXT_texture", which a later test uses to show that loading an
    // extension also compares whole words.
    const char* extensions = "GL_ARB_multitexture GL_EXT_compiled_vertex_array "
                             "GL_EXT_texture_compression_s3tc";
};
// The table holds plain function pointers, which cannot carry an object, so the fake functions
// reach their state through this global. It is null outside a FakeDriverTest, and FakeClear must
// not be called then.
FakeState* g_fake = nullptr;

void FakeClear(GLbitfield mask) { g_fake->cleared.push_back(mask); }
const GLubyte* FakeGetString(GLenum name)
{
    if (name != GL_EXTENSIONS)
        return reinterpret_cast<const GLubyte*>("fake");
    return reinterpret_cast<const GLubyte*>(g_fake->extensions);
}
const char* FakeWglExtensions(GLDC*) { return "WGL_EXT_swap_control"; }
void FakeAny() {}

// Answers every name except those listed, as a real driver's lookup does for
// names it has never heard of.
GlProc LookupExcept(const char* name, std::initializer_list<std::string_view> missing)
{
    // Comparing a string_view with the name compares the characters, not the addresses.
    for (std::string_view m : missing)
        if (m == name)
            return nullptr;
    if (std::strcmp(name, "glClear") == 0)
        return reinterpret_cast<GlProc>(&FakeClear);
    if (std::strcmp(name, "glGetString") == 0)
        return reinterpret_cast<GlProc>(&FakeGetString);
    if (std::strcmp(name, "wglGetExtensionsStringARB") == 0)
        return reinterpret_cast<GlProc>(&FakeWglExtensions);
    // This address only shows that a slot was filled. Its signature differs from that of most
    // slots, so a test may call only the functions picked out above or ones it assigns itself.
    return &FakeAny;
}

GlProc LookupAll(const char* name) { return LookupExcept(name, {}); }

class FakeDriverTest : public ::testing::Test {
protected:
    void SetUp() override { g_fake = &m_state; }
    void TearDown() override { g_fake = nullptr; }
    FakeState m_state;
};

TEST_F(FakeDriverTest, RequiredFunctionsDecideTheLoad)
{
    GlEntryPoints gl;
    EXPECT_TRUE(LoadGlEntryPoints(gl, &LookupAll));
    EXPECT_EQ(FirstMissingGlEntryPoint(gl), nullptr);

    const struct {
        const char* missing;
        bool loads;
    } cases[] = {
        {"glViewport", false},       {"glGetTexLevelParameteriv", false},
        {"wglMakeCurrent", false},   {"glGetIntegerv", true},  // fetched but not required
        {"wglGetPixelFormat", true}, {"glTexSubImage2D", true},
    };
    for (const auto& c : cases) {
        GlEntryPoints t;
        GlProcLookup lookup = nullptr;
        // One lookup per case; the table takes plain functions.
        static const char* s_missing = nullptr;
        // The lambda below reads this when it is called, so it must be set before the load. Static
        // storage needs no capture, and only a lambda without captures converts to a plain
        // function pointer.
        s_missing = c.missing;
        lookup = [](const char* name) { return LookupExcept(name, {s_missing}); };
        EXPECT_EQ(LoadGlEntryPoints(t, lookup), c.loads) << c.missing;
        // The slot is empty whether or not the load succeeded: a function that is not required may
        // be absent without failing the load, and callers have to test its slot.
        EXPECT_EQ(GetGlEntryPoint(t, c.missing), nullptr) << c.missing;
        if (!c.loads) {
            EXPECT_STREQ(FirstMissingGlEntryPoint(t), c.missing);
        }
    }
    EXPECT_FALSE(LoadGlEntryPoints(gl, nullptr));
}

TEST_F(FakeDriverTest, TableCallsReachTheReplacement)
{
    GlEntryPoints gl;
    ASSERT_TRUE(LoadGlEntryPoints(gl, &LookupAll));
    gl.glClear(GL_COLOR_BUFFER_BIT);
    // The result tells whether the name is known, not whether the slot is now filled, so storing
    // null under a known name still succeeds.
    ASSERT_TRUE(SetGlEntryPoint(gl, "glClear", nullptr));
    EXPECT_EQ(gl.glClear, nullptr);
    EXPECT_FALSE(SetGlEntryPoint(gl, "glNoSuchFunction", &FakeAny));
    // Just one mask, from the single call made while the slot still held FakeClear.
    EXPECT_EQ(m_state.cleared, std::vector<GLenum>{GL_COLOR_BUFFER_BIT});

    const GlExtensionStrings s = ReadGlExtensionStrings(gl, nullptr);
    EXPECT_STREQ(s.gl, m_state.extensions);
    EXPECT_STREQ(s.wgl, "WGL_EXT_swap_control");
    // Without the ARB form the EXT form answers; with neither there is none.
    gl.wglGetExtensionsStringARB = nullptr;
    gl.wglGetExtensionsStringEXT = []() -> const char* { return "WGL_EXT_pixel_format"; };
    EXPECT_STREQ(ReadGlExtensionStrings(gl, nullptr).wgl, "WGL_EXT_pixel_format");
    gl.wglGetExtensionsStringEXT = nullptr;
    gl.glGetString = nullptr;
    const GlExtensionStrings none = ReadGlExtensionStrings(gl, nullptr);
    EXPECT_EQ(none.gl, nullptr);
    EXPECT_EQ(none.wgl, nullptr);
}

TEST_F(FakeDriverTest, ExtensionFunctionsOnlyWhenAdvertised)
{
    GlEntryPoints gl;
    ASSERT_TRUE(LoadGlEntryPoints(gl, &LookupAll));
    // Loading the core leaves every OpenGL extension slot empty.
    EXPECT_EQ(gl.glActiveTextureARB, nullptr);
    EXPECT_EQ(gl.glLockArraysEXT, nullptr);
    const GlExtensionStrings s = ReadGlExtensionStrings(gl, nullptr);

    // The lookup answers addresses for the combiners, but nothing names them.
    EXPECT_FALSE(LoadGlExtension(gl, s, "GL_NV_register_combiners", &LookupAll));
    // A refused extension leaves its slots empty even though the lookup had addresses to give, so
    // a filled slot can be taken as a sign of an advertised extension.
    EXPECT_EQ(gl.glCombinerParameterfvNV, nullptr);
    EXPECT_EQ(gl.glGetFinalCombinerInputParameterivNV, nullptr);

    EXPECT_TRUE(LoadGlExtension(gl, s, "GL_ARB_multitexture", &LookupAll));
    EXPECT_NE(gl.glActiveTextureARB, nullptr);
    EXPECT_NE(gl.glMultiTexCoord2fvARB, nullptr);

    // Advertised, but one function missing: not usable.
    GlEntryPoints partial;
    // A fresh table is used because gl already has both multitexture slots filled by the load
    // above.
    EXPECT_FALSE(LoadGlExtension(partial, s, "GL_ARB_multitexture",
                                 [](const char* name) { return LookupExcept(name, {"glMultiTexCoord2fvARB"}); }));

    // The EXT and SGI names share their functions; an absent second name
    // keeps what the first found.
    EXPECT_TRUE(LoadGlExtension(gl, s, "GL_EXT_compiled_vertex_array", &LookupAll));
    // The SGI word is not in the string, so the answer is false, but the slots filled under the
    // EXT name must survive the refusal.
    EXPECT_FALSE(LoadGlExtension(gl, s, "GL_SGI_compiled_vertex_array", &LookupAll));
    EXPECT_NE(gl.glLockArraysEXT, nullptr);
    EXPECT_NE(gl.glUnlockArraysEXT, nullptr);

    // Names without functions answer whether they are advertised.
    EXPECT_TRUE(LoadGlExtension(gl, s, "GL_EXT_texture_compression_s3tc", &LookupAll));
    EXPECT_FALSE(LoadGlExtension(gl, s, "GL_EXT_texture", &LookupAll));
    // WGL-role names come from the second string.
    EXPECT_TRUE(LoadGlExtension(gl, s, "WGL_EXT_swap_control", &LookupAll));
    EXPECT_FALSE(LoadGlExtension(gl, s, "WGL_ARB_pixel_format", &LookupAll));
}

TEST(GlEntryPointsTest, EveryMemberIsOneNamedSlot)
{
    const size_t n = GlEntryPointCount();
    // The structure is exactly n pointers with no padding, so the raw copies below line up with
    // its members one by one.
    ASSERT_EQ(n * sizeof(GlProc), sizeof(GlEntryPoints));
    std::set<std::string> names;
    for (size_t i = 0; i < n; ++i)
        names.insert(GlEntryPointName(i));
    EXPECT_EQ(names.size(), n);
    // One past the last index gives null, which lets a caller walk the names without knowing the
    // count.
    EXPECT_EQ(GlEntryPointName(n), nullptr);
    for (const char* name : {"glAccum", "glViewport", "glVertex4sv", "wglGetProcAddress", "glGetCompressedTexImageARB",
                             "glSelectTextureCoordSetSGIS"})
        EXPECT_EQ(names.count(name), 1u) << name;

    // Filling every slot by name touches every member of the structure.
    GlEntryPoints gl;
    for (size_t i = 0; i < n; ++i)
        ASSERT_TRUE(SetGlEntryPoint(gl, GlEntryPointName(i), &FakeAny));
    std::vector<uintptr_t> raw(n);
    std::memcpy(raw.data(), &gl, sizeof gl);
    // A zero would mean a member that no name reaches, or two names that share one slot.
    for (size_t i = 0; i < n; ++i)
        EXPECT_NE(raw[i], 0u) << "member " << i;
    ResetGlEntryPoints(gl);
    std::memcpy(raw.data(), &gl, sizeof gl);
    for (size_t i = 0; i < n; ++i)
        EXPECT_EQ(raw[i], 0u) << "member " << i;
}

}  // namespace
