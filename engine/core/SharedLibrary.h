#pragma once

#include <string>

namespace Velm {

// A shared library opened while the program runs rather than linked to it: the network, sound
// and desktop-notification libraries bring dozens of libraries of their own, and a program linked
// with them loads and relocates all of those before main, on the way to the first picture. One
// opened here costs its time where it is first needed. For one thread at a time.
class SharedLibrary {
public:
    // soname: the library's file name as the dynamic loader finds it ("libcurl.so.4").
    explicit SharedLibrary(std::string soname);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Whether the library is open, opening it on the first call. False when it cannot be
    // opened; Error says why. An opened library stays open to the end of the process: its
    // threads and exit handlers may run until then.
    bool Open();
    const std::string& Error() const { return error_; }
    const std::string& Name() const { return soname_; }
    // The address of a symbol of the open library or of the libraries it brought; null when
    // missing or the library is not open.
    void* Symbol(const char* name) const;
    // Sets fn to the symbol of that name, of fn's type; false when missing.
    template <class Function>
    bool Bind(Function*& fn, const char* name) const {
        fn = reinterpret_cast<Function*>(Symbol(name));
        return fn != nullptr;
    }

private:
    const std::string soname_;
    void* handle_ = nullptr;
    bool tried_ = false;
    std::string error_;
};

}  // namespace Velm
