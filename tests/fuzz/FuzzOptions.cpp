// The address sanitizer's defaults for every fuzz target, tuned for many
// short runs in one process: shorter allocation stacks (a report still
// names the allocating function and its callers), no fill of fresh
// allocations, and a smaller quarantine of freed memory, which still holds
// the frees of an input and the few before it. FFmpeg, which is not
// instrumented, frees large buffers on every open; with the default 256 MB
// quarantine each open faulted fresh pages in. A target whose every input
// frees megabytes (the movie decoder) sets a smaller quarantine still through
// ADVPLAY_FUZZ_QUARANTINE_MB. ASAN_OPTIONS still overrides any of these.
#ifndef ADVPLAY_FUZZ_QUARANTINE_MB
#define ADVPLAY_FUZZ_QUARANTINE_MB "16"
#endif

extern "C" const char* __asan_default_options() {
    return "malloc_context_size=5:max_malloc_fill_size=0:"
           "quarantine_size_mb=" ADVPLAY_FUZZ_QUARANTINE_MB;
}
