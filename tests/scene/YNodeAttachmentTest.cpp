#include "scene/YNodeAttachment.h"

#include "tests/scene/SceneTestKit.h"

using AttachmentTest = SceneTest;

TEST_F(AttachmentTest, ColourKindFindsATextureAttachmentFirst)
{
    YSceneNode* n = Node();
    auto* tex = new YTextureAttachment();
    auto* col = new YColorAttachment();
    n->AppendAttachment(tex);
    n->AppendAttachment(col);
    EXPECT_EQ(n->FindAttachment(kAttachColor), tex);
    EXPECT_EQ(n->FindAttachment(kAttachTexture), tex);
    EXPECT_EQ(n->FindAttachment(kAttachAny), tex);
    EXPECT_EQ(n->FindAttachment(kAttachParams), nullptr);
}

TEST_F(AttachmentTest, CloningAListCopiesOnlyTheCopiedKinds)
{
    auto* col = new YColorAttachment();
    auto* par = new YParamAttachment();
    par->params.flags = 3;
    col->next = par;
    YNodeAttachment* copy = col->Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Kind(), kAttachParams);
    EXPECT_EQ(static_cast<YParamAttachment*>(copy)->params.flags, 3u);
    EXPECT_EQ(copy->next, nullptr);
    DeleteAttachmentList(copy);
    DeleteAttachmentList(col);
}

TEST_F(AttachmentTest, ParameterDefaults)
{
    const YBodyParams p;
    const float expect[] = {500, 1, 1, 1, 1, 0.8f, 0, 1};
    const float got[] = {p.mass, p.w1, p.w2, p.w3, p.w4, p.w5, p.w6, p.w7};
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(got[i], expect[i]);
    EXPECT_EQ(p.flags, 0u);
    EXPECT_FLOAT_EQ(p.w9, 1000.0f);
    EXPECT_FLOAT_EQ(p.w10, 1.0f);
    EXPECT_EQ(p.w11, 0u);
}

TEST_F(AttachmentTest, RemoveAttachmentsReachesChildren)
{
    YSceneNode* root = Node();
    YSceneNode* child = pool.Alloc(false);
    root->AttachChild(child, false);
    root->AppendAttachment(new YColorAttachment());
    child->AppendAttachment(new YColorAttachment());
    child->AppendAttachment(new YParamAttachment());
    root->RemoveAttachments(kAttachColor, true);
    EXPECT_EQ(root->attachments, nullptr);
    ASSERT_NE(child->attachments, nullptr);
    EXPECT_EQ(child->attachments->Kind(), kAttachParams);
}
