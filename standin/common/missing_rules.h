// The warning both runtimes give for a VELMORA_STANDIN_MISSING rule whose
// type the interop assembly does not know (header only).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace standin {

// One line on stderr: the rule makes nothing missing, and what a rule takes.
// `who` names the runtime ("stand-in runtime", "Mono runtime").
inline void report_unknown_missing_rule(const char* who, const std::string& type, const std::string& method,
                                        std::string_view assembly) {
    std::fprintf(stderr,
                 "%s: VELMORA_STANDIN_MISSING entry '%s::%s' names no type of the assembly %.*s and makes "
                 "nothing missing; a rule takes the interop type name "
                 "(PxrNs_Velmora.PxrNs_Terrik.PxrNs_Geometries.PxrCs_Point_458F1F42, not "
                 "Velmora.Terrik.Geometries.Point)\n",
                 who, type.c_str(), method.c_str(), static_cast<int>(assembly.size()), assembly.data());
}

}  // namespace standin
