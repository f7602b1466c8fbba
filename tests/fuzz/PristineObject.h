#pragma once
// One object for a whole fuzzing run, brought back to exactly its freshly
// made state between inputs at the cost of the memory an input touched (a
// large object made anew for every input would take most of the time).
//
// The object is made once in pages backed by an anonymous file, and the
// pages are then mapped privately: what an input writes goes to this
// process's own copies of the pages it writes, and the file keeps the image
// of the new object. A reset runs the destructor (which frees all the object
// holds) and drops the private copies, so that the object reads as the new
// object's bytes again, at the same address, where pointers into the object
// itself stay right.
//
// A pointer to the heap in the image would point to memory the destructor
// freed: that works only for an object whose constructor allocates nothing,
// which is checked once where the sanitizer's allocator can tell. Otherwise
// each reset destroys and makes the object in place, exact too, only slower.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ADVPLAY_FUZZ_ALLOCATOR_INFO 1
#include <sanitizer/allocator_interface.h>
#include <sanitizer/lsan_interface.h>
#endif
#endif

namespace fuzz {

template <typename T>
class PristineObject {
  public:
    explicit PristineObject(const char* name) {
        page_ = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        size_ = (sizeof(T) + page_ - 1) / page_ * page_;
        const int fd = ::memfd_create(name, MFD_CLOEXEC);
        if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(size_)) != 0) std::abort();
        void* pages = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (pages == MAP_FAILED) std::abort();
        const long before = Allocated();
        object_ = new (pages) T();
        exact_ = before >= 0 && Allocated() == before;
        // The same address, now private: the file keeps the new object.
        if (::mmap(pages, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED, fd, 0) != pages)
            std::abort();
        ::close(fd);
#ifdef ADVPLAY_FUZZ_ALLOCATOR_INFO
        // The leak checker does not look into mapped pages by itself: what
        // the object holds would look lost.
        __lsan_register_root_region(pages, size_);
#endif
        if (!exact_)
            std::fprintf(stderr,
                         "%s: the object allocates when it is made, so it is made "
                         "again for each input (slowly)\n",
                         name);
    }
    PristineObject(const PristineObject&) = delete;
    PristineObject& operator=(const PristineObject&) = delete;

    T* Get() const {
        return object_;
    }

    // The object as it was made, whatever the last input did to it.
    void Reset() {
        object_->~T();
        if (!exact_) {
            object_ = new (object_) T();
            return;
        }
        DropWrittenPages();
    }

  private:
    // Drops the private copies of the pages written since the last reset,
    // found in the page map: a page still mapped from the file has not been
    // written, and is left mapped so that reading it does not fault again.
    // Drops every page when the page map cannot be read.
    void DropWrittenPages() {
        const std::size_t pages = size_ / page_;
        map_.resize(pages);
        const auto first = reinterpret_cast<std::uintptr_t>(object_) / page_;
        const auto bytes = static_cast<ssize_t>(pages * sizeof(std::uint64_t));
        if (pagemap_ < 0 || ::pread(pagemap_, map_.data(), static_cast<std::size_t>(bytes),
                                    static_cast<off_t>(first * sizeof(std::uint64_t))) != bytes) {
            Drop(0, pages);
            return;
        }
        // A private copy is present and not a file page, or swapped out.
        constexpr std::uint64_t kPresent = 1ULL << 63, kSwapped = 1ULL << 62,
                                kFilePage = 1ULL << 61;
        std::size_t run = 0;
        for (std::size_t i = 0; i <= pages; ++i) {
            const bool written = i < pages && ((map_[i] & kSwapped) != 0 ||
                                               (map_[i] & (kPresent | kFilePage)) == kPresent);
            if (written) continue;
            if (run < i) Drop(run, i);
            run = i + 1;
        }
    }

    void Drop(std::size_t from, std::size_t to) {
        char* start = reinterpret_cast<char*>(object_) + from * page_;
        if (::madvise(start, (to - from) * page_, MADV_DONTNEED) != 0) std::abort();
    }

    static long Allocated() {
#ifdef ADVPLAY_FUZZ_ALLOCATOR_INFO
        return static_cast<long>(__sanitizer_get_current_allocated_bytes());
#else
        return -1;
#endif
    }

    T* object_ = nullptr;
    int pagemap_ = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    std::vector<std::uint64_t> map_;
    std::size_t page_ = 0;
    std::size_t size_ = 0;
    bool exact_ = false;
};

}  // namespace fuzz
