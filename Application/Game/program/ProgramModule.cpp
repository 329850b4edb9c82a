/*
 * Opens a library from the program's folder and finds one function in it, reporting failure as
 * text.
 */
#include "ProgramModule.h"

#include "framework/Path.h"

#include <dlfcn.h>

ProgramModule OpenProgramModule(const char* file, const char* entry)
{
    ProgramModule module;
    module.path = ProgramFolder() + "/" + file;
    // RTLD_NOW makes an unresolved function fail here, not at its first call.
    void* library = ::dlopen(module.path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        module.error = ::dlerror();
        return module;
    }
    module.entry = ::dlsym(library, entry);
    if (!module.entry)
        module.error = module.path + ": no entry";
    return module;
}
