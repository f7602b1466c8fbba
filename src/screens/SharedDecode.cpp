#include "screens/SharedDecode.h"

#include <system_error>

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
    job.done.notify_all();
    return true;
}

PictureJob& SharedDecode::Get(std::size_t j) {
    PictureJob& job = jobs_[j];
    while (!job.done.load(std::memory_order_acquire)) {
        // Every job is taken: the helper is decoding this one.
        if (!DecodeNext()) job.done.wait(false, std::memory_order_acquire);
    }
    return job;
}

}  // namespace screens
