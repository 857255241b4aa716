/*
 * Turns the text of one step into input, frames or a saved picture on the headless program. A step
 * is cut at its first colon, offered to the family steps, then matched by verb; the small parsers
 * at the top return nullopt for malformed arguments. Steps that name a node resolve it to a point
 * through the layout of the latest frame, so input is queued and frames are stepped in a fixed
 * order. Failures leave their message in error_ and return false.
 */
#include "player.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cstdlib>
#include <optional>

#include "engine/assets/asset_server.hpp"
#include "engine/platform/window.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/ui_plugin.hpp"
#include "vg_base/utf8.hpp"

namespace screenshots {
namespace {

using engine::KeyCode;

std::optional<KeyCode> key_named(std::string_view name) {
// Expands to one comparison per engine key code, so the accepted names are exactly the
// enumerators' spellings, case included.
#define SCREENSHOTS_KEY(k) \
    if (name == #k) return KeyCode::k;
    ENGINE_KEY_CODES(SCREENSHOTS_KEY)
#undef SCREENSHOTS_KEY
    return std::nullopt;
}

// The key a character is typed with on a US layout; Unidentified for the rest (the
// text still arrives with it).
KeyCode key_for(uint32_t c) {
    // Letters fold to upper case, then count from KeyA: 'c' becomes 'C', two past 'A', hence KeyA
    // + 2. This relies on the letter and digit codes being consecutive in the enum.
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
    if (c >= 'A' && c <= 'Z')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::KeyA) + static_cast<int>(c - 'A'));
    if (c >= '0' && c <= '9')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Digit0) + static_cast<int>(c - '0'));
    if (c == ' ') return KeyCode::Space;
    return KeyCode::Unidentified;
}

std::optional<int> whole(std::string_view text) {
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The entire text must be a non-negative int: "", "12x", "-3" and an overflowing number are
    // all refused.
    if (ec != std::errc() || end != text.data() + text.size() || v < 0) return std::nullopt;
    return v;
}

std::optional<double> number(std::string_view text) {
    // Without this check an empty text would pass as 0, because strtod stops at the end of it at
    // once.
    if (text.empty()) return std::nullopt;
    // strtod needs a terminating zero, which a view into the middle of a step doesn't have.
    const std::string s(text);
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size()) return std::nullopt;
    return v;
}

std::optional<engine::Vec2> point(std::string_view text) {
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const auto x = number(text.substr(0, comma));
    const auto y = number(text.substr(comma + 1));
    if (!x || !y) return std::nullopt;
    return engine::Vec2{static_cast<float>(*x), static_cast<float>(*y)};
}

// Splits "a:b" at its last colon.
std::pair<std::string_view, std::string_view> split_last(std::string_view text, char sep) {
    // Cutting at the last separator lets the text hold colons itself: "Time: 5:60" gives "Time: 5"
    // and "60". With no separator the second part is empty, which whole() refuses.
    const size_t at = text.rfind(sep);
    if (at == std::string_view::npos) return {text, {}};
    return {text.substr(0, at), text.substr(at + 1)};
}

}  // namespace

bool Player::fail(std::string text) {
    error_ = std::move(text);
    return false;
}

void Player::settle() {
    const auto* server = h_.world().get_resource<engine::AssetServer>();
    // A frame can start further loads, so loading is checked again after each one. Five rounds is
    // the limit; reaching it is not reported as a failure.
    for (int i = 0; i < 5 && server && server->any_loading(); ++i) {
        server->wait_idle();
        h_.step();
    }
}

bool Player::text_target(std::string_view arg, engine::Vec2& at) {
    // "TEXT#n": the n-th node (from 1, in spawn order) that shows TEXT.
    std::string_view text = arg;
    int nth = 1;
    // Only a whole number from 1 after the last '#' is an index; otherwise the '#' belongs to the
    // text. A node that really shows "Level #3" is therefore written "Level #3#1".
    if (const size_t hash = arg.rfind('#'); hash != std::string_view::npos) {
        if (const auto n = whole(arg.substr(hash + 1)); n && *n >= 1) {
            text = arg.substr(0, hash);
            nth = *n;
        }
    }
    auto& w = h_.world();
    std::optional<engine::Entity> found;
    int seen = 0;
    for (auto [e, t, computed, visible] :
         w.query<engine::Entity, const engine::Text, const engine::ComputedNode,
                 engine::Maybe<const engine::InheritedVisibility>>()) {
        // The match is exact, and hidden or zero-width nodes are not counted towards n. A node
        // without the visibility component counts as visible.
        if (t->text != text || (visible && !visible->visible) || !(computed->size.x > 0)) continue;
        if (++seen == nth) {
            found = e;
            break;
        }
    }
    if (!found) return fail(fmt::format("no node shows \"{}\" (#{})", text, nth));
    // A node outside the window is scrolled into view first.
    auto centre = h_.centre_of(*found);
    const auto* window = w.get<engine::Window>(h_.window());
    const auto inside = [&](engine::Vec2 p) {
        return window && p.x >= 0 && p.y >= 0 && p.x < window->width() && p.y < window->height();
    };
    // The frame after scrolling updates the layout, so the centre has to be read again; the old
    // one would miss the node.
    if (centre && !inside(*centre)) {
        engine::scroll_into_view_now(w, *found);
        h_.step();
        centre = h_.centre_of(*found);
    }
    if (!centre) return fail(fmt::format("\"{}\" has no layout", text));
    at = *centre;
    return true;
}

bool Player::point_or_text(std::string_view arg, engine::Vec2& at) {
    // Coordinates win: a node whose text reads like "3,4" is taken as a point.
    if (const auto p = point(arg)) {
        at = *p;
        return true;
    }
    return text_target(arg, at);
}

bool Player::run(std::string_view step) {
    const size_t colon = step.find(':');
    const std::string_view verb = step.substr(0, colon);
    const std::string_view arg = colon == std::string_view::npos ? "" : step.substr(colon + 1);
    engine::Vec2 at;
    // Must come before the other verbs, since "wait:family" shares its verb with wait:SECS, which
    // would reject it as a number.
    if (const auto family = run_family_step(h_, family_, verb, arg, error_)) return *family;
    if (verb == "key") {
        const auto key = key_named(arg);
        if (!key) return fail(fmt::format("no key named \"{}\"", arg));
        h_.press(*key);
    } else if (verb == "hold") {
        const auto [name, count] = split_last(arg, ':');
        const auto key = key_named(name);
        const auto frames = whole(count);
        if (!key || !frames) return fail("hold:KEY:FRAMES");
        h_.key_down(*key);
        h_.steps(*frames);
        h_.key_up(*key);
        h_.step();
    } else if (verb == "type") {
        // Decoded as a whole first, so malformed text fails before any key is pressed.
        const auto chars = vg::decode_utf8(arg);
        if (!chars) return fail("type: the text is not UTF-8");
        for (char32_t c : *chars) {
            const KeyCode key = key_for(c);
            h_.key_with_text(key, vg::encode_utf8(c));
            h_.step();
            // Releasing between characters makes the second 0 of "00" a fresh press.
            h_.key_up(key);
            h_.step();
        }
    } else if (verb == "click" || verb == "tap") {
        if (!text_target(arg, at)) return false;
        if (verb == "click")
            h_.click_at(at);
        else
            h_.tap_at(at);
    } else if (verb == "down" || verb == "move") {
        if (!point_or_text(arg, at)) return false;
        // The pointer moves first so that the press lands on the target. The button stays down
        // until an "up" step, which makes the moves between them a drag.
        h_.mouse_move(at);
        if (verb == "down") h_.mouse_down(engine::MouseButton::Left);
        h_.step();
    } else if (verb == "up" && arg.empty()) {
        h_.mouse_up(engine::MouseButton::Left);
        h_.step();
    } else if (verb == "touch-hold") {
        const auto [where, count] = split_last(arg, ':');
        const auto p = point(where);
        const auto frames = whole(count);
        if (!p || !frames) return fail("touch-hold:X,Y:FRAMES");
        // A fresh id for each touch keeps successive touches distinct.
        const uint64_t id = next_touch_++;
        h_.touch_down(id, *p);
        h_.steps(*frames);
        h_.touch_up(id, *p);
        h_.step();
    } else if (verb == "frames") {
        const auto [count, length] = [&] {
            const size_t at_sign = arg.find('@');
            if (at_sign == std::string_view::npos)
                return std::pair{whole(arg), std::optional<double>(1.0 / 60.0)};
            return std::pair{whole(arg.substr(0, at_sign)), number(arg.substr(at_sign + 1))};
        }();
        // Written as a negated comparison so that "nan", which strtod accepts, is refused too.
        if (!count || !length || !(*length > 0)) return fail("frames:N or frames:N@SECS");
        h_.steps(*count, *length);
    } else if (verb == "wait") {
        const auto secs = number(arg);
        if (!secs || !(*secs >= 0)) return fail("wait:SECS");
        (void)h_.run_for(*secs);
    } else if (verb == "until") {
        const auto [text, count] = split_last(arg, ':');
        const auto frames = whole(count);
        if (!frames) return fail("until:TEXT:MAX");
        // The text is looked for before each frame, so MAX 0 tests only the current screen.
        for (int i = 0;; ++i) {
            if (text_target(text, at)) break;
            if (i == *frames)
                return fail(fmt::format("\"{}\" did not show within {} frames", text, *frames));
            h_.step();
        }
        // Each miss left a message in error_, which would outlive the success.
        error_.clear();
    } else if (verb == "resize") {
        const auto [w, h] = split_last(arg, 'x');
        // Malformed parts become 0 and are refused together with a real zero.
        const int width = whole(w).value_or(0), height = whole(h).value_or(0);
        if (width == 0 || height == 0) return fail("resize:WxH");
        h_.resize(static_cast<float>(width), static_cast<float>(height));
        h_.step();
    } else if (verb == "shot" && !arg.empty()) {
        settle();
        const std::filesystem::path file = out_ / (std::string(arg) + ".png");
        const auto saved = h_.save_png(file);
        if (!saved.ok()) return fail(fmt::format("{}: {}", file.string(), saved.error()));
        // Recorded only after a successful save; the caller checks these files on disk at the end.
        shots_.push_back(file);
    } else {
        return fail("unknown step");
    }
    return true;
}

}  // namespace screenshots
