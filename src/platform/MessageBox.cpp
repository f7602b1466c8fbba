#include "platform/MessageBox.h"

#include <SDL.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/Sjis.h"

namespace platform {
namespace {
bool gBoxesEnabled = true;

// While a box waits, SIGINT and SIGTERM take their default action and end
// the program with the status a signal gives. SDL turns them into a quit
// event, which nothing reads until the box is closed, so Ctrl+C or a
// service manager's stop would otherwise wait for a click that may never
// come. SDL's handlers are put back when the box closes.
class StopSignalsEndTheProgram {
  public:
    StopSignalsEndTheProgram() {
        Default(SIGINT, &interrupt_);
        Default(SIGTERM, &terminate_);
    }
    ~StopSignalsEndTheProgram() {
        ::sigaction(SIGINT, &interrupt_, nullptr);
        ::sigaction(SIGTERM, &terminate_, nullptr);
    }
    StopSignalsEndTheProgram(const StopSignalsEndTheProgram&) = delete;
    StopSignalsEndTheProgram& operator=(const StopSignalsEndTheProgram&) = delete;

  private:
    static void Default(int signal, struct sigaction* previous) {
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, previous);
    }
    struct sigaction interrupt_ {};
    struct sigaction terminate_ {};
};

// Headless runs show no box. For tests of a box nobody closes,
// ADVPLAY_HEADLESS_BOX_WAITS=SECONDS makes a headless box wait that long
// instead, as a box on screen would wait for its click.
int HeadlessWaitSeconds() {
    const char* value = std::getenv("ADVPLAY_HEADLESS_BOX_WAITS");
    if (value == nullptr) return 0;
    const int seconds = std::atoi(value);
    return seconds > 0 && seconds <= 3600 ? seconds : 0;
}
}  // namespace

void SetMessageBoxesEnabled(bool enabled) {
    gBoxesEnabled = enabled;
}

void ShowMessageBox(std::string_view sjisText, std::string_view sjisCaption, BoxIcon icon,
                    SDL_Window* owner) {
    std::string text = Utf8(sjisText);
    std::string caption = Utf8(sjisCaption);
    std::fprintf(stderr, "%s%s%s\n", caption.c_str(), caption.empty() ? "" : ": ", text.c_str());
    std::fflush(stderr);
    const StopSignalsEndTheProgram stopSignals;
    if (!gBoxesEnabled) {
        std::this_thread::sleep_for(std::chrono::seconds(HeadlessWaitSeconds()));
        return;
    }
    Uint32 flags = icon == BoxIcon::Error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    SDL_ShowSimpleMessageBox(flags, caption.c_str(), text.c_str(), owner);
}

}  // namespace platform
