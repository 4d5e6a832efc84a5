// Test-only helper for the Python suite (loaded with ctypes).  A native call
// cannot leave a Python error pending for the next one, so these run two
// calls inside one: the first leaves an error pending, the second (the
// stand-in's catch-and-clear entry) takes it.  The addresses come from the
// test; nothing here knows about Python.
#include <cstdint>

using TakeFn = std::int32_t (*)(char* buffer, std::int32_t capacity);

extern "C" {

// `call` returns an object pointer (for example a call of a callable that
// raises); its result is expected to be null and is not used.
__attribute__((visibility("default"))) std::int32_t velmora_test_call_then_take(
    void* (*call)(void*, void*), void* first, void* second, TakeFn take, char* buffer, std::int32_t capacity) {
    call(first, second);
    return take(buffer, capacity);
}

// `set` returns nothing (for example the setting of an error object).
__attribute__((visibility("default"))) std::int32_t velmora_test_set_then_take(
    void (*set)(void*, void*), void* first, void* second, TakeFn take, char* buffer, std::int32_t capacity) {
    set(first, second);
    return take(buffer, capacity);
}
}
