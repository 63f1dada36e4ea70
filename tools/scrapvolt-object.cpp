// scrapvolt-object FILE: prints an object file's node tree: per node its
// name, flags, visual class, radius, attachment kinds and switch entries;
// per mesh its counts, texture names, faces and face-tree depth. A file that
// cannot be read prints the reader's message and exits with 1.
#include <cstdio>
#include <string>

#include "fx/YFxClasses.h"
#include "scene/YNodeAttachment.h"
#include "scene/YNodePool.h"
#include "scene/YNodeRegistry.h"
#include "scene/YObject.h"
#include "scene/YObjectReader.h"
#include "scene/YPlainSceneHost.h"
#include "scene/YSceneNode.h"
#include "scene/YSwitchAttachment.h"
#include "scene/mesh/YMeshObject.h"

namespace {

// The caller has already printed the node's own line. Each line here begins with an empty string
// padded to 2 * depth columns, so depth 3 gives six spaces, and the literal adds two more.
void PrintMesh(const YMeshObject& m, int depth)
{
    std::printf("%*s  mesh: groups %u, primitives %zu, vertices %u, materials %u, sets %u, faces %u, tree depth %d\n",
                2 * depth, "", m.groupCount, m.primitives.size(), m.vertexCount, m.materialCount, m.setCount,
                m.faceCount, m.TreeDepth());
    if (!m.materials.empty()) {
        std::printf("%*s  textures:", 2 * depth, "");
        // A material without a texture name prints "-", so the position in the list still matches
        // the material's index.
        for (const YMaterialDesc& d : m.materials)
            std::printf(" %s", d.textureName[0] ? d.textureName : "-");
        std::printf("\n");
    }
}

// Recurses depth first: the node's line, its mesh, its switch entries with their subtrees, then
// its children. Siblings of the node passed in are left to the caller's loop.
void PrintNode(YSceneNode* n, int depth, const char* role)
{
    // Class -1 marks a node without a visual.
    std::printf("%*s%s%s flags 0x%08x class %d radius %.3f", 2 * depth, "", role, n->name ? n->name : "(no name)",
                n->flags, n->visual ? n->visual->ClassId() : -1, n->radius);
    if (n->attachments) {
        std::printf(" attachments");
        for (YNodeAttachment* a = n->attachments; a; a = a->next)
            std::printf(" %d", a->Kind());
    }
    std::printf("\n");
    // The static_cast checks nothing at run time, so the IsA test must come first.
    if (n->visual && n->visual->IsA(kClassMesh))
        PrintMesh(*static_cast<YMeshObject*>(n->visual), depth);
    if (YSwitchAttachment* sw = n->FindSwitch()) {
        for (int32_t i = 0; i < sw->Count(); ++i) {
            const YSwitchEntry& e = sw->Entry(i);
            std::printf("%*s  entry %d: %s {%g, %g, %g, %g} weight %g\n", 2 * depth, "", i,
                        e.node && e.node->name ? e.node->name : "(terminator)", e.fullFrom, e.fullUntil, e.fadeInStart,
                        e.fadeOutEnd, e.weight);
        }
        // Entry subtrees go two levels deeper to sit beneath the entry lines: at depth 1 those
        // start at column 4 and the entry nodes at column 6.
        for (int32_t i = 0; i < sw->RealCount(); ++i) {
            if (sw->Entry(i).node)
                PrintNode(sw->Entry(i).node, depth + 2, "entry: ");
        }
    }
    for (YSceneNode* c = n->firstChild; c; c = c->nextSibling)
        PrintNode(c, depth + 1, "");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: scrapvolt-object FILE\n");
        return 2;
    }
    YPlainSceneHost host;
    // Registration comes before the read because the reader is given this same class table.
    RegisterFxClasses(host.classes, nullptr);
    RegisterParticleClasses(host.classes, nullptr);
    // The pool keeps being used with the host and registry, so both are declared first and
    // destroyed after it.
    YNodeRegistry registry;
    YNodePool pool(&host, &registry);
    YObjectReader reader(&host, pool, &host.classes);
    YObjectFileEntry entry;
    entry.path = argv[1];
    YSceneNode* root = reader.ReadFile(entry);
    if (!root) {
        std::printf("%s: %s\n", argv[1], reader.Error().c_str());
        return 1;
    }
    PrintNode(root, 0, "");
    pool.Free(root);
    return 0;
}
