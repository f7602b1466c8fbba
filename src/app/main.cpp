// advplay: plays an adventure game from the game folder.
#include "app/Entry.h"
#include "platform/SanitizerSupport.h"

int main(int argc, char** argv) {
    return RunEngine(argc, argv);
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Sanitizer builds: leaks inside system libraries only.
extern "C" const char* __lsan_default_suppressions() {
    return platform::kLeakSuppressions;
}
extern "C" const char* __lsan_default_options() {
    return platform::kLeakOptions;
}
#endif
#endif
