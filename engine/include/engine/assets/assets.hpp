// Assets<T>: the store of one asset kind, keyed by handle. Loaded assets are put here
// by the AssetServer at frame start; assets made in code are added directly. Every
// addition, replacement and removal is announced as an AssetEvent<T> message.
//
// A new kind needs register_asset<T>(app) once (Font and Image are registered by the
// asset plugin).
#pragma once

#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/assets/handle.hpp"

namespace engine {

template <typename T>
struct AssetEvent {
    enum class Kind : uint8_t { Added, Modified, Removed };
    Kind kind = Kind::Added;
    Handle<T> handle;
};

template <typename T>
class Assets {
public:
    Handle<T> add(T value) {
        const Handle<T> h{++next_id_};
        values_.insert_or_assign(h.id, Slot{std::move(value), ++last_revision_});
        events_.push_back({AssetEvent<T>::Kind::Added, h});
        return h;
    }
    // Puts a value under a handle, replacing what was there (announced as modified).
    void insert(Handle<T> h, T value) {
        const bool existed = values_.contains(h.id);
        values_.insert_or_assign(h.id, Slot{std::move(value), ++last_revision_});
        events_.push_back(
            {existed ? AssetEvent<T>::Kind::Modified : AssetEvent<T>::Kind::Added, h});
    }
    [[nodiscard]] const T* get(Handle<T> h) const {
        auto it = values_.find(h.id);
        return it == values_.end() ? nullptr : &it->second.value;
    }
    // Write access; the asset is announced as modified and gets a new revision.
    [[nodiscard]] T* get_mut(Handle<T> h) {
        auto it = values_.find(h.id);
        if (it == values_.end()) return nullptr;
        events_.push_back({AssetEvent<T>::Kind::Modified, h});
        it->second.revision = ++last_revision_;
        return &it->second.value;
    }
    // Write access that announces nothing, for bookkeeping that is no change of the
    // asset (for example dropping an image's pixels once they are on the GPU).
    [[nodiscard]] T* get_mut_untracked(Handle<T> h) {
        auto it = values_.find(h.id);
        return it == values_.end() ? nullptr : &it->second.value;
    }
    // Changes with every add, insert and get_mut, unique within this store, so a cache
    // of something made from the asset (a texture) can tell it is stale; 0 when absent.
    [[nodiscard]] uint64_t revision(Handle<T> h) const {
        auto it = values_.find(h.id);
        return it == values_.end() ? 0 : it->second.revision;
    }
    [[nodiscard]] bool contains(Handle<T> h) const { return values_.contains(h.id); }
    bool remove(Handle<T> h) {
        if (values_.erase(h.id) == 0) return false;
        events_.push_back({AssetEvent<T>::Kind::Removed, h});
        return true;
    }
    [[nodiscard]] size_t size() const { return values_.size(); }
    // Hands the queued events over (the asset plugin writes them as messages).
    [[nodiscard]] std::vector<AssetEvent<T>> take_events() { return std::move(events_); }

private:
    struct Slot {
        T value;
        uint64_t revision = 0;
    };
    std::unordered_map<uint64_t, Slot> values_;
    std::vector<AssetEvent<T>> events_;
    uint64_t next_id_ = 0;
    uint64_t last_revision_ = 0;
};

// Every registered asset kind with the size of its store, so a test can check that
// nothing piles up in any store (the AssetStores resource).
struct AssetStores {
    struct Kind {
        std::string_view name;
        size_t (*size)(const World&);
    };
    std::vector<Kind> kinds;
};

// Registers an asset kind: Assets<T>, AssetEvent<T> messages, the system that writes
// them in First, and its entry in AssetStores. Registering twice is harmless.
template <typename T>
void register_asset(App& app) {
    if (app.world().contains_resource<Assets<T>>()) return;
    app.init_resource<Assets<T>>();
    app.init_resource<AssetStores>();
    app.world().resource_mut<AssetStores>().kinds.push_back(
        {type_name<T>(), [](const World& w) { return w.resource<Assets<T>>().size(); }});
    app.add_message<AssetEvent<T>>();
    app.add_systems(First, system("asset_events", [](ResMut<Assets<T>> assets,
                                                     MessageWriter<AssetEvent<T>> out) {
                               for (auto& ev : assets.bypass_change_detection().take_events())
                                   out.write(ev);
                           }).after("process_assets"));
}

}  // namespace engine
