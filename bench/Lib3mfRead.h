#pragma once

// lib3mf 1.x reading a 3MF file the way our reader does: every mesh's vertices and triangles
// taken out of the model. A call that fails ends the benchmark with lib3mf's message.

#include "Lib3mfCall.h"

#include <QString>

#include <vector>

namespace Lib3mfRead {

// A file read into a model, with an iterator over its meshes; released together.
struct Opened
{
    NMR::PLib3MFModel *model = nullptr;
    NMR::PLib3MFModelReader *reader = nullptr;
    NMR::PLib3MFModelResourceIterator *meshes = nullptr;

    explicit Opened(const QString &path)
    {
        using namespace NMR;
        Lib3mfCall::check(lib3mf_createmodel(&model), nullptr, "createmodel");
        Lib3mfCall::check(lib3mf_model_queryreader(model, "3mf", &reader), model, "queryreader");
        Lib3mfCall::check(lib3mf_reader_readfromfileutf8(reader, path.toUtf8().constData()), reader,
            "readfromfileutf8");
        Lib3mfCall::check(lib3mf_model_getmeshobjects(model, &meshes), model, "getmeshobjects");
    }
    ~Opened()
    {
        NMR::lib3mf_release(meshes);
        NMR::lib3mf_release(reader);
        NMR::lib3mf_release(model);
    }
    Opened(const Opened &) = delete;
    Opened &operator=(const Opened &) = delete;
};

// The triangles of all meshes of the file.
inline qint64 triangles(const QString &path)
{
    using namespace NMR;
    const Opened opened(path);
    PLib3MFModelResourceIterator *meshes = opened.meshes;
    qint64 total = 0;
    BOOL more = false;
    while (true) {
        Lib3mfCall::check(lib3mf_resourceiterator_movenext(meshes, &more), meshes, "movenext");
        if (!more)
            break;
        PLib3MFModelResource *resource = nullptr;
        Lib3mfCall::check(
            lib3mf_resourceiterator_getcurrent(meshes, &resource), meshes, "getcurrent");
        DWORD vertexCount = 0, triangleCount = 0;
        Lib3mfCall::check(
            lib3mf_meshobject_getvertexcount(resource, &vertexCount), resource, "getvertexcount");
        Lib3mfCall::check(lib3mf_meshobject_gettrianglecount(resource, &triangleCount), resource,
            "gettrianglecount");
        std::vector<MODELMESHVERTEX> vertices(vertexCount);
        std::vector<MODELMESHTRIANGLE> triangles(triangleCount);
        Lib3mfCall::check(
            lib3mf_meshobject_getvertices(resource, vertices.data(), vertexCount, nullptr),
            resource, "getvertices");
        Lib3mfCall::check(lib3mf_meshobject_gettriangleindices(
                              resource, triangles.data(), triangleCount, nullptr),
            resource, "gettriangleindices");
        total += triangleCount;
        lib3mf_release(resource);
    }
    return total;
}

} // namespace Lib3mfRead
