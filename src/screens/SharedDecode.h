#pragma once
#include <atomic>
#include <cstddef>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "resource/Image.h"

class PackArchive;

namespace screens {

// One picture to read from a package off the main thread.
struct PictureJob {
    std::string name;
    const PackArchive* pack = nullptr;
    CImage32 picture;
    bool read = false;  // decoded; a failure is logged by the reader
    // Run by the decoding thread on a picture it read, before done is set:
    // the work that needs no device (cutting into tiles) is shared out with
    // the decoding. It writes only what no other job writes (its own cells
    // of a shared canvas, say).
    std::function<void(PictureJob&)> cut;
    std::atomic<bool> done{false};  // set, after picture and read, by the decoding thread
};

// Decodes a list of pictures on the calling thread and one helper thread.
// Each thread takes the next job that neither has taken, so the two share
// the work whatever the pictures' sizes. The caller takes the pictures in
// any order with Get, which decodes further jobs itself while the one it
// asks for is not there yet, so the main thread can cut and upload early
// pictures while the helper still decodes. A job is written only by the
// thread that took it, before its done flag is set; the caller reads it
// only after seeing the flag. The reader logs a picture it cannot read
// from either thread (the log is thread-safe); nothing here touches GL.
class SharedDecode {
  public:
    // The helper starts at once; without a thread to be had, the calling
    // thread decodes every job in Get.
    explicit SharedDecode(std::vector<PictureJob>& jobs);
    // Waits for the helper: the jobs must outlive this.
    ~SharedDecode();
    SharedDecode(const SharedDecode&) = delete;
    SharedDecode& operator=(const SharedDecode&) = delete;

    // Job j, decoded (read false when it could not be).
    PictureJob& Get(std::size_t j);

  private:
    // Takes and decodes the next job; false when none is left.
    bool DecodeNext();

    std::vector<PictureJob>& jobs_;
    std::atomic<std::size_t> next_{0};
    std::future<void> helper_;
};

// A picture read and cut into tile pages (scene::CutTilePages) ahead of
// need on a thread of its own: a screen's background, read while the player
// is still on the screen that opens it. Nothing here touches GL; the device's
// thread uploads the pages.
class TilePagesRead {
  public:
    // The thread starts at once; without a thread to be had, the read is
    // done by the first Wait.
    TilePagesRead(std::string name, const PackArchive* pack, int columns, int rows);
    // Waits for the thread.
    ~TilePagesRead();
    TilePagesRead(const TilePagesRead&) = delete;
    TilePagesRead& operator=(const TilePagesRead&) = delete;

    // Whether the read is over, without waiting; without a thread, only
    // once Wait did it.
    bool Ready() const;
    // Waits for the read. The job's read is false when the picture could
    // not be read (the reader logged why); pages is then empty, as it is
    // when memory for them ran out.
    const PictureJob& Wait();
    const std::vector<CImage32>& Pages() const { return pages_; }

  private:
    PictureJob job_;
    std::vector<CImage32> pages_;
    std::future<void> thread_;
};

}  // namespace screens
