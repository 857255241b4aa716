// The real program, started as a process: it comes up into the picker and ends with
// exit status 0 when its window is closed (SIGTERM reaches SDL as a quit).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

extern char** environ;

TEST(Program, starts_into_the_picker_and_exits_with_status_zero_when_closed) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("VG_WINDOW", "1280x800", 1);
    setenv("ENGINE_ASSET_ROOT", VG_SOURCE_DIR, 1);
    const std::string program = std::string(VG_BINARY_DIR) + "/app/vorrel-games";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);

    // Reads the program's log until the picker has been entered (or the log ends).
    std::string log;
    char buffer[256];
    while (log.find("screen: None -> Some(Picker) (game Blockdrop)") == std::string::npos) {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        log.append(buffer, static_cast<size_t>(n));
    }
    EXPECT_NE(log.find("screen: None -> Some(Picker) (game Blockdrop)"), std::string::npos) << log;
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    close(fds[0]);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(log.find("error in "), std::string::npos) << log;
}
