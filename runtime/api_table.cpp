// Binding delegate tables and computing type status records.
#include "runtime/api_table.h"

#include "host/clr_host.h"
#include "host/delegates.h"
#include "host/errors.h"

namespace velmora {

namespace {

bool load_member_with(const ClrHost& host, ApiTableHeader& table, const char* type_name,
                      const char* name, void** slot) {
    // Reads table.assembly, so the assembly name must be in the table before any delegate is
    // loaded.
    const std::int32_t result = create_delegate(host, table.assembly, type_name, name, slot);
    // Zero is the only success result. Any other value is formatted into the message together with
    // the names that were looked up.
    if (result == 0) return true;
    table.message = format_delegate_error(table.assembly, type_name, name, result);
    table.failed = true;
    return false;
}

}  // namespace

// Fetches the host on each call and leaves table.assembly alone, so the caller must have filled
// it.
bool load_member(ApiTableHeader& table, const char* type_name, const char* name, void** slot) {
    return load_member_with(get_clr_host(), table, type_name, name, slot);
}

bool bind_table(ApiTableHeader& table, const char* type_name, const DelegateSlot* delegates,
                std::size_t count) {
    table.assembly = host_assembly_name(ExchangeHost_api());
    const ClrHost& host = get_clr_host();
    for (std::size_t i = 0; i < count; ++i) {
        // Stopping here keeps the first message: with three delegates and a failure on the second,
        // the third is never looked up and cannot overwrite it.
        if (!load_member_with(host, table, type_name, delegates[i].name, delegates[i].slot)) break;
    }
    // Reads the flag, not the loop's outcome, so a table already marked failed on entry gives
    // false even if every delegate binds.
    return !table.failed;
}

bool bind_table(ApiTableHeader& table, const char* type_name,
                std::initializer_list<DelegateSlot> delegates) {
    return bind_table(table, type_name, delegates.begin(), delegates.size());
}

TypeStatus compute_type_status(const ApiTableHeader& own,
                               std::initializer_list<StatusSource> referenced) {
    TypeStatus status;
    // referenced_failed stays false here, so check_type_status raises the stored message without a
    // chained error.
    if (own.failed) {
        status.failed = true;
        status.message = own.message;
        return status;
    }
    for (const StatusSource& source : referenced) {
        // The status getter wins when both are set, and a source with neither is skipped.
        if (source.status != nullptr) {
            const TypeStatus& other = source.status();
            if (other.failed) {
                status.failed = true;
                status.referenced_failed = true;
                // Messages pass through unchanged: if A references B and B failed because of C, A
                // reports C's message.
                status.message = other.message;
                return status;
            }
        } else if (source.table != nullptr) {
            const ApiTableHeader& table = source.table();
            if (table.failed) {
                status.failed = true;
                status.referenced_failed = true;
                status.message = table.message;
                return status;
            }
        }
    }
    return status;
}

bool type_status_failed(const TypeStatus& status, std::string& message) {
    if (!status.failed) return false;
    message = status.message;
    return true;
}

bool check_type_status(const TypeStatus& status) {
    if (!status.failed) return false;
    PyErr_SetString(PyExc_TypeError, status.message.c_str());
    // The chained report comes second because it builds on the TypeError set just above.
    if (status.referenced_failed) {
        report_chained_error(PyExc_TypeError, "one or more refereced type is not initialized");
    }
    return true;
}

}  // namespace velmora
