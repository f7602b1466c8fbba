#include "screens/SharedDecode.h"

#include <chrono>
#include <system_error>
#include <thread>
#include <utility>

#include "scene/LayerTiles.h"

namespace screens {

SharedDecode::SharedDecode(std::vector<PictureJob>& jobs) : jobs_(jobs) {
    try {
        helper_ = std::async(std::launch::async, [this] {
            while (DecodeNext()) {
            }
        });
    } catch (const std::system_error&) {
        // No second thread: Get decodes them all here.
    }
}

SharedDecode::~SharedDecode() {
    if (helper_.valid()) helper_.wait();
}

bool SharedDecode::DecodeNext() {
    const std::size_t j = next_.fetch_add(1);
    if (j >= jobs_.size()) return false;
    PictureJob& job = jobs_[j];
    job.read = job.picture.LoadPngFromPack(job.name, job.pack) == kImageOk;
    if (job.read && job.cut) job.cut(job);
    job.done.store(true, std::memory_order_release);
    return true;
}

PictureJob& SharedDecode::Get(std::size_t j) {
    PictureJob& job = jobs_[j];
    while (!job.done.load(std::memory_order_acquire)) {
        // Every job is taken: the helper is decoding this one. The wait is
        // at most one picture's decode, and a sleeping thread can take
        // milliseconds to be woken on a loaded or virtual machine, so this
        // thread yields its core instead of sleeping.
        if (!DecodeNext()) std::this_thread::yield();
    }
    return job;
}

TilePagesRead::TilePagesRead(std::string name, const PackArchive* pack, int columns, int rows) {
    job_.name = std::move(name);
    job_.pack = pack;
    thread_ = std::async(std::launch::async | std::launch::deferred, [this, columns, rows] {
        job_.read = job_.picture.LoadPngFromPack(job_.name, job_.pack) == kImageOk;
        // Out of memory for the pages: none, the screen shows black.
        if (job_.read && !scene::CutTilePages(job_.picture, columns, rows, &pages_)) pages_.clear();
        job_.picture.Release();
    });
}

TilePagesRead::~TilePagesRead() {
    if (thread_.valid()) thread_.wait();
}

bool TilePagesRead::Ready() const {
    return thread_.valid() &&
           thread_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

const PictureJob& TilePagesRead::Wait() {
    if (thread_.valid()) thread_.wait();
    return job_;
}

}  // namespace screens
