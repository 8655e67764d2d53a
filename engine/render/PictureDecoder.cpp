/*
 * Decodes picture files into ARGB surfaces, at once or on worker threads. ReadLater wraps a
 * request in a Job and queues it; a worker runs it, trying the copy made ahead first and otherwise
 * reading the whole file and shrinking it if needed. The Job is shared by the queue and the
 * caller, and its mutex guards the handover of the results. Surfaces belong to the Job until Take
 * passes them to the caller.
 */
#include "engine/render/PictureDecoder.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/SizedCopy.h"

namespace Velm {

// The inputs are const and are read without the lock; the mutex guards the results and done_.
class PictureDecoder::Job {
public:
    Job(std::filesystem::path path, int fileWidth, int fileHeight, int width, int height)
        : path_(std::move(path)), fileWidth_(fileWidth), fileHeight_(fileHeight), width_(width), height_(height) {}
    // Frees what was never taken; Take leaves null behind for what it handed out.
    ~Job() {
        if (held_) SDL_FreeSurface(held_);
        if (whole_) SDL_FreeSurface(whole_);
    }
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    // Decoding works on locals outside the lock, so Done does not block during a long read. The
    // results and done_ are set under one lock, so whoever sees done_ also sees the surfaces and
    // the error.
    void Run() {
        std::string error;
        SDL_Surface* whole = nullptr;
        SDL_Surface* held = ReadSizedCopy(path_, fileWidth_, fileHeight_, width_, height_);
        if (!held) ReadAndShrink(held, whole, error);
        std::lock_guard lock(mutex_);
        held_ = held;
        whole_ = whole;
        error_ = std::move(error);
        done_ = true;
        doneChanged_.notify_all();
    }
    bool Done() {
        std::lock_guard lock(mutex_);
        return done_;
    }
    // Ownership moves to the caller. A second call finds both surfaces gone and returns false.
    bool Take(SDL_Surface*& held, SDL_Surface*& whole, std::string& error) {
        std::unique_lock lock(mutex_);
        doneChanged_.wait(lock, [this] { return done_; });
        error = error_;
        held = std::exchange(held_, nullptr);
        whole = std::exchange(whole_, nullptr);
        return held != nullptr;
    }

private:
    void ReadAndShrink(SDL_Surface*& held, SDL_Surface*& whole, std::string& error) {
        whole = Read(path_, fileWidth_, fileHeight_, error);
        // One smaller side is enough to shrink. Otherwise the swap makes the whole picture the
        // held one; after a failed read both are null and the error from Read stands.
        if (whole && (width_ < whole->w || height_ < whole->h)) {
            held = Shrink(whole, width_, height_);
            if (!held) {
                error = "Cannot shrink the picture " + path_.string() + ": " + SDL_GetError();
                // The whole picture goes too, so a failure never hands over half a result.
                SDL_FreeSurface(whole);
                whole = nullptr;
            }
        } else {
            std::swap(held, whole);
        }
    }

    const std::filesystem::path path_;
    const int fileWidth_, fileHeight_, width_, height_;
    std::mutex mutex_;
    std::condition_variable doneChanged_;
    bool done_ = false;
    SDL_Surface* held_ = nullptr;
    SDL_Surface* whole_ = nullptr;
    std::string error_;
};

namespace {

// A few threads taking decodes in the order they were asked for. Started on first use; at exit
// the jobs not begun are dropped and the threads joined.
class Workers {
public:
    // The flag is set under the lock so that no worker can miss it between testing its condition
    // and going to sleep. A job already running is finished before its thread joins.
    ~Workers() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            queue_.clear();
        }
        queueChanged_.notify_all();
        for (std::thread& t : threads_) t.join();
    }
    void Add(std::shared_ptr<PictureDecoder::Job> job) {
        {
            std::lock_guard lock(mutex_);
            if (threads_.empty()) {
                // SDL_image sets up its PNG reader once; done here, never by two threads at once.
                IMG_Init(IMG_INIT_PNG);
                // hardware_concurrency may return 0 when the count is unknown, which becomes one
                // thread. Two cores give two threads, sixteen give four.
                const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
                const unsigned count = std::clamp(cores, 1u, 4u);
                for (unsigned i = 0; i < count; ++i) threads_.emplace_back([this] { Work(); });
            }
            queue_.push_back(std::move(job));
        }
        // Notified after the lock is released, so the woken worker does not have to wait for it.
        queueChanged_.notify_one();
    }

private:
    void Work() {
        for (;;) {
            std::shared_ptr<PictureDecoder::Job> job;
            {
                std::unique_lock lock(mutex_);
                queueChanged_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                // Tested before the queue is touched, since stopping wakes the workers with the
                // queue empty.
                if (stopping_) break;
                job = std::move(queue_.front());
                queue_.pop_front();
            }
            // Runs without the queue's lock, so other workers can take jobs and callers can add
            // them meanwhile.
            job->Run();
        }
        // A failed read leaves SDL's error text in storage of this thread, which SDL frees only
        // for threads it started itself.
        SDL_TLSCleanup();
    }

    std::mutex mutex_;
    std::condition_variable queueChanged_;
    std::deque<std::shared_ptr<PictureDecoder::Job>> queue_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
};

// Built on the first call, which the language makes safe against several threads at once, and
// destroyed at exit, which joins the workers.
Workers& TheWorkers() {
    static Workers workers;
    return workers;
}

}  // namespace

// The caller gives up the surface passed in: it either comes back as the result or is freed, even
// when conversion fails. If the fast path cannot allocate its output, the general conversion below
// is tried.
SDL_Surface* PictureDecoder::ToArgb(SDL_Surface* surface) {
    if (!surface) return nullptr;
    if (surface->format->format == SDL_PIXELFORMAT_ARGB8888) return surface;
    if (surface->format->format == SDL_PIXELFORMAT_ABGR8888) {
        // What PNG pictures decode to: only red and blue trade places, several times faster
        // done here than by SDL's general conversion.
        SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (out) {
            SDL_LockSurface(surface);
            for (int y = 0; y < surface->h; ++y) {
                // Rows are found by pitch, not by width, because SDL may pad them.
                const auto* from = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch);
                auto* to = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(out->pixels) + y * out->pitch);
                for (int x = 0; x < surface->w; ++x) {
                    const std::uint32_t v = from[x];
                    // Alpha and green stay in place while the outer colour bytes swap: 0x80112233
                    // becomes 0x80332211.
                    to[x] = (v & 0xFF00FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu);
                }
            }
            SDL_UnlockSurface(surface);
            SDL_FreeSurface(surface);
            return out;
        }
    }
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(surface);
    return converted;
}

SDL_Surface* PictureDecoder::Read(const std::filesystem::path& path, int fileWidth, int fileHeight, std::string& error) {
    SDL_Surface* read = IMG_Load(path.string().c_str());
    if (!read) {
        error = "Cannot read the picture " + path.string() + ": " + IMG_GetError();
        return nullptr;
    }
    // A picture of another size is refused rather than adapted, so a caller can rely on the size
    // it passed in.
    if (read->w != fileWidth || read->h != fileHeight) {
        error = "The picture " + path.string() + " changed its size while the game ran";
        SDL_FreeSurface(read);
        return nullptr;
    }
    SDL_Surface* argb = ToArgb(read);
    if (!argb) error = "Cannot convert the picture " + path.string() + ": " + SDL_GetError();
    return argb;
}

// Null is no error here: Job::Run falls back to reading the file itself, and a problem with the
// copy is just logged. This also runs on worker threads, so whatever it calls must allow that.
SDL_Surface* PictureDecoder::ReadSizedCopy(const std::filesystem::path& path, int fileWidth, int fileHeight, int width,
                                           int height) {
    if (width >= fileWidth && height >= fileHeight) return nullptr;
    std::string problem;
    SDL_Surface* copy = SizedCopy::Read(path, width, height, problem);
    if (!problem.empty()) Log::Warning(problem);
    return copy;
}

// `whole` is left untouched and still belongs to the caller. It must be ARGB8888, as Read returns
// it, because the stretch needs both surfaces in one format. A side of 0 becomes 1 pixel.
SDL_Surface* PictureDecoder::Shrink(SDL_Surface* whole, int width, int height) {
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height), 32, SDL_PIXELFORMAT_ARGB8888);
    if (out && SDL_SoftStretchLinear(whole, nullptr, out, nullptr) != 0) {
        SDL_FreeSurface(out);
        out = nullptr;
    }
    return out;
}

// The queue holds its own reference, so a caller may drop the job early; its surfaces are then
// freed with the last reference.
std::shared_ptr<PictureDecoder::Job> PictureDecoder::ReadLater(std::filesystem::path path, int fileWidth, int fileHeight,
                                                               int width, int height) {
    auto job = std::make_shared<Job>(std::move(path), fileWidth, fileHeight, width, height);
    TheWorkers().Add(job);
    return job;
}

// Job is defined in this source file alone, so other code reaches it through these forwarding
// functions.
bool PictureDecoder::Take(Job& job, SDL_Surface*& held, SDL_Surface*& whole, std::string& error) {
    return job.Take(held, whole, error);
}

bool PictureDecoder::Done(Job& job) { return job.Done(); }

}  // namespace Velm
