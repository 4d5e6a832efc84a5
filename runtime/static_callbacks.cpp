#include "runtime/static_callbacks.h"

#include "runtime/str_view.h"

namespace velmora {

namespace {

template <class Fn>
StaticCallbackEntry entry(Fn function) {
    return reinterpret_cast<StaticCallbackEntry>(function);
}

const StaticCallbackEntry value_readers[kValueReaderCount] = {
    entry(&str_view_of),
};
const StaticCallbackEntry value_builders[kValueBuilderCount] = {};
const StaticCallbackEntry buffer_ops[kBufferOpCount] = {};
const StaticCallbackEntry runtime_type_ops[kRuntimeTypeOpCount] = {};
const StaticCallbackEntry iterator_ops[kIteratorOpCount] = {};
const StaticCallbackEntry collection_queries[kCollectionQueryCount] = {};
const StaticCallbackEntry list_ops[kListOpCount] = {};
const StaticCallbackEntry sequence_ops[kSequenceOpCount] = {};
const StaticCallbackEntry stream_ops[kStreamOpCount] = {};

const StaticCallbackTable table = {
    {value_readers, value_builders, buffer_ops, runtime_type_ops, iterator_ops, collection_queries,
     list_ops, sequence_ops, stream_ops},
    nullptr,
};

}  // namespace

const StaticCallbackTable* get_static_callback_table() { return &table; }

}  // namespace velmora
