// The five properties a runtime's domain is created from, as both runtime
// libraries of the stand-in platforms read them (the stand-in's own and the
// one over Mono), and the assembly directories of APP_PATHS.
#pragma once

#include "standin/runtime/error_codes.h"

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

// Each required exactly once, in any order.
inline constexpr std::array<const char*, 5> kPropertyKeys = {
    "TRUSTED_PLATFORM_ASSEMBLIES", "APP_PATHS", "APP_NI_PATHS", "NATIVE_DLL_SEARCH_DIRECTORIES",
    "AppDomainCompatSwitch"};

inline bool is_regular_file(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The non-empty parts of a ';'-separated list.
inline std::vector<std::string> split_paths(const char* list) {
    std::vector<std::string> out;
    std::string_view rest(list);
    while (true) {
        std::size_t at = rest.find(';');
        std::string_view part = rest.substr(0, at);
        if (!part.empty()) out.emplace_back(part);
        if (at == std::string_view::npos) break;
        rest.remove_prefix(at + 1);
    }
    return out;
}

// Checks the properties (exactly the five keys, each once, no null) and
// gives the directories of APP_PATHS: 0, or error::kBadProperties.
inline std::int32_t read_domain_properties(std::int32_t count, const char** keys, const char** values,
                                           std::vector<std::string>& app_paths) {
    if (count != static_cast<std::int32_t>(kPropertyKeys.size()) || !keys || !values) return error::kBadProperties;
    const char* paths = nullptr;
    std::array<bool, kPropertyKeys.size()> seen{};
    for (std::int32_t i = 0; i < count; ++i) {
        if (!keys[i] || !values[i]) return error::kBadProperties;
        std::size_t k = 0;
        while (k < kPropertyKeys.size() && std::strcmp(keys[i], kPropertyKeys[k]) != 0) ++k;
        if (k == kPropertyKeys.size() || seen[k]) return error::kBadProperties;
        seen[k] = true;
        if (k == 1) paths = values[i];
    }
    app_paths = split_paths(paths);
    return 0;
}

}  // namespace standin
