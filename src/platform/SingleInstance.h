#pragma once
#include <string>
#include <string_view>

// One running copy per game title. The first copy holds a lock file named
// after the title in $XDG_RUNTIME_DIR (else the temp folder) and, once its
// window exists, listens on a local socket beside it. A second copy that
// finds the lock taken asks the first, through that socket, to raise its
// window; if nobody answers (the first copy has no window yet) it starts as
// if it were alone.
namespace platform {

class SingleInstance {
  public:
    enum class Result { First, RaisedOther, OtherWithoutWindow };

    SingleInstance() = default;
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock for the Shift-JIS title.
    Result Acquire(std::string_view sjisTitle);
    // Starts answering raise requests (call once the window exists).
    bool Listen();
    // True when another copy asked for our window since the last call.
    bool PollRaiseRequest();
    void Release();

    // Folder and base name used for the title (exposed for tests).
    static std::string BaseNameFor(std::string_view sjisTitle);

  private:
    int lockFd_ = -1;
    int listenFd_ = -1;
    std::string lockPath_;
    std::string socketPath_;
};

}  // namespace platform
