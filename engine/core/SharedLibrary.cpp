#include "engine/core/SharedLibrary.h"

#include <dlfcn.h>

#include <utility>

namespace Velm {

SharedLibrary::SharedLibrary(std::string soname) : soname_(std::move(soname)) {}

bool SharedLibrary::Open() {
    if (!tried_) {
        tried_ = true;
        // Local: its symbols are reached through Symbol only and never shadow the program's.
        // Lazy: functions of the libraries it brings are bound when first called (SDL_mixer
        // opens in about half the time), and a missing one fails only where it is called.
        handle_ = dlopen(soname_.c_str(), RTLD_LAZY | RTLD_LOCAL);
        if (!handle_) {
            const char* why = dlerror();
            error_ = "Cannot open " + soname_ + ": " + (why ? why : "unknown reason");
        }
    }
    return handle_ != nullptr;
}

void* SharedLibrary::Symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

}  // namespace Velm
