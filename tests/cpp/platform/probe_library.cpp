// A shared library that only tells which of its two copies it is.
extern "C" __attribute__((visibility("default"))) int velmora_probe_copy() { return PROBE_COPY; }
