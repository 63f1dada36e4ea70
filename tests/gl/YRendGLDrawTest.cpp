// Frames drawn by the OpenGL back end on the real driver, checked at chosen
// pixels: clears, 2D primitives and glyph-sized quads, the 3D projection's
// orientation, mip levels, compressed textures, material passes, sorted
// translucent items, sprites and the sky box.

#include <cstring>

#include <gtest/gtest.h>

#include "tests/gl/GLRendDisplay.h"

namespace {

/// A square of half size h in the plane z, two triangles facing +z.
struct Square {
    // Four corners of x, y, z: bottom left, bottom right, top right, top left, which is
    // counter-clockwise seen from +z.
    float positions[12];
    // v is 1 at the bottom corners and 0 at the top ones, so an image stored top row first appears
    // upright.
    float uv[8] = {0, 1, 1, 1, 1, 0, 0, 0};
    // Both triangles share the diagonal from corner 0 to corner 2 and keep the counter-clockwise
    // order.
    uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    YPrimGroup group{2, 6, {}};
    YRangeRecord range;

    Square(float h, float z)
    {
        const float p[12] = {-h, -h, z, h, -h, z, h, h, z, -h, h, z};
        std::memcpy(positions, p, sizeof p);
        // The whole square is one range with one group, matching the counts of 1 that Queue
        // passes.
        range.groupCount = 1;
        range.vertexCount = 4;
    }
};

// Draws real frames and reads pixels back. A test begins a frame, sets up its view, clears, draws
// or queues, and calls Present for the image, whose row 0 is at the top. Without a driver the
// tests are skipped.
class YRendGLDrawTest : public GLRendDisplayTest {
protected:
    void SetUp() override
    {
        GLRendDisplayTest::SetUp();
        // A skip or fatal failure in the base set-up only returns from that function, so it has to
        // be checked here before the renderer is started.
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!Start())
            GTEST_SKIP() << "no OpenGL driver";
    }
    /// A material of the kind whose requests show the given handles.
    int Material(int kind, int base, int second = -1)
    {
        // Request numbers come from the kind, so kinds never share one: kind 5 uses 110 and 111.
        // They start at 100, clear of the 50, 51 and 60 that tests use for environment maps and
        // the sky. Two materials of one kind in a test would share their frames.
        YMaterialDesc d;
        d.Init();
        d.kind = kind;
        d.texture = 100 + kind * 2;
        d.texture2 = 101 + kind * 2;
        host.frames[d.texture] = {base};
        // With the default of -1 the second request gets no frame.
        if (second >= 0)
            host.frames[d.texture2] = {second};
        return rend->FindOrAddMaterial(d);
    }
    void Queue(int material, const Square& sq, int matrix = 0, float opacity = 1.0f, const float* uv2 = nullptr,
               uint32_t flags = YRend::kPass0Flag, const float* uv1 = nullptr)
    {
        // The second coordinate set travels in the arrays record, while uv1 is an argument of its
        // own; either may be null when the material does not need it.
        YRendArrays arrays;
        arrays.uv2 = uv2;
        // The table has one entry because the square has one range, and it gives that range its
        // material.
        const int32_t remap[1] = {material};
        rend->QueueTriangles(1, remap, 1, &sq.range, &sq.group, sq.indices, sq.positions, sq.uv, uv1, &arrays, matrix,
                             flags, opacity);
    }
    /// A matrix of the pool that moves by (0, 0, z).
    int Moved(float z)
    {
        YMatrix34 t;
        t.SetIdentity();
        // The nine rotation entries come first and the translation fills 9 to 11, so 11 is the z
        // offset.
        t.m[11] = z;
        rend->SetStackDepth(0);
        rend->SetModelMatrix(t, 0);
        // The returned index is what Queue takes as its matrix argument.
        return rend->StoreCurrentMatrix();
    }
    /// Both render passes of the level render for pass 0.
    void DrawPass0()
    {
        // Sorting comes first because the batches are drawn from the sorted lists; the squares
        // must be queued before this.
        rend->SortDrawLists();
        rend->RenderPassSetup(nullptr, 0, 0);
        rend->RenderSortedBatches(nullptr, 0, 0);
    }
    // Draws one square as a complete frame. uv2, used for environment maps, comes before uv1, used
    // for detail and decal textures, so a caller that needs only uv1 passes a null first.
    GLFrame DrawKind(int material, const Square& sq, const float* uv2 = nullptr, const float* uv1 = nullptr)
    {
        EXPECT_EQ(rend->BeginFrame(), 1);
        View3D();
        rend->Clear(1, 1);
        Queue(material, sq, 0, 1.0f, uv2, YRend::kPass0Flag, uv1);
        DrawPass0();
        return Present();
    }
    int W() const { return kWidth; }
    int H() const { return kHeight; }
};

TEST_F(YRendGLDrawTest, ClearTakesTheLevelBackgroundOrTheFogTint)
{
    host.env.backColor[0] = 0.2f;
    host.env.backColor[1] = 0.4f;
    host.env.backColor[2] = 0.6f;
    rend->BeginFrame();
    rend->Clear(1, 1);
    GLFrame f = Present();
    // 0.2, 0.4 and 0.6 times 255 give 51, 102 and 153. Opposite corners are read to show that the
    // clear covers the whole frame.
    EXPECT_TRUE(NearColor(f.Rgb(5, 5), 51, 102, 153));
    EXPECT_TRUE(NearColor(f.Rgb(W() - 5, H() - 5), 51, 102, 153));

    rend->SetFogOverride(0.5f);
    rend->BeginFrame();
    rend->Clear(1, 0);
    f = Present();
    // The level background is still set as before, so the different colour shows that the fog
    // override takes precedence.
    EXPECT_TRUE(NearColor(f.Rgb(W() / 2, H() / 2), 128, 111, 98));
}

TEST_F(YRendGLDrawTest, TwoDPrimitivesAndGlyphSizedQuads)
{
    rend->BeginFrame();
    rend->Clear(1, 1);
    rend->Begin2D(0);
    rend->DrawRect2D(10.0f, 10.0f, 60.0f, 40.0f, 0, 0xFF00FF00u);
    // y 100.5 is the centre of pixel row 100, so the line falls squarely on that row and not on
    // the border between two.
    rend->DrawLine2D(10.0f, 100.5f, 200.0f, 100.5f, 0xFF0000FFu);
    // A 2 x 2 image, top row first, blue-first pixels: red, green / blue, white.
    uint8_t pixels[16] = {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255};
    const int glyph = rend->CreateCanvasTexture(pixels, 2, 2, 0, 4);
    ASSERT_GT(glyph, -1);
    // The batch is announced with its number of quads and flushed before the next primitive
    // starts.
    rend->BeginQuadBatch(1);
    // The quad is 8 by 12 pixels, so each texel covers 4 by 6. The points read below lie away from
    // the inner borders, where filtering could mix neighbours.
    rend->DrawQuad2D(glyph, 200.0f, 20.0f, 208.0f, 32.0f, 0.0f, 0.0f, 1.0f, 1.0f);
    rend->FlushPrimitive();
    // The slanted edge is the line x + y = 450: (260, 160) sums to 420 and is inside, (295, 195)
    // sums to 490 and is outside.
    const float tri[6] = {250, 150, 300, 150, 250, 200};
    const uint32_t colors[3] = {0xFFFFFF00u, 0xFFFFFF00u, 0xFFFFFF00u};
    rend->DrawPolygon2D(3, 0, tri, colors);
    rend->Finish(0);
    const GLFrame f = Present();

    EXPECT_TRUE(NearColor(f.Rgb(30, 20), 0, 255, 0));
    EXPECT_TRUE(NearColor(f.Rgb(70, 20), 0, 0, 0));
    EXPECT_TRUE(NearColor(f.Rgb(100, 100), 0, 0, 255));
    EXPECT_TRUE(NearColor(f.Rgb(100, 104), 0, 0, 0));
    EXPECT_TRUE(NearColor(f.Rgb(201, 21), 255, 0, 0));
    EXPECT_TRUE(NearColor(f.Rgb(206, 21), 0, 255, 0));
    EXPECT_TRUE(NearColor(f.Rgb(201, 30), 0, 0, 255));
    EXPECT_TRUE(NearColor(f.Rgb(206, 30), 255, 255, 255));
    EXPECT_TRUE(NearColor(f.Rgb(260, 160), 255, 255, 0));
    EXPECT_TRUE(NearColor(f.Rgb(295, 195), 0, 0, 0));
}

TEST_F(YRendGLDrawTest, ScissorKeepsDrawingInsideItsRectangle)
{
    rend->BeginFrame();
    rend->Clear(1, 1);
    rend->Begin2D(0);
    // The frame's default states leave the scissor test as the cache has it.
    rend->EnableState(kStateScissor);
    // The last two numbers are the right and bottom edges; taken as width and height they would
    // let (120, 110) through. y counts from the top, whereas OpenGL's own scissor counts from the
    // bottom.
    const YRendRect box{100, 50, 150, 100};
    rend->SetScissor(&box);
    // The rectangle covers the whole frame, so black outside the box is due to the scissor alone.
    rend->DrawRect2D(0.0f, 0.0f, float(W()), float(H()), 0, 0xFFFF0000u);
    rend->ReapplyScissor();
    rend->Finish(0);
    const GLFrame f = Present();
    EXPECT_TRUE(NearColor(f.Rgb(120, 70), 255, 0, 0));
    EXPECT_TRUE(NearColor(f.Rgb(90, 70), 0, 0, 0));
    EXPECT_TRUE(NearColor(f.Rgb(120, 110), 0, 0, 0));
}

TEST_F(YRendGLDrawTest, ViewSpaceUpIsUpAndLeftIsLeft)
{
    rend->BeginFrame();
    View3D();
    rend->Clear(1, 1);
    rend->SetTextureStage(0);
    rend->SetColorPacked(0xFFFF0000u);
    rend->BeginPrimitive(kPrimQuads, 4);
    // The quad lies left of and above the view axis. At z -5 the view spans x from -5 to 5, so a
    // quarter of the width is x -2.5, inside the quad. A mirrored or flipped projection would
    // light one of the two points expected to be black.
    rend->EmitVertex(-4.0f, 1.0f, -5.0f);
    rend->EmitVertex(-1.0f, 1.0f, -5.0f);
    rend->EmitVertex(-1.0f, 3.0f, -5.0f);
    rend->EmitVertex(-4.0f, 3.0f, -5.0f);
    rend->EndPrimitive();
    const GLFrame f = Present();
    EXPECT_TRUE(NearColor(f.Rgb(W() / 4, H() / 4), 255, 0, 0));
    EXPECT_TRUE(NearColor(f.Rgb(3 * W() / 4, H() / 4), 0, 0, 0));
    EXPECT_TRUE(NearColor(f.Rgb(W() / 4, 3 * H() / 4), 0, 0, 0));
}

TEST_F(YRendGLDrawTest, MinifiedTexturesShowTheirMipLevels)
{
    host.config.SetInt("text", "mipMode", 1);
    host.config.SetInt("text", "minMode", 0);
    rend->ReadSettings(0);
    // A 64 x 64 chain whose levels have colours of their own.
    const uint8_t levelColors[7][3] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},  {255, 255, 255},
                                       {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
    std::vector<uint8_t> pixels;
    // Seven levels follow each other without gaps, 64 down to 1, which makes 5461 pixels or 21844
    // bytes. The colours are written blue first, hence the indices 2, 1, 0.
    for (int level = 0, edge = 64; edge >= 1; ++level, edge /= 2)
        for (int i = 0; i < edge * edge; ++i)
            pixels.insert(pixels.end(), {levelColors[level][2], levelColors[level][1], levelColors[level][0], 255});
    // Anisotropic filtering would pick finer levels: the request asks for none.
    int handle = -1;
    rend->AllocTexture(&handle, 0, 1);
    ASSERT_EQ(
        rend->CreateTextureFrom(handle, YRendGL::kTexNoAnisotropy, YGLTextureDesc{64, 64, 64, 64, 4, 0}, pixels.data()),
        1);

    rend->BeginFrame();
    rend->Clear(1, 1);
    rend->Begin2D(0);
    rend->BeginQuadBatch(3);
    // The drawn size picks the level: 64 pixels for 64 texels is level 0, red; 32 is level 1,
    // green; 8 shrinks by 2 three times, which is level 3, white.
    rend->DrawQuad2D(handle, 0.0f, 0.0f, 64.0f, 64.0f, 0, 0, 1, 1);
    rend->DrawQuad2D(handle, 100.0f, 0.0f, 132.0f, 32.0f, 0, 0, 1, 1);
    rend->DrawQuad2D(handle, 200.0f, 0.0f, 208.0f, 8.0f, 0, 0, 1, 1);
    rend->FlushPrimitive();
    rend->Finish(0);
    const GLFrame f = Present();
    EXPECT_TRUE(NearColor(f.Rgb(32, 32), 255, 0, 0));
    EXPECT_TRUE(NearColor(f.Rgb(116, 16), 0, 255, 0));
    EXPECT_TRUE(NearColor(f.Rgb(204, 4), 255, 255, 255));
}

TEST_F(YRendGLDrawTest, CompressedTexturesWhereTheDriverOffersThem)
{
    if (!rend->Settings().compressedTextures)
        GTEST_SKIP() << "no block-compressed textures";
    // DXT1: four 8-byte blocks of red, then 8 bytes for each smaller level.
    std::vector<uint8_t> dxt1;
    // 8 x 8 pixels are four 4 x 4 blocks, and the levels 4, 2 and 1 still take one whole block
    // each, so seven blocks or 56 bytes.
    for (int block = 0; block < 4 + 3; ++block)
        dxt1.insert(dxt1.end(), {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0});
    // DXT5: opaque green, 16 bytes per block, 64 bytes for 8 x 8, 16 for each smaller level.
    std::vector<uint8_t> dxt5;
    for (int block = 0; block < 4 + 3; ++block)
        dxt5.insert(dxt5.end(), {255, 255, 0, 0, 0, 0, 0, 0, 0xE0, 0x07, 0xE0, 0x07, 0, 0, 0, 0});
    int red = -1, green = -1;
    rend->AllocTexture(&red, 0, 1);
    rend->AllocTexture(&green, 0, 1);
    // The last number marks the data as compressed, and the one before it separates the formats: 3
    // goes with DXT1, 4 with DXT5.
    ASSERT_EQ(rend->CreateTextureFrom(red, 0, YGLTextureDesc{8, 8, 8, 8, 3, 1}, dxt1.data()), 1);
    ASSERT_EQ(rend->CreateTextureFrom(green, 0, YGLTextureDesc{8, 8, 8, 8, 4, 1}, dxt5.data()), 1);
    EXPECT_EQ(rend->TextureFlags(red) & YRendGL::kTexCompressed, YRendGL::kTexCompressed);

    rend->BeginFrame();
    rend->Clear(1, 1);
    rend->Begin2D(0);
    rend->BeginQuadBatch(1);
    rend->DrawQuad2D(red, 10.0f, 10.0f, 18.0f, 18.0f, 0, 0, 1, 1);
    rend->FlushPrimitive();
    rend->BeginQuadBatch(1);
    rend->DrawQuad2D(green, 30.0f, 10.0f, 38.0f, 18.0f, 0, 0, 1, 1);
    rend->FlushPrimitive();
    rend->Finish(0);
    const GLFrame f = Present();
    EXPECT_TRUE(NearColor(f.Rgb(14, 14), 255, 0, 0));
    EXPECT_TRUE(NearColor(f.Rgb(34, 14), 0, 255, 0));
}

TEST_F(YRendGLDrawTest, SingleTextureAndEnvironmentMapPasses)
{
    // The square reaches 2 units from the centre where the view reaches 5, so it covers the middle
    // of the frame and leaves the corner at the clear colour.
    const Square sq(2.0f, -5.0f);
    const int red = SolidTexture(255, 0, 0);
    const int green = SolidTexture(0, 255, 0);
    GLFrame f = DrawKind(Material(3, red), sq);
    EXPECT_TRUE(NearColor(f.Rgb(W() / 2, H() / 2), 255, 0, 0));
    EXPECT_TRUE(NearColor(f.Rgb(5, 5), 0, 0, 0));

    // Environment map added on unit 1, or as an additive second pass.
    host.env.envMaps[0] = 50;
    host.frames[50] = {green};
    const int chrome = Material(0, red);
    // Red plus green saturates to yellow; a replacing or modulating pass would give green or
    // black. The square's own coordinates serve as the environment map's.
    f = DrawKind(chrome, sq, sq.uv);
    EXPECT_TRUE(NearColor(f.Rgb(W() / 2, H() / 2), 255, 255, 0));
    // The same material is drawn again after only the setting has changed, so both routes must
    // give the same picture.
    host.config.SetInt("rendGL", "voodoo", 1);
    rend->ReadSettings(0);
    f = DrawKind(chrome, sq, sq.uv);
    EXPECT_TRUE(NearColor(f.Rgb(W() / 2, H() / 2), 255, 255, 0));
}

TEST_F(YRendGLDrawTest, DetailAndDecalTexturesCombineOnUnitOne)
{
    const Square sq(2.0f, -5.0f);
    const int red = SolidTexture(255, 0, 0);
    const int grey = SolidTexture(128, 128, 128);
    const int halfGreen = SolidTexture(0, 255, 0, 128);
    GLFrame f = DrawKind(Material(5, red, grey), sq, nullptr, sq.uv);
    // The detail texture multiplies the base: 255 * 128 / 255 is 128, and the zero channels stay
    // 0.
    EXPECT_TRUE(NearColor(f.Rgb(W() / 2, H() / 2), 128, 0, 0));
    f = DrawKind(Material(23, red, halfGreen), sq, nullptr, sq.uv);
    // The decal blends by its own alpha of 128, about one half: half of the red remains and half
    // of the green is added.
    EXPECT_TRUE(NearColor(f.Rgb(W() / 2, H() / 2), 128, 128, 0));
}

TEST_F(YRendGLDrawTest, GlassDrawsEnvironmentThenBaseOverTheDepthItLaid)
{
    host.env.backColor[2] = 1.0f;
    const Square sq(2.0f, -5.0f);
    const int halfRed = SolidTexture(255, 0, 0, 128);
    host.env.envMaps[0] = 51;
    host.frames[51] = {SolidTexture(0, 255, 0)};
    // Adding green to blue gives 0, 255, 255, and red at half opacity then brings each channel to
    // about 128. With the base first, green would be added at full strength and end at 255.
    const GLFrame f = DrawKind(Material(15, halfRed), sq, sq.uv);
    // Blue, plus green, then half red over it.
    EXPECT_TRUE(NearColor(f.Rgb(W() / 2, H() / 2), 128, 128, 128));
    EXPECT_TRUE(NearColor(f.Rgb(5, 5), 0, 0, 255));
}

TEST_F(YRendGLDrawTest, TranslucentItemsDrawFarthestFirst)
{
    // Both squares lie at z 0 in their own space, so their distance comes from the matrices alone
    // and the sort has to take those into account.
    const Square nearSq(1.0f, 0.0f), farSq(6.0f, 0.0f);
    const int halfRed = SolidTexture(255, 0, 0, 128);
    const int halfGreen = SolidTexture(0, 255, 0, 128);
    const int redMat = Material(25, halfRed);
    const int greenMat = Material(26, halfGreen);
    rend->BeginFrame();
    View3D();
    rend->Clear(1, 1);
    const int nearMatrix = Moved(-4.0f);
    const int farMatrix = Moved(-8.0f);
    // The near square is queued first on purpose: drawn in queue order, the centre would come out
    // as 128, 64, 0.
    Queue(greenMat, nearSq, nearMatrix);
    Queue(redMat, farSq, farMatrix);
    DrawPass0();
    const GLFrame f = Present();
    // Half red over black is 128, 0, 0; half green over that leaves 64, 128, 0.
    EXPECT_TRUE(NearColor(f.Rgb(W() / 2, H() / 2), 64, 128, 0));
    // Halfway to the right edge is x 2 at the near square's depth, beyond its half size of 1, but
    // x 4 at the far one's, within its 6.
    EXPECT_TRUE(NearColor(f.Rgb(W() / 2 + W() / 4, H() / 2), 128, 0, 0));
    EXPECT_TRUE(NearColor(f.Rgb(2, 2), 0, 0, 0));
}

TEST_F(YRendGLDrawTest, SpritesInTheirModes)
{
    host.env.ambient[0] = host.env.ambient[1] = host.env.ambient[2] = 1.5f;
    const int white = SolidTexture(255, 255, 255);
    const int spriteMat = Material(4, white);
    rend->BeginFrame();
    View3D();
    rend->Clear(1, 1);
    YRendView view;
    view.camera.SetIdentity();
    rend->LightVertexColors(&view);
    const float red[4] = {1, 0, 0, 1};
    const float green[4] = {0, 1, 0, 1};
    const float q[3] = {0, 0, 0};
    const float left[3] = {-2.0f, 0.0f, -5.0f};
    const float right[3] = {2.0f, 0.0f, -5.0f};
    // Both sprites have the same size and depth and stand 2 units to either side, so what differs
    // in their placement is due to the modes 0 and 3.
    rend->QueueSprite(spriteMat, red, 0, 0.5f, left, q, 0, 1, 0);
    rend->QueueSprite(spriteMat, green, 3, 0.5f, right, q, 0, 1, 0);
    rend->FlushSprites();
    // These sprites are drawn with a last argument of 1, where DrawPass0 uses 0; set-up and
    // rendering must be given the same value.
    rend->RenderPassSetup(nullptr, 0, 1);
    rend->RenderSortedBatches(nullptr, 0, 1);
    const GLFrame f = Present();
    // At z -5 the view is 10 wide: one unit is a tenth of the width.
    const int unit = W() / 10;
    EXPECT_TRUE(NearColor(f.Rgb(W() / 2 - 2 * unit, H() / 2), 255, 0, 0));
    // Mode 3 stands above its point.
    EXPECT_TRUE(NearColor(f.Rgb(W() / 2 + 2 * unit, H() / 2 - unit * 3 / 4), 0, 255, 0));
    EXPECT_TRUE(NearColor(f.Rgb(W() / 2 + 2 * unit, H() / 2 + unit / 2), 0, 0, 0));
}

TEST_F(YRendGLDrawTest, SkyBoxFacesAroundTheCamera)
{
    // No clouds, so that only the sky's faces give colour.
    host.env.cloudCount = 0.0f;
    host.env.cloudLayerCount = 0.0f;
    host.env.skyTexture = 60;
    host.frames[60] = {SolidTexture(255, 0, 0), SolidTexture(0, 255, 0), SolidTexture(0, 0, 255),
                       SolidTexture(255, 255, 0), SolidTexture(255, 255, 255)};
    // World z is up; the camera looks along world +x.
    YMatrix34 camera;
    camera.SetIdentity();
    // Each row is where a world axis ends up in view space: +x goes to -z, straight ahead, +y to
    // the left and +z up. Only the nine rotation entries are copied, so the translation stays zero
    // and the camera sits at the origin.
    const float rows[9] = {0, 0, -1, -1, 0, 0, 0, 1, 0};
    std::memcpy(camera.m, rows, sizeof rows);
    // The view keeps the camera's transform (camera to world); the 3D set-up
    // takes its inverse.
    YRendView view;
    YMatrix34::Inverse(view.camera, camera);
    rend->BeginFrame();
    View3D(&camera);
    rend->Clear(1, 1);
    rend->DrawEnvironment(&view, 0);
    const GLFrame f = Present();
    // Frame 0 is the face ahead; its lower edge is the horizon.
    EXPECT_TRUE(NearColor(f.Rgb(W() / 2, H() / 4), 255, 0, 0));
    // Below the horizon the clear colour remains, so no face reaches down there.
    EXPECT_TRUE(NearColor(f.Rgb(W() / 2, 3 * H() / 4), 0, 0, 0));
}

}  // namespace
