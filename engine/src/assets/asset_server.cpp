/*
 * Loads asset files on a worker thread and hands the results to the World. start_load() records
 * the asset and queues a Job; the worker reads and decodes it without holding the lock and pushes
 * a Done; process_finished() applies that to the World and only then sets the final state. The
 * shared state lives in Inner under one mutex, and Inner sits behind a pointer so that the server
 * can move while the worker keeps a fixed address. AssetPlugin creates the server and calls
 * process_finished() in First.
 */
#include "engine/assets/asset_server.hpp"

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "engine/app/log.hpp"
#include "engine/platform/platform_plugin.hpp"
#include "platform/os_assets.hpp"
#include "vg_base/thread_name.hpp"

namespace engine {
namespace {

constexpr const char* TARGET = "engine::assets";

struct Record {
    std::string path;
    TypeId type = 0;
    LoadState state = LoadState::NotLoaded;
    // Ids that dependency_state_of() follows; start_load() leaves the list empty.
    std::vector<uint64_t> dependencies;
};

struct Job {
    uint64_t id;
    std::string path;
    std::filesystem::path file;
    AssetServer::Decode decode;
};

// On success the result holds a callable that process_finished() invokes with the World, so the
// worker itself does not touch the World.
struct Done {
    uint64_t id;
    AssetServer::DecodeResult result;
};

}  // namespace

// The mutex guards the maps, queues, counter and flags. root and folder are set before the worker
// starts and then only read, so they need no lock.
struct AssetServer::Inner {
    std::filesystem::path root;
    std::string folder;
    mutable std::mutex mutex;
    std::condition_variable wake;
    mutable std::condition_variable idle;
    std::unordered_map<std::string, uint64_t> by_path;  // key: type id + path
    std::unordered_map<uint64_t, Record> records;
    std::deque<Job> jobs;
    std::vector<Done> done;
    uint64_t next_id = 0;
    // True from taking a job off the queue until its Done is stored; an empty queue alone does not
    // mean that the worker is idle.
    bool busy = false;
    bool stopping = false;
    std::thread worker;

    void run() {
        vg::set_thread_name("asset worker");
        work();
        // SDL keeps its error text in thread-local storage that it frees only for its
        // own threads; a failed decode on this thread would leak it otherwise.
        platform::release_thread_state();
    }

    void work() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return stopping || !jobs.empty(); });
            // Stopping wins over queued jobs: those not yet begun are dropped.
            if (stopping) return;
            Job job = std::move(jobs.front());
            jobs.pop_front();
            records[job.id].state = LoadState::Loading;
            busy = true;
            // Released while reading and decoding, so that start_load() and the state queries do
            // not wait for a slow file.
            lock.unlock();
            DecodeResult result = vg::error("not decoded");
            try {
                result = read_and_decode(job);
            } catch (const vg::Panic& p) {
                // Already reported by the panic hook; this asset fails, the worker
                // goes on with the others instead of leaving them loading forever.
                result = vg::error(fmt::format("decoding panicked: {}", p.info().message));
            }
            lock.lock();
            // The record stays at Loading here; it becomes Loaded once process_finished() has put
            // the value into the World.
            done.push_back(Done{job.id, std::move(result)});
            busy = false;
            if (jobs.empty()) idle.notify_all();
        }
    }

    static DecodeResult read_and_decode(Job& job) {
        std::ifstream in(job.file, std::ios::binary);
        if (!in) return vg::error(fmt::format("cannot open {}", job.file.string()));
        // The extra parentheses keep this from being parsed as a function declaration.
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
        if (in.bad()) return vg::error(fmt::format("cannot read {}", job.file.string()));
        return job.decode(std::move(bytes), job.path);
    }
};

AssetServer::AssetServer(std::filesystem::path root, std::string folder)
    : inner_(std::make_unique<Inner>()) {
    inner_->root = std::move(root);
    inner_->folder = std::move(folder);
    // The raw pointer stays valid because stop() joins the worker before it frees Inner.
    inner_->worker = std::thread([inner = inner_.get()] { inner->run(); });
}

AssetServer::~AssetServer() {
    stop();
}

// May be called repeatedly, and on a moved-from server, where inner_ is null. A job already being
// decoded is finished first, as join() waits for it.
void AssetServer::stop() {
    if (!inner_) return;
    {
        std::lock_guard lock(inner_->mutex);
        // Set under the lock, so the worker cannot miss the wake-up between testing its predicate
        // and going to sleep.
        inner_->stopping = true;
    }
    inner_->wake.notify_all();
    if (inner_->worker.joinable()) inner_->worker.join();
    inner_.reset();
}

AssetServer::AssetServer(AssetServer&&) noexcept = default;
AssetServer& AssetServer::operator=(AssetServer&& other) noexcept {
    if (this != &other) {
        // The worker held so far must be joined before its Inner is replaced: destroying a
        // joinable std::thread terminates the process.
        stop();
        inner_ = std::move(other.inner_);
    }
    return *this;
}

std::filesystem::path AssetServer::default_root() {
    // An empty variable counts as unset; then come the program's folder and last the current
    // directory.
    if (const char* env = std::getenv("ENGINE_ASSET_ROOT"); env && *env) return env;
    if (auto folder = platform::program_folder()) return *folder;
    return std::filesystem::current_path();
}

std::filesystem::path AssetServer::resolve(const std::string& path) const {
    return inner_->root / inner_->folder / path;
}

// Returns at once with an id; the same type and path give the same id again, even after a failed
// load, which is therefore not retried. One path loaded as two types gets two ids, since the key
// is type id, colon, path.
uint64_t AssetServer::start_load(const std::string& path, TypeId type, Decode decode) const {
    Inner& in = *inner_;
    const std::string key = fmt::format("{}:{}", type, path);
    std::lock_guard lock(in.mutex);
    if (auto it = in.by_path.find(key); it != in.by_path.end()) return it->second;
    // The counter is raised first and then tagged, so the first id is 1 with SERVER_HANDLE_BIT
    // set.
    const uint64_t id = ++in.next_id | SERVER_HANDLE_BIT;
    in.by_path.emplace(key, id);
    in.records.emplace(id, Record{path, type, LoadState::NotLoaded, {}});
    in.jobs.push_back(Job{id, path, resolve(path), std::move(decode)});
    in.wake.notify_one();
    return id;
}

LoadState AssetServer::state_of(uint64_t id) const {
    std::lock_guard lock(inner_->mutex);
    auto it = inner_->records.find(id);
    return it == inner_->records.end() ? LoadState::Unknown : it->second.state;
}

// Covers the dependencies only, direct and indirect, not the asset's own state: without any the
// answer is Loaded. One Failed decides at once; any other unfinished one gives Loading. If A is
// Loaded and depends on C, which is NotLoaded, the result is Loading.
LoadState AssetServer::dependency_state_of(uint64_t id) const {
    std::lock_guard lock(inner_->mutex);
    auto it = inner_->records.find(id);
    if (it == inner_->records.end()) return LoadState::Unknown;
    LoadState combined = LoadState::Loaded;
    std::vector<uint64_t> todo = it->second.dependencies;
    // Visited ids are skipped, so a cycle ends and a shared dependency is followed once.
    std::vector<uint64_t> seen;
    while (!todo.empty()) {
        const uint64_t d = todo.back();
        todo.pop_back();
        if (std::find(seen.begin(), seen.end(), d) != seen.end()) continue;
        seen.push_back(d);
        auto dep = inner_->records.find(d);
        if (dep == inner_->records.end()) continue;
        if (dep->second.state == LoadState::Failed) return LoadState::Failed;
        if (dep->second.state != LoadState::Loaded) combined = LoadState::Loading;
        todo.insert(todo.end(), dep->second.dependencies.begin(), dep->second.dependencies.end());
    }
    return combined;
}

// Also true for assets that are decoded but not yet applied, as their state is still Loading.
bool AssetServer::any_loading() const {
    std::lock_guard lock(inner_->mutex);
    for (const auto& [_, r] : inner_->records)
        if (r.state == LoadState::NotLoaded || r.state == LoadState::Loading) return true;
    return false;
}

void AssetServer::process_finished(World& world) {
    std::vector<Done> done;
    {
        std::lock_guard lock(inner_->mutex);
        // The batch is taken under the lock but applied without it, since a callable that starts
        // another load would need the same mutex.
        done = std::move(inner_->done);
        // A moved-from vector has an unspecified content, so it is emptied explicitly.
        inner_->done.clear();
    }
    for (Done& d : done) {
        std::string path;
        {
            std::lock_guard lock(inner_->mutex);
            path = inner_->records[d.id].path;
        }
        LoadState state = LoadState::Loaded;
        if (d.result) {
            // Runs before the state is set, so Loaded is not reported ahead of the value's arrival
            // in the World.
            d.result.value()(world, d.id);
        } else {
            state = LoadState::Failed;
            log::error(TARGET, "failed to load asset {}: {}", path, d.result.error());
        }
        std::lock_guard lock(inner_->mutex);
        inner_->records[d.id].state = state;
    }
}

// Waits for decoding only; process_finished() must still run before the results are in the World.
void AssetServer::wait_idle() const {
    std::unique_lock lock(inner_->mutex);
    inner_->idle.wait(lock, [&] { return inner_->jobs.empty() && !inner_->busy; });
}

void AssetPlugin::build(App& app) {
    app.world().insert_resource(AssetServer(AssetServer::default_root(), folder));
    register_asset<Font>(app);
    register_asset<Image>(app);
    app.add_systems(First, system("process_assets", [](World& w) {
                        if (auto* server = w.get_resource_ptr<AssetServer>())
                            server->process_finished(w);
                    }));
}

}  // namespace engine
