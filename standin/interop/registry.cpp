// The assembly's delegate registry and its one export, through which the
// runtime finds a delegate by .NET type name and method name.
#include "standin/interop/delegates.h"

#include <cstdio>
#include <map>

namespace standin::interop {

namespace {

using MethodTable = std::map<std::string, void*, std::less<>>;
using TypeTable = std::map<std::string, MethodTable, std::less<>>;

// Filled by static registrars while the assembly is loaded, read-only
// afterwards; never destroyed, since delegates outlive every destructor.
TypeTable& registry() {
    static TypeTable* table = new TypeTable;
    return *table;
}

}  // namespace

void register_delegate(const char* type_name, const char* method, void* function) {
    MethodTable& methods = registry()[type_name];
    if (!methods.emplace(method, function).second)
        std::fprintf(stderr, "stand-in interop: %s::%s registered twice; the first one is kept\n", type_name, method);
}

}  // namespace standin::interop

// The delegate of type::method, or null.  *type_known tells whether the
// assembly has the type at all.
extern "C" __attribute__((visibility("default"))) void* standin_assembly_lookup(const char* type_name,
                                                                                const char* method,
                                                                                std::int32_t* type_known) {
    if (type_known) *type_known = 0;
    if (!type_name || !method) return nullptr;
    const auto& table = standin::interop::registry();
    auto type = table.find(std::string_view(type_name));
    if (type == table.end()) return nullptr;
    if (type_known) *type_known = 1;
    auto found = type->second.find(std::string_view(method));
    return found == type->second.end() ? nullptr : found->second;
}
