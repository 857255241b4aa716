// Finished scores handed over against the family test server: where each goes, its
// time, the log line and the sentence.
#include <gtest/gtest.h>

#include "family_app.hpp"
#include "vg_family/queue/file.hpp"

using namespace family_test;
namespace queue = vg_family::queue;

namespace {

// Hands finished scores to a running family program and follows each one to where it ends up. Each
// case starts its own program in its own folders, signs a person in if it names one, and hands
// over one score. The returned status is checked first, then its sentence and log line. The
// status's id then finds the same score on the server for a signed-in person, or in the queue file
// for nobody. The last test passes no handle and expects the file on disk to stay as it was.
struct Person {
    std::string name;
    std::string pin;
    int64_t id = 0;
};

// Gives nothing while the score has not arrived, so a wait can call it again and again. Each call
// takes new stats, and the match is returned as a copy that outlives them.
std::optional<nlohmann::json> received(vg_family::testing::FamilyServer& server,
                                       const std::string& id) {
    const nlohmann::json stats = server.stats();
    for (const nlohmann::json& s : stats["scores"]) {
        if (s["clientId"] == id) return s;
    }
    return std::nullopt;
}

// Works for whichever outcome the status holds, because each alternative has an `id` member; one
// without it would not compile here.
std::string id_of(const ScoreSaveStatus& status) {
    return std::visit([](const auto& s) { return s.id; }, status);
}

}  // namespace

TEST(HandOverToServer, each_outcome_with_its_time_log_line_and_sentence) {
    std::vector<std::string> people = vg_family::testing::default_people();
    // The argument reads name:pin:id, so these parts must agree with `ann` below or the sign-in
    // fails.
    people.insert(people.end(), {"--person", "Ann \"Q\":1111:9"});
    vg_family::testing::FamilyServer server(people);
    const Person ada{"Ada", "1234", 7};
    const Person ann{"Ann \"Q\"", "1111", 9};
    // The order must follow the alternatives of ScoreSaveStatus, since the check below compares
    // this value with `status.index()`.
    enum class Kind { Queued, KeptOnDevice, NotSaved };
    struct Case {
        std::string name;
        int64_t now_ms;
        std::optional<Person> who;
        bool blocked_write;
        Kind kind;
        // Empty means the score must carry no time: 1'704'067'199'999 is dropped, while
        // 1'704'067'200'000, one millisecond later, is kept.
        std::optional<int64_t> played_at;
        std::string sentence;
        // Doubled braces come out single after formatting: `KeptOnDevice {{ id: "{0}" }}` with id
        // ab gives `KeptOnDevice { id: "ab" }`.
        std::string line;  // {0} the id, {1} why
    };
    const std::string kept =
        "Nobody's signed in, so this score is kept on this device. It goes to the family board "
        "once someone signs in and adds it.";
    const Case cases[] = {
        {"a millisecond before the earliest time, nobody", 1'704'067'199'999, std::nullopt, false,
         Kind::KeptOnDevice, std::nullopt, kept, R"(KeptOnDevice {{ id: "{0}" }})"},
        {"the earliest time, Ada", 1'704'067'200'000, ada, false, Kind::Queued, 1'704'067'200'000,
         "Your score goes to the family board as Ada.", R"(Queued {{ id: "{0}", name: "Ada" }})"},
        {"before 1970, nobody", -86'400'000, std::nullopt, false, Kind::KeptOnDevice, std::nullopt,
         kept, R"(KeptOnDevice {{ id: "{0}" }})"},
        {"a blocked write, Ada", 1'750'000'000'000, ada, true, Kind::NotSaved, 1'750'000'000'000,
         "This device couldn't save the score, but it still goes to the family board as Ada if "
         "the app stays open a moment.",
         R"(NotSaved {{ id: "{0}", name: Some("Ada"), why: "{1}" }})"},
        {"a blocked write, nobody", 1'750'000'000'000, std::nullopt, true, Kind::NotSaved,
         1'750'000'000'000,
         "This device couldn't save the score. It's kept only while the app stays open, for "
         "whoever signs in.",
         R"(NotSaved {{ id: "{0}", name: None, why: "{1}" }})"},
        {"a name with quotes", 1'750'000'000'000, ann, false, Kind::Queued, 1'750'000'000'000,
         "Your score goes to the family board as Ann \"Q\".",
         R"(Queued {{ id: "{0}", name: "Ann \"Q\"" }})"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before the run, which finds its folders through the environment variables set
        // here.
        const Folders folders(fmt::format("hand-over-{}", ++n));
        RunOptions options;
        options.server = server.base_address();
        options.now_ms = c.now_ms;
        FamilyRun run(options);
        if (c.who) {
            ASSERT_TRUE(run.sign_in(c.who->name, c.who->pin, c.who->id));
        }
        // A directory standing at the temporary file's path makes opening that file for writing
        // fail.
        if (c.blocked_write) fs::create_directories(folders.data / "scores.json.tmp");

        engine::LogCapture log;
        // Different in each case, 101 for the first and 106 for the sixth, so scores on the shared
        // server can be told apart.
        const uint32_t points = 100 + n;
        const ScoreSaveStatus status =
            run.hand_over("blockdrop", points, score_detail_map({{"lines", 3}, {"from", "app"}}));
        // Stops the test on a wrong outcome, because `std::get` below would throw on another
        // alternative.
        ASSERT_EQ(status.index(), static_cast<size_t>(c.kind)) << score_save_status_debug(status);
        EXPECT_EQ(score_notice_text(status), c.sentence);
        const std::string id = id_of(status);
        switch (c.kind) {
            case Kind::Queued:
                EXPECT_EQ(std::get<Queued>(status).name, c.who->name);
                break;
            case Kind::KeptOnDevice:
                break;
            case Kind::NotSaved:
                EXPECT_EQ(std::get<NotSaved>(status).name,
                          c.who ? std::optional(c.who->name) : std::nullopt);
                break;
        }
        // The id and why vary; the rest of the line is the system's own text.
        const std::string why =
            c.kind == Kind::NotSaved ? std::get<NotSaved>(status).why : std::string();
        const std::string expected_line = fmt::format(fmt::runtime(c.line), id, why);
        // Comparing the whole list also proves that the hand-over logged exactly one such line.
        EXPECT_EQ(lines_starting(log, "family: blockdrop score "),
                  std::vector<std::string>{
                      fmt::format("family: blockdrop score {}: {}", points, expected_line)});

        if (c.who) {
            // Sent at once, also when the file could not be written.
            std::optional<nlohmann::json> got;
            // The send happens on another thread, so the app is stepped until the server reports
            // this id; `got` keeps the entry found by the last call.
            ASSERT_TRUE(run.step_until([&] { return (got = received(server, id)).has_value(); }));
            EXPECT_EQ((*got)["personId"], c.who->id);
            EXPECT_EQ((*got)["score"], points);
            EXPECT_EQ((*got)["detail"], nlohmann::json::parse(R"({"from":"app","lines":3})"));
            if (c.played_at) {
                EXPECT_EQ((*got)["playedAt"], *c.played_at);
            } else {
                EXPECT_FALSE(got->contains("playedAt"));
            }
        } else if (!c.blocked_write) {
            // With nobody signed in, the score waits in the queue file.
            const std::string bytes = read_bytes(folders.data / "scores.json");
            const queue::ParsedQueueFile file = queue::parse_queue_file(bytes);
            ASSERT_EQ(file.scores.size(), 1u);
            EXPECT_EQ(file.scores[0].id, id);
            // Both cases that reach this lie before the earliest time, so the file must hold the
            // score without a time.
            EXPECT_EQ(file.scores[0].played_at, c.played_at);
            // The raw text is searched because key order matters here: `from` comes before `lines`
            // although they were passed the other way round.
            EXPECT_NE(bytes.find(R"("detail":{"from":"app","lines":3})"), std::string::npos)
                << bytes;
        }
    }
}

// No program is started; only the folders and a valid, empty queue file exist, and the bytes are
// compared before and after.
TEST(HandOverToServer, without_a_handle_the_queue_file_is_untouched) {
    const Folders folders("no-handle");
    const std::string bytes = R"({"version":1,"scores":[]})";
    write_bytes(folders.data / "scores.json", bytes);
    const ScoreSaveStatus status = record_finished_score(nullptr, "puzzlestack", 9, {});
    EXPECT_TRUE(std::holds_alternative<NotSaved>(status));
    EXPECT_EQ(read_bytes(folders.data / "scores.json"), bytes);
}
