/*
 * Changes an environment variable and puts its former state back on destruction, telling a
 * variable that was unset from one that was empty.
 */
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

// Sets (or removes, with nullopt) an environment variable for the lifetime
// of the object.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, std::optional<std::string> value) : FName(name) {
        // Copied before the change, since setenv and unsetenv may invalidate the pointer that
        // getenv returned.
        if (const char* old = std::getenv(name))
            FOld = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnvironment() {
        if (FOld)
            ::setenv(FName.c_str(), FOld->c_str(), 1);
        else
            ::unsetenv(FName.c_str());
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string FName;
    std::optional<std::string> FOld;
};
