// The wheel's input steps: pointer events by pointer, and the keys.
#include "vorrel_games/games/wordwheel/input.hpp"

#include <gtest/gtest.h>

#include "vorrel_games/games/wordwheel/view_rules.hpp"

namespace ww = vorrel_games::games::wordwheel;
using engine::Vec2;
using Kind = ww::WheelPointerEvent::Kind;

namespace {

// Top left corner of the wheel in window coordinates. The collector gets it together with the
// pointer positions, which are in window coordinates too.
const Vec2 CORNER{75.0f, 540.0f};
constexpr float WHEEL = 280.0f;

// Window position of wheel slot `slot` of level 1's five letters ("hurlc").
Vec2 slot_at(size_t slot) {
    // The slot centre is measured from the wheel's own corner, so CORNER is added. The fixed 5 is
    // the letter count, which makes this right for a five-letter wheel only.
    return ww::wheel_slot_centre(slot, 5, WHEEL) + CORNER;
}

// Drops pointer and position, so a test can compare just the order of the events.
std::vector<Kind> kinds(const std::vector<ww::WheelPointerEvent>& events) {
    std::vector<Kind> out;
    for (const auto& e : events) out.push_back(e.kind);
    return out;
}

}  // namespace

TEST(WordwheelPointer, a_touch_within_one_frame_ends_right_after_its_press) {
    ww::PointerFrame tap;
    tap.began = {{5, slot_at(0)}};
    // The same touch id is in both lists of one frame. If the release came out before the press,
    // the drag would start after its own end and stay open.
    tap.ended = {{5, slot_at(0)}};
    // No drag is passed in, so the release has to be matched to the press collected from this same
    // frame.
    EXPECT_EQ(kinds(ww::collect_wheel_events(tap, std::nullopt, CORNER)),
              (std::vector<Kind>{Kind::Press, Kind::Release}));
    ww::PointerFrame cancelled;
    cancelled.began = {{5, slot_at(0)}};
    // A cancelled touch is listed by id alone; it has no position.
    cancelled.cancelled = {5};
    EXPECT_EQ(kinds(ww::collect_wheel_events(cancelled, std::nullopt, CORNER)),
              (std::vector<Kind>{Kind::Press, Kind::Cancel}));

    // Applied: the drag starts and ends in the frame, without feedback for one letter.
    ww::Play p = ww::wordwheel_level_at(0);
    ww::apply_wheel_events(p, ww::collect_wheel_events(tap, std::nullopt, CORNER), CORNER, WHEEL,
                           1.0f);
    EXPECT_FALSE(p.drag);
    EXPECT_TRUE(p.path.empty());
    EXPECT_FALSE(p.feedback);
}

TEST(WordwheelPointer, a_second_fingers_tap_leaves_the_first_fingers_drag) {
    ww::Play p = ww::wordwheel_level_at(0);
    ww::PointerFrame press;
    press.began = {{1, slot_at(4)}};  // c
    ww::apply_wheel_events(p, ww::collect_wheel_events(press, p.drag, CORNER), CORNER, WHEEL, 1.0f);
    ASSERT_TRUE(p.drag);

    // Both fingers are in one frame, and the drag passed in belongs to touch 1. Its move from c to
    // u must count, while the press and release of touch 2 on r must neither extend the path nor
    // end the drag.
    ww::PointerFrame second;
    second.held = {{1, slot_at(1)}};  // u
    second.began = {{2, slot_at(2)}};
    second.ended = {{2, slot_at(2)}};
    ww::apply_wheel_events(p, ww::collect_wheel_events(second, p.drag, CORNER), CORNER, WHEEL,
                           1.1f);
    ASSERT_TRUE(p.drag);
    EXPECT_EQ(p.drag->pointer, ww::DragPointer::touch(1));
    EXPECT_EQ(p.path, (vg_core::wordwheel::WheelPath{4, 1}));
    // Had the second finger's release ended the drag, CU would have been tried and "Words need 3
    // letters" shown.
    EXPECT_FALSE(p.feedback);

    // Moving on extends the path; back onto the letter before the last steps back.
    ww::PointerFrame back;
    // Slot 2 makes the path {4, 1, 2}. The next frame is on slot 1, the letter before the last, so
    // slot 2 is taken off and {4, 1} remains.
    back.held = {{1, slot_at(2)}};
    ww::apply_wheel_events(p, ww::collect_wheel_events(back, p.drag, CORNER), CORNER, WHEEL, 1.2f);
    back.held = {{1, slot_at(1)}};
    ww::apply_wheel_events(p, ww::collect_wheel_events(back, p.drag, CORNER), CORNER, WHEEL, 1.2f);
    EXPECT_EQ(p.path, (vg_core::wordwheel::WheelPath{4, 1}));

    // The first finger lets go on a letter it had not reached: added, then tried.
    ww::PointerFrame lift;
    // Touch 1 is in no held list here, so l comes from the release position alone. It has to be
    // added before the guess is tried: {4, 1, 3} spells CUL, whereas trying first would give CU.
    lift.ended = {{1, slot_at(3)}};
    ww::apply_wheel_events(p, ww::collect_wheel_events(lift, p.drag, CORNER), CORNER, WHEEL, 1.3f);
    EXPECT_FALSE(p.drag);
    ASSERT_TRUE(p.feedback);
    EXPECT_EQ(p.feedback->text, "CUL isn't one of ours");
}

TEST(WordwheelPointer, a_touch_that_is_gone_ends_its_drag_as_a_cancel) {
    ww::Play p = ww::wordwheel_level_at(0);
    // The drag is set by hand for a touch that no list of the empty frame names, neither held nor
    // ended nor cancelled.
    p.drag = ww::Drag{ww::DragPointer::touch(9), {10, 10}};
    p.path = {0, 1};
    const ww::PointerFrame nothing;
    const auto events = ww::collect_wheel_events(nothing, p.drag, CORNER);
    EXPECT_EQ(kinds(events), (std::vector<Kind>{Kind::Cancel}));
    ww::apply_wheel_events(p, events, CORNER, WHEEL, 1.0f);
    EXPECT_FALSE(p.drag);
    EXPECT_TRUE(p.path.empty());
    // A cancel drops the path untried; a release would have tried HU and left a sentence about its
    // length.
    EXPECT_FALSE(p.feedback);
}

TEST(WordwheelPointer, a_mouse_drag_outside_the_window_goes_on_from_where_it_was_last_seen) {
    ww::Play p = ww::wordwheel_level_at(0);
    ww::PointerFrame frame;
    frame.mouse_pressed = true;
    frame.mouse_held = true;
    frame.cursor = slot_at(4);
    ww::apply_wheel_events(p, ww::collect_wheel_events(frame, p.drag, CORNER), CORNER, WHEEL, 1.0f);
    // The press flag belongs to the first frame alone. The same frame object is used again, so it
    // is cleared here while mouse_held stays set.
    frame.mouse_pressed = false;
    // The cursor passes u and then r, so the path grows from {4} to {4, 1, 2}, which spells CUR.
    for (size_t slot : {1, 2}) {
        frame.cursor = slot_at(slot);
        ww::apply_wheel_events(p, ww::collect_wheel_events(frame, p.drag, CORNER), CORNER, WHEEL,
                               1.0f);
    }
    frame.cursor.reset();  // left the window
    ww::apply_wheel_events(p, ww::collect_wheel_events(frame, p.drag, CORNER), CORNER, WHEEL, 1.0f);
    frame.mouse_held = false;
    // The button is up and there is no cursor, so the release takes its position from the drag,
    // where the mouse was last seen: slot 2.
    const auto release = ww::collect_wheel_events(frame, p.drag, CORNER);
    ASSERT_EQ(release.size(), 1u);
    EXPECT_EQ(release[0].position, slot_at(2));
    ww::apply_wheel_events(p, release, CORNER, WHEEL, 1.0f);
    ASSERT_TRUE(p.feedback);
    EXPECT_EQ(p.feedback->text, "CUR: bonus word!");
    // A press outside the window, or off the letters, starts nothing.
    ww::PointerFrame outside;
    outside.mouse_pressed = true;
    outside.mouse_held = true;
    EXPECT_TRUE(ww::collect_wheel_events(outside, std::nullopt, CORNER).empty());
    // Half of the 280 wheel size is 140, so this is the wheel's middle, away from the letters
    // around it.
    outside.cursor = CORNER + Vec2{140, 140};
    ww::apply_wheel_events(p, ww::collect_wheel_events(outside, std::nullopt, CORNER), CORNER,
                           WHEEL, 2.0f);
    EXPECT_FALSE(p.drag);
}

TEST(WordwheelKeys, keys_spell_try_erase_and_ask) {
    ww::Play p = ww::wordwheel_level_at(1);  // "meptt": t twice
    ww::Intents intents;
    auto typed = [](std::string_view letters) {
        ww::KeyFrame k;
        for (char c : letters) k.typed.push_back({c, false});
        return k;
    };
    // The slots are m 0, e 1, p 2, t 3 and t 4. The first two t's take slots 3 and 4; the third
    // finds no free t and is dropped. The false result means the game is not left.
    EXPECT_FALSE(ww::apply_wordwheel_keys(p, intents, typed("ttt"), 1.0f));
    EXPECT_EQ(p.path, (vg_core::wordwheel::WheelPath{3, 4}));
    ww::KeyFrame erase;
    erase.erase = true;
    (void)ww::apply_wordwheel_keys(p, intents, erase, 1.0f);
    EXPECT_EQ(p.path, (vg_core::wordwheel::WheelPath{3}));

    // With the focus outline shown, Enter and Space are the shell's.
    ww::KeyFrame shown = typed("emp");
    shown.focus_shown = true;
    shown.enter = true;
    shown.space = true;
    (void)ww::apply_wordwheel_keys(p, intents, shown, 1.0f);
    EXPECT_EQ(p.path.size(), 4u);
    EXPECT_TRUE(intents.queue.empty());

    // The path holds t, e, m, p. The last t and Enter come in one frame, so letters must be taken
    // before the guess is tried, or TEMP would be tried. Space queues its shuffle as an intent and
    // does not turn the wheel here.
    ww::KeyFrame go = typed("t");
    go.enter = true;
    go.space = true;
    (void)ww::apply_wordwheel_keys(p, intents, go, 1.0f);
    ASSERT_TRUE(p.feedback);
    EXPECT_EQ(p.feedback->text, "TEMPT");
    EXPECT_EQ(intents.queue, (std::vector<ww::WordwheelIntent>{{ww::IntentKind::Shuffle}}));

    // A hint by "?" or by an h that the wheel does not hold; a Super key stops all.
    intents.queue.clear();
    ww::KeyFrame ask = typed("h");
    ask.typed.push_back({0, true});
    (void)ww::apply_wordwheel_keys(p, intents, ask, 1.0f);
    EXPECT_EQ(intents.queue.size(), 2u);
    // The path is empty since TEMPT was tried, and m, e and t are all on the wheel, so an empty
    // path afterwards shows that the letters were ignored.
    ww::KeyFrame super = typed("met");
    super.super_held = true;
    (void)ww::apply_wordwheel_keys(p, intents, super, 1.0f);
    EXPECT_TRUE(p.path.empty());
}

TEST(WordwheelKeys, escape_clears_then_leaves_and_the_map_has_its_own_keys) {
    ww::Play p = ww::wordwheel_level_at(0);
    ww::Intents intents;
    ww::KeyFrame esc;
    esc.escape = true;
    p.path = {0};
    // The same key frame is applied twice. With a path, Escape clears it and returns false; with
    // none left, it returns true to leave.
    EXPECT_FALSE(ww::apply_wordwheel_keys(p, intents, esc, 1.0f));
    EXPECT_TRUE(p.path.empty());
    EXPECT_TRUE(ww::apply_wordwheel_keys(p, intents, esc, 1.0f));
    // On a finished level Escape leaves at once, and Enter waits 0.9 s.
    p.path = {0};
    // With the level finished at 5.0, Enter at 5.5 is 0.5 s in and does nothing, while 5.9 just
    // reaches the 0.9 s wait. The path set above shows that Escape no longer stops to clear it
    // first.
    p.done_at = 5.0f;
    EXPECT_TRUE(ww::apply_wordwheel_keys(p, intents, esc, 5.0f));
    ww::KeyFrame enter;
    enter.enter = true;
    (void)ww::apply_wordwheel_keys(p, intents, enter, 5.5f);
    EXPECT_TRUE(intents.queue.empty());
    (void)ww::apply_wordwheel_keys(p, intents, enter, 5.9f);
    EXPECT_EQ(intents.queue, (std::vector<ww::WordwheelIntent>{{ww::IntentKind::NextLevel}}));

    intents.queue.clear();
    p.on_map = true;
    // On the map Enter opens the current level, here index 6, and Escape asks for the level view
    // and returns false instead of leaving. Both requests stay in the queue in the order pressed.
    p.progress.current = 6;
    (void)ww::apply_wordwheel_keys(p, intents, enter, 6.0f);
    EXPECT_FALSE(ww::apply_wordwheel_keys(p, intents, esc, 6.0f));
    EXPECT_EQ(intents.queue, (std::vector<ww::WordwheelIntent>{ww::WordwheelIntent::open_level(6),
                                                               {ww::IntentKind::BackToLevel}}));
}
