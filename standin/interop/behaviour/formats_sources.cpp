// Stand-in behaviour of the tile sources and database data sources
// (behaviour/formats_xyztile.standin, formats_database*.standin).  Nothing
// is fetched or queried: a connection answers the URL template it was made
// with, and a builder's build hands out a new data source of a class of
// the stand-in's own, which implements the interfaces of that source (no
// module registers it: the module wraps it as the declared interface).
#include "standin/interop/class_support.h"
#include "standin/interop/formats_database_behaviour.h"
#include "standin/interop/formats_database_dataediting_behaviour.h"
#include "standin/interop/formats_database_dataediting_names.h"
#include "standin/interop/formats_database_fromdefinition_behaviour.h"
#include "standin/interop/formats_database_fromdefinition_names.h"
#include "standin/interop/formats_database_names.h"
#include "standin/interop/formats_xyztile_behaviour.h"

#include <string>
#include <vector>

namespace standin::behaviour {

namespace {

namespace C = ::standin::interop::classes;
namespace N = ::standin::names::Formats::Database;

// A data source of the stand-in class `name`, defined on first use.
void build_source(ClrHandle self, const char* name, std::vector<std::string> interfaces, InterfaceResult* out) {
    if (!C::live_receiver(self)) return;
    const TypeInfo* type = standin::find_type(name);
    if (type == nullptr) type = standin::define_type(name, "", interfaces, false);
    C::fill_interface(standin::new_object(type), out);
}

}  // namespace

PyObjectRef xyz_connection_url(ClrHandle self) {
    return C::str_of(C::read(self, "UrlTemplate"));
}

void database_query_build(ClrHandle self, InterfaceResult* out) {
    build_source(self, "Standin.Database.QueryDataSource", {N::IDatabaseDataSource}, out);
}
void database_editable_build(ClrHandle self, InterfaceResult* out) {
    build_source(self, "Standin.Database.EditableDataSource",
                 {N::DataEditing::IDatabaseEditableDataSource, N::IDatabaseDataSource}, out);
}
void from_definition_build(ClrHandle self, InterfaceResult* out) {
    build_source(self, "Standin.Database.DefinitionDataSource", {N::FromDefinition::IFromDefinitionDataSource},
                 out);
}

}  // namespace standin::behaviour
