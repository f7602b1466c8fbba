// The address sanitizer's defaults for every fuzz target, tuned for many
// short runs in one process: shorter allocation stacks (a report still
// names the allocating function and its callers), no fill of fresh
// allocations, and a smaller quarantine of freed memory, which still holds
// the frees of an input and the few before it. FFmpeg, which is not
// instrumented, frees large buffers on every open; with the default 256 MB
// quarantine each open faulted fresh pages in. ASAN_OPTIONS still overrides
// any of these.
extern "C" const char* __asan_default_options() {
    return "malloc_context_size=5:max_malloc_fill_size=0:quarantine_size_mb=16";
}
