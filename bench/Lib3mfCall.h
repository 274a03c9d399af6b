#pragma once

// A lib3mf call of a benchmark's peer: a failed call ends the benchmark with lib3mf's own
// message, so no ratio is printed against work lib3mf refused.

#include "BenchTiming.h"

#include <Model/COM/NMR_DLLInterfaces.h>

#include <string>

namespace Lib3mfCall {

inline void check(LIB3MFRESULT result, NMR::PLib3MFBase *instance, const char *call)
{
    if (result == 0)
        return;
    DWORD code = 0;
    LPCSTR message = nullptr;
    if (instance)
        NMR::lib3mf_getlasterror(instance, &code, &message);
    BenchTiming::fail(std::string("lib3mf failed in ") + call + " (error " + std::to_string(code)
        + (message ? std::string(": ") + message : std::string()) + ")");
}

} // namespace Lib3mfCall
