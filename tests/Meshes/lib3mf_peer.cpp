// A peer writer for the interop test: writes a known mesh as a 3MF with lib3mf, so the test can
// check that our reader takes a package from an independent implementation.
// Usage: lib3mf_peer <out.3mf>  — an axis-aligned box from (-5, 0, 2) to (15, 8, 12).

#include <Model/COM/NMR_DLLInterfaces.h>

#include <cstdio>

using namespace NMR;

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: lib3mf_peer <out.3mf>\n");
        return 2;
    }
    const float low[3] = {-5, 0, 2};
    const float high[3] = {15, 8, 12};
    MODELMESHVERTEX vertices[8];
    for (int i = 0; i < 8; ++i) {
        for (int axis = 0; axis < 3; ++axis)
            vertices[i].m_fPosition[axis] = (i >> axis) & 1 ? high[axis] : low[axis];
    }
    const unsigned faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
        {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    MODELMESHTRIANGLE triangles[12];
    for (int i = 0; i < 12; ++i) {
        for (int corner = 0; corner < 3; ++corner)
            triangles[i].m_nIndices[corner] = faces[i][corner];
    }
    PLib3MFModel *model = nullptr;
    PLib3MFModelMeshObject *mesh = nullptr;
    PLib3MFModelBuildItem *item = nullptr;
    PLib3MFModelWriter *writer = nullptr;
    if (lib3mf_createmodel(&model) != 0 || lib3mf_model_addmeshobject(model, &mesh) != 0
        || lib3mf_meshobject_setgeometry(mesh, vertices, 8, triangles, 12) != 0
        || lib3mf_model_addbuilditem(model, mesh, nullptr, &item) != 0
        || lib3mf_model_querywriter(model, "3mf", &writer) != 0
        || lib3mf_writer_writetofileutf8(writer, argv[1]) != 0) {
        std::fprintf(stderr, "lib3mf could not write %s\n", argv[1]);
        return 1;
    }
    lib3mf_release(writer);
    lib3mf_release(item);
    lib3mf_release(mesh);
    lib3mf_release(model);
    return 0;
}
