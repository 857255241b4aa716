// The real program, started as a process: its first family line names the default
// server and the data folder, and it still ends with status 0.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "test_env.hpp"

// Starts the built program as a child process, collects its stderr through a pipe until the picker
// is up, then sends SIGTERM and checks the exit status. The child gets this process's environment,
// so the variables have to be set or removed before the spawn.
extern char** environ;

TEST(ProgramFamily, logs_the_default_server_and_the_data_folder_and_exits_with_zero) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("ENGINE_ASSET_ROOT", VG_SOURCE_DIR, 1);
    unsetenv("VG_FAMILY_SERVER");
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
    // The parent has to give up its copy of the write end; otherwise read would block forever, not
    // return 0, if the child ended early.
    close(fds[1]);

    const std::string data = (vg::testing::test_root() / "appdata" / "Vorrel Games").string();
    const std::string line =
        "family: hub https://vorrel-family.local, data " + data + ", 0 scores waiting\n";
    std::string log;
    char buffer[256];
    // The search covers the whole collected log, since a read can stop in the middle of the
    // marker.
    while (log.find("screen: None -> Some(Picker)") == std::string::npos) {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        log.append(buffer, static_cast<size_t>(n));
    }
    EXPECT_NE(log.find(line), std::string::npos) << log;
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    close(fds[0]);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
