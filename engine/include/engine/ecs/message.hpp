// Messages: buffered events kept for two frames, read through per-reader cursors.
//
// Each message type is registered once (World::add_message / App::add_message). The
// buffers turn over at the start of every frame, so a message can be read during the
// frame it was written in and the next one. Every reader keeps its own cursor and can
// read everything unread or stop part-way and go on next time.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/ecs/world.hpp"

namespace engine {

template <typename T>
class Messages {
public:
    void write(T message) { current_.push_back(std::move(message)); }
    // Drops the older buffer; the current one becomes the older.
    void update() {
        older_start_ = current_start();
        older_ = std::move(current_);
        current_.clear();
    }
    // Id of the oldest message still held, and one past the newest.
    [[nodiscard]] uint64_t oldest_id() const { return older_start_; }
    [[nodiscard]] uint64_t end_id() const { return current_start() + current_.size(); }
    [[nodiscard]] const T* get(uint64_t id) const {
        if (id < older_start_ || id >= end_id()) return nullptr;
        if (id < current_start()) return &older_[id - older_start_];
        return &current_[id - current_start()];
    }
    [[nodiscard]] size_t size() const { return older_.size() + current_.size(); }
    [[nodiscard]] bool empty() const { return size() == 0; }
    // Messages written since the last turn-over.
    [[nodiscard]] const std::vector<T>& current() const { return current_; }

private:
    [[nodiscard]] uint64_t current_start() const { return older_start_ + older_.size(); }

    std::vector<T> older_;
    std::vector<T> current_;
    uint64_t older_start_ = 0;
};

// A reader's position in a message stream.
template <typename T>
class MessageCursor {
public:
    // The next unread message, or null; advances past it.
    const T* next(const Messages<T>& messages) {
        if (next_id_ < messages.oldest_id()) next_id_ = messages.oldest_id();
        const T* m = messages.get(next_id_);
        if (m) ++next_id_;
        return m;
    }
    // Every unread message, oldest first; marks them read.
    std::vector<const T*> read(const Messages<T>& messages) {
        std::vector<const T*> out;
        while (const T* m = next(messages)) out.push_back(m);
        return out;
    }
    [[nodiscard]] size_t unread(const Messages<T>& messages) const {
        const uint64_t from = next_id_ < messages.oldest_id() ? messages.oldest_id() : next_id_;
        return static_cast<size_t>(messages.end_id() - from);
    }
    void clear(const Messages<T>& messages) { next_id_ = messages.end_id(); }

private:
    uint64_t next_id_ = 0;
};

template <typename T>
void World::add_message() {
    const TypeId id = type_id<T>();
    for (const auto& m : messages_)
        if (m.id == id) return;
    init_resource<Messages<T>>();
    messages_.push_back(MessageRegistration{id, [](World& w) {
                                                if (auto* m = w.get_resource_ptr<Messages<T>>())
                                                    m->update();
                                            }});
}

template <typename T>
void World::write_message(T message) {
    auto* m = get_resource_ptr<Messages<T>>();
    VG_ASSERT(m, "message type {} is not registered (add_message)", type_name<T>());
    m->write(std::move(message));
}

}  // namespace engine
