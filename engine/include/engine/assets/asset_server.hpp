// The asset server: load<T>(path) returns a handle at once (the same path gives the
// same handle); one worker thread reads and decodes, and the result is put into
// Assets<T> on the main thread at the start of a frame. A failed load is logged once
// and never retried.
//
// Files are found under the root (ENGINE_ASSET_ROOT when set, else the program's
// folder), then the asset folder (default "assets"), then the asset path.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/assets.hpp"
#include "engine/assets/handle.hpp"
#include "engine/assets/kinds.hpp"

namespace engine {

enum class LoadState : uint8_t {
    Unknown,    // not a handle of this server
    NotLoaded,  // queued
    Loading,
    Loaded,
    Failed,
};

struct AssetLoadStatus {
    LoadState state = LoadState::Unknown;
    // The combined state of everything the asset depends on (Loaded when it has no
    // dependencies; Failed when any failed; else Loading while any is not done).
    LoadState dependencies = LoadState::Unknown;
};

class AssetServer {
public:
    // root: where the asset folder is; folder: the asset folder under it.
    AssetServer(std::filesystem::path root, std::string folder);
    ~AssetServer();
    AssetServer(AssetServer&&) noexcept;
    AssetServer& operator=(AssetServer&&) noexcept;

    // The root the environment gives: ENGINE_ASSET_ROOT, else the program's folder.
    [[nodiscard]] static std::filesystem::path default_root();

    template <typename T>
    [[nodiscard]] Handle<T> load(const std::string& path) const {
        return Handle<T>{
            start_load(path, type_id<T>(),
                       [](std::vector<uint8_t> bytes, const std::string& p) -> DecodeResult {
                           auto r = AssetLoader<T>::load(std::move(bytes), p);
                           if (!r) return vg::error(r.error());
                           auto value = std::make_shared<T>(std::move(r).value());
                           return Finish([value](World& w, uint64_t id) {
                               if (auto* assets = w.get_resource_ptr<Assets<T>>())
                                   assets->insert(Handle<T>{id}, std::move(*value));
                           });
                       })};
    }

    template <typename T>
    [[nodiscard]] LoadState load_state(Handle<T> h) const {
        return state_of(h.id);
    }
    template <typename T>
    [[nodiscard]] AssetLoadStatus load_status(Handle<T> h) const {
        return AssetLoadStatus{state_of(h.id), dependency_state_of(h.id)};
    }
    // Loaded, and every dependency too.
    template <typename T>
    [[nodiscard]] bool is_loaded_with_dependencies(Handle<T> h) const {
        const auto s = load_status(h);
        return s.state == LoadState::Loaded && s.dependencies == LoadState::Loaded;
    }
    // Whether any load is queued or decoding.
    [[nodiscard]] bool any_loading() const;
    [[nodiscard]] std::filesystem::path resolve(const std::string& path) const;

    // Main thread, frame start: moves finished loads into their stores.
    void process_finished(World& world);
    // Blocks until the worker has nothing queued (tools and tests; never in a frame).
    void wait_idle() const;

    using Finish = std::function<void(World&, uint64_t)>;
    using DecodeResult = vg::Result<Finish>;
    using Decode = std::function<DecodeResult(std::vector<uint8_t>, const std::string&)>;

private:
    uint64_t start_load(const std::string& path, TypeId type, Decode decode) const;
    [[nodiscard]] LoadState state_of(uint64_t id) const;
    [[nodiscard]] LoadState dependency_state_of(uint64_t id) const;

    void stop();

    struct Inner;
    std::unique_ptr<Inner> inner_;
};

// Inserts AssetServer (root from default_root(), the given folder), registers Font and
// Image, and finishes loads in First.
// (Declared in platform_plugin.hpp as AssetPlugin.)

}  // namespace engine
