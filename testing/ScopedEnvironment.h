// Environment variables a test sets for its own run: each goes back to what it was (set
// or not) when the object ends, so that the next test sees the runner's environment.
#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace dcs {

class TScopedEnvironment {
public:
    TScopedEnvironment() = default;
    TScopedEnvironment(const TScopedEnvironment&) = delete;
    TScopedEnvironment& operator=(const TScopedEnvironment&) = delete;
    ~TScopedEnvironment()
    {
        for (const auto& [name, value] : FSaved)
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    }

    // Value none unsets the variable.
    void Set(const std::string& Name, const std::optional<std::string>& Value)
    {
        if (!FSaved.count(Name)) {
            const char* old = std::getenv(Name.c_str());
            FSaved[Name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        Value ? ::setenv(Name.c_str(), Value->c_str(), 1) : ::unsetenv(Name.c_str());
    }

private:
    std::map<std::string, std::optional<std::string>> FSaved;
};

}  // namespace dcs
