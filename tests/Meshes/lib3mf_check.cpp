// A peer reader for the export interop tests: reads a 3MF with lib3mf and prints what it found,
// so the test can compare it with what was written.
// Usage: lib3mf_check <file.3mf> [sizes]
// Output, one record a line:
//   warnings <count>
//   warning <code> <text>                          (one per warning)
//   item <triangles> <vertices> <property>=<count> …     (one per build item)
// where each property is a colour "#RRGGBB", a base material "base#RRGGBB" (its display colour)
// or "none", in that order of text, with the number of triangles lib3mf gives it.
// With "sizes", each build item's line is instead
//   size <x> <y> <z>                               (the extent of its vertices, in millimetres)
// Exit status 0 when the file was read, 1 when lib3mf refused it.

#include <Model/COM/NMR_DLLInterfaces.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace NMR;

namespace {

// What lib3mf gives one triangle: its colour, its base material or nothing.
std::string propertyOf(PLib3MFModel *model, PLib3MFPropertyHandler *handler, DWORD triangle)
{
    eModelPropertyType type = MODELPROPERTYTYPE_NONE;
    if (lib3mf_propertyhandler_getpropertytype(handler, triangle, &type) != 0)
        return "unreadable";
    char hex[8];
    if (type == MODELPROPERTYTYPE_COLOR) {
        MODELMESH_TRIANGLECOLOR_SRGB colour;
        if (lib3mf_propertyhandler_getcolor(handler, triangle, &colour) != 0)
            return "unreadable";
        std::snprintf(hex, sizeof hex, "#%02X%02X%02X", colour.m_Colors[0].m_Red,
            colour.m_Colors[0].m_Green, colour.m_Colors[0].m_Blue);
        return hex;
    }
    if (type == MODELPROPERTYTYPE_BASEMATERIALS) {
        DWORD group = 0;
        DWORD index = 0;
        PLib3MFModelBaseMaterial *materials = nullptr;
        BYTE rgba[4] = {0, 0, 0, 0};
        const bool read
            = lib3mf_propertyhandler_getbasematerial(handler, triangle, &group, &index) == 0
            && lib3mf_model_getbasematerialbyid(model, group, &materials) == 0
            && lib3mf_basematerial_getdisplaycolor(
                   materials, index, &rgba[0], &rgba[1], &rgba[2], &rgba[3])
                == 0;
        if (materials)
            lib3mf_release(materials);
        if (!read)
            return "unreadable";
        std::snprintf(hex, sizeof hex, "#%02X%02X%02X", rgba[0], rgba[1], rgba[2]);
        return std::string("base") + hex;
    }
    return type == MODELPROPERTYTYPE_NONE ? "none" : "other";
}

void printItem(PLib3MFModel *model, PLib3MFModelMeshObject *mesh)
{
    DWORD triangles = 0;
    DWORD vertices = 0;
    lib3mf_meshobject_gettrianglecount(mesh, &triangles);
    lib3mf_meshobject_getvertexcount(mesh, &vertices);
    std::map<std::string, unsigned> counts;
    PLib3MFPropertyHandler *handler = nullptr;
    if (lib3mf_meshobject_createpropertyhandler(mesh, &handler) == 0) {
        for (DWORD t = 0; t < triangles; ++t)
            ++counts[propertyOf(model, handler, t)];
        lib3mf_release(handler);
    } else {
        counts["unreadable"] = unsigned(triangles);
    }
    std::printf("item %u %u", unsigned(triangles), unsigned(vertices));
    for (const auto &[property, count] : counts)
        std::printf(" %s=%u", property.c_str(), count);
    std::printf("\n");
}

void printSize(PLib3MFModelMeshObject *mesh)
{
    DWORD vertices = 0;
    lib3mf_meshobject_getvertexcount(mesh, &vertices);
    float low[3] = {0, 0, 0};
    float high[3] = {0, 0, 0};
    for (DWORD v = 0; v < vertices; ++v) {
        MODELMESHVERTEX vertex;
        if (lib3mf_meshobject_getvertex(mesh, v, &vertex) != 0)
            continue;
        for (int axis = 0; axis < 3; ++axis) {
            const float at = vertex.m_fPosition[axis];
            low[axis] = v == 0 || at < low[axis] ? at : low[axis];
            high[axis] = v == 0 || at > high[axis] ? at : high[axis];
        }
    }
    std::printf("size %.3f %.3f %.3f\n", double(high[0] - low[0]), double(high[1] - low[1]),
        double(high[2] - low[2]));
}

} // namespace

int main(int argc, char **argv)
{
    const bool sizes = argc == 3 && std::string(argv[2]) == "sizes";
    if (argc != 2 && !sizes) {
        std::fprintf(stderr, "usage: lib3mf_check <file.3mf> [sizes]\n");
        return 2;
    }
    PLib3MFModel *model = nullptr;
    PLib3MFModelReader *reader = nullptr;
    if (lib3mf_createmodel(&model) != 0 || lib3mf_model_queryreader(model, "3mf", &reader) != 0) {
        std::fprintf(stderr, "lib3mf could not start\n");
        return 1;
    }
    if (lib3mf_reader_readfromfileutf8(reader, argv[1]) != 0) {
        DWORD code = 0;
        LPCSTR message = nullptr;
        lib3mf_getlasterror(reader, &code, &message);
        std::printf("error %u %s\n", unsigned(code), message ? message : "");
        return 1;
    }
    DWORD warnings = 0;
    lib3mf_reader_getwarningcount(reader, &warnings);
    std::printf("warnings %u\n", unsigned(warnings));
    for (DWORD i = 0; i < warnings; ++i) {
        DWORD code = 0;
        ULONG needed = 0;
        std::vector<char> text(1024);
        lib3mf_reader_getwarningutf8(reader, i, &code, text.data(), ULONG(text.size()), &needed);
        std::printf("warning %u %s\n", unsigned(code), text.data());
    }
    PLib3MFModelBuildItemIterator *items = nullptr;
    lib3mf_model_getbuilditems(model, &items);
    BOOL more = false;
    while (items && lib3mf_builditemiterator_movenext(items, &more) == 0 && more) {
        PLib3MFModelBuildItem *item = nullptr;
        PLib3MFModelObjectResource *object = nullptr;
        BOOL isMesh = false;
        if (lib3mf_builditemiterator_getcurrent(items, &item) == 0
            && lib3mf_builditem_getobjectresource(item, &object) == 0
            && lib3mf_object_ismeshobject(object, &isMesh) == 0 && isMesh) {
            if (sizes)
                printSize(object);
            else
                printItem(model, object);
        }
        if (object)
            lib3mf_release(object);
        if (item)
            lib3mf_release(item);
    }
    if (items)
        lib3mf_release(items);
    lib3mf_release(reader);
    lib3mf_release(model);
    return 0;
}
