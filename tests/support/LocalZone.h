#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

namespace VelmTest {

// Sets the process's local time zone for as long as this lives. The default is the central
// European rules as a POSIX zone string (no time zone database needed): daylight saving starts on
// the last Sunday of March and ends on the last Sunday of October.
class LocalZone {
public:
    explicit LocalZone(const char* zone = "CET-1CEST,M3.5.0,M10.5.0/3") {
        const char* old = std::getenv("TZ");
        hadZone_ = old != nullptr;
        if (old) oldZone_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~LocalZone() {
        if (hadZone_)
            ::setenv("TZ", oldZone_.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;

private:
    bool hadZone_ = false;
    std::string oldZone_;
};

}  // namespace VelmTest
