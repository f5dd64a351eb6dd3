#pragma once

#include <QString>

namespace davu {

// The system libraries that only some work needs (text recognition, audio
// codecs and devices, HEIF pictures, charts) live in modules of their own,
// loaded the first time that work runs, so that starting a process never
// pays for them. A module is lib<name>.so in the program's module folder and
// hands out one entry point.
class PlatformModule {
public:
    PlatformModule() = delete;

    // The module's entry point, loading the module once per process; null
    // when it cannot be loaded (missing, or a library it needs is missing),
    // with the reason in *error. Any thread may call it.
    static void* entry(const char* module, const char* symbol, QString* error = nullptr);

    // The entry point called as `T* symbol()`, with its answer kept: the
    // interface a module implements.
    template <typename T>
    static T* api(const char* module, const char* symbol, QString* error = nullptr)
    {
        auto* make = reinterpret_cast<T* (*)()>(entry(module, symbol, error));
        return make ? make() : nullptr;
    }

    // The folders searched, in order: beside the installed program, then the
    // build tree's.
    static QStringList folders();
};

} // namespace davu

// In a module: its one entry point, `Interface* name()`, handing out the
// module's single Implementation.
#define DAVU_MODULE_ENTRY(name, Interface, Implementation)                                                              \
    extern "C" __attribute__((visibility("default"))) Interface* name()                                                \
    {                                                                                                                  \
        static Implementation instance;                                                                                \
        return &instance;                                                                                              \
    }
