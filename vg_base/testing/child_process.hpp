// Child processes for tests, the same way on every system: the test program is started
// again in a child role that runs one named routine instead of the tests. The child
// shares the parent's test folder and environment, sends bytes to the parent on a pipe
// (its standard output) and its routine's result is its exit code. There is no fork on
// Windows, so tests use this instead of fork everywhere.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vg::testing {

// A routine a child can run: it gets the words it was started with; what it returns is
// the child's exit code.
using ChildRoutine = int (*)(const std::vector<std::string>& words);

// Registers a routine under a name at start-up; use VG_CHILD_ROUTINE.
struct ChildRoutineEntry {
    ChildRoutineEntry(const char* name, ChildRoutine routine);
};

// VG_CHILD_ROUTINE(name) { ... return 0; } defines and registers a routine; its
// parameter is `words`.
#define VG_CHILD_ROUTINE(name)                                                     \
    static int name(const std::vector<std::string>& words);                        \
    static const ::vg::testing::ChildRoutineEntry name##_child_entry(#name, name); \
    static int name(const std::vector<std::string>& words)

// In a child: sends bytes to the parent; false when the parent's end is gone.
bool send_to_parent(const void* data, std::size_t size);

class Child {
public:
    // Starts the routine in a new copy of this test program; throws when it cannot.
    explicit Child(const std::string& routine, const std::vector<std::string>& words = {});
    // Kills a child still running and waits for it.
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Reads exactly `size` bytes the child sent; false when its output ended first.
    bool read(void* data, std::size_t size);
    // Ends the child at once, wherever it is (SIGKILL; TerminateProcess on Windows).
    void kill();

    struct Ended {
        bool killed = false;  // ended by kill(), not by itself
        int code = 0;         // the routine's result when it ended by itself
    };
    // Waits for the child to end.
    Ended wait();

private:
#if defined(_WIN32)
    void* process_ = nullptr;
    void* from_child_ = nullptr;
    bool terminated_ = false;
#else
    int pid_ = -1;
    int from_child_ = -1;
#endif
    bool ended_ = false;
    Ended end_;
};

// For the test entry point: whether the program was started as a child, and running
// the child's routine (its result is the exit code).
bool started_as_child(int argc, char** argv);
int run_child_role(int argc, char** argv);

}  // namespace vg::testing
