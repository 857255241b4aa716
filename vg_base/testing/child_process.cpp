/*
 * Runs a named routine in a second copy of the test program and connects its standard output to
 * the parent by a pipe. Routines register themselves in a shared map during start-up; the Child
 * constructor passes the name behind CHILD_FLAG as the first argument, and run_child_role() in the
 * new process looks it up and calls it. The parent takes bytes with read() and the outcome with
 * wait(), which remembers it. The Windows and POSIX halves implement the same interface.
 */
#include "child_process.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string_view>

#if defined(_WIN32)
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace vg::testing {
namespace {

constexpr std::string_view CHILD_FLAG = "--vg-child=";

// A local static is built on first use, so entries in other source files can register during
// static initialisation whatever order those files are initialised in.
std::map<std::string, ChildRoutine>& routines() {
    static std::map<std::string, ChildRoutine> all;
    return all;
}

#if defined(_WIN32)
// The exit code TerminateProcess gives a killed child.
constexpr UINT KILLED_CODE = 0x6b11;

std::wstring wide(const std::string& utf8) {
    // The first call only measures. With an explicit length the count has no terminator in it, and
    // 0 covers both empty input and failure.
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) {
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    }
    return out;
}

std::string narrow(const wchar_t* text) {
    // A length of -1 makes the count include the terminator, hence the n - 1 below.
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 1 ? n - 1 : 0), '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    return out;
}

// One argument quoted the way the C runtime splits a command line back into words.
std::wstring quoted(const std::wstring& arg) {
    // An empty argument must be quoted too, or it would vanish from the command line.
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    std::size_t slashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++slashes;
        } else if (c == L'"') {
            // Backslashes are special only in front of a quote: each one is doubled and one more
            // escapes the quote. One backslash and a quote thus become three backslashes and a
            // quote.
            out.append(slashes * 2 + 1, L'\\');
            slashes = 0;
        } else {
            out.append(slashes, L'\\');
            slashes = 0;
        }
        if (c != L'\\') out += c;
    }
    // Trailing backslashes end up before the closing quote, so they are doubled to keep them from
    // escaping it.
    out.append(slashes * 2, L'\\');
    return out + L"\"";
}
#endif

}  // namespace

ChildRoutineEntry::ChildRoutineEntry(const char* name, ChildRoutine routine) {
    // Registering a name a second time replaces the earlier routine.
    routines()[name] = routine;
}

#if defined(_WIN32)

bool send_to_parent(const void* data, std::size_t size) {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    const char* at = static_cast<const char*>(data);
    // One write may take only part of the data, so the loop goes on with the rest.
    while (size > 0) {
        DWORD wrote = 0;
        if (!WriteFile(out, at, static_cast<DWORD>(size), &wrote, nullptr) || wrote == 0) {
            return false;
        }
        at += wrote;
        size -= wrote;
    }
    return true;
}

Child::Child(const std::string& routine, const std::vector<std::string>& words) {
    wchar_t self[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
    if (length == 0 || length >= MAX_PATH * 4) throw std::runtime_error("no program path");
    std::wstring command = quoted(self) + L" " + quoted(wide(std::string(CHILD_FLAG) + routine));
    for (const std::string& word : words) command += L" " + quoted(wide(word));

    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read_end = nullptr, write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inherit, 0)) throw std::runtime_error("no pipe");
    // Both ends were created inheritable. The child must not get the read end, since holding it
    // would keep the pipe open after the parent is gone.
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    // The child writes its own diagnostics where the parent's go.
    HANDLE error_out = nullptr;
    DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_ERROR_HANDLE), GetCurrentProcess(),
                    &error_out, 0, TRUE, DUPLICATE_SAME_ACCESS);

    STARTUPINFOW start{};
    start.cb = sizeof(start);
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = nullptr;
    start.hStdOutput = write_end;
    start.hStdError = error_out;
    PROCESS_INFORMATION info{};
    BOOL started = FALSE;
    // Wine now and then fails a start with ERROR_INTERNAL_ERROR; a second try works.
    for (int attempt = 0; attempt < 2 && !started; ++attempt) {
        started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                 nullptr, &start, &info);
        if (!started && GetLastError() != ERROR_INTERNAL_ERROR) break;
    }
    // Saved before the CloseHandle calls, which may change the last error.
    const DWORD error = started ? 0 : GetLastError();
    // While the parent held a write end of its own, read() would never see the end of the child's
    // output.
    CloseHandle(write_end);
    if (error_out) CloseHandle(error_out);
    if (!started) {
        CloseHandle(read_end);
        throw std::runtime_error("the child did not start: error " + std::to_string(error));
    }
    CloseHandle(info.hThread);
    process_ = info.hProcess;
    from_child_ = read_end;
}

Child::~Child() {
    // After a wait() the child is already gone and only the handles are left to release.
    if (!ended_) {
        kill();
        wait();
    }
    if (from_child_) CloseHandle(static_cast<HANDLE>(from_child_));
    if (process_) CloseHandle(static_cast<HANDLE>(process_));
}

bool Child::read(void* data, std::size_t size) {
    char* at = static_cast<char*>(data);
    while (size > 0) {
        DWORD got = 0;
        if (!ReadFile(static_cast<HANDLE>(from_child_), at, static_cast<DWORD>(size), &got,
                      nullptr) ||
            got == 0) {
            return false;
        }
        at += got;
        size -= got;
    }
    return true;
}

void Child::kill() {
    // Fails when the child has already ended by itself.
    if (TerminateProcess(static_cast<HANDLE>(process_), KILLED_CODE)) terminated_ = true;
}

Child::Ended Child::wait() {
    if (!ended_) {
        WaitForSingleObject(static_cast<HANDLE>(process_), INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(static_cast<HANDLE>(process_), &code);
        // Both tests are needed: a routine may return this number by itself, and kill() may have
        // been called without being what ended the child.
        end_.killed = terminated_ && code == KILLED_CODE;
        end_.code = static_cast<int>(code);
        ended_ = true;
    }
    return end_;
}

int run_child_role(int, char**) {
    // The words as the parent gave them, in UTF-8 (the narrow argv is in the ANSI
    // code page).
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> words;
    for (int i = 0; i < count; ++i) words.push_back(narrow(args[i]));
    LocalFree(args);
    // -1 tells the caller that this is no child start; words[0] is the program itself.
    if (words.size() < 2 || words[1].rfind(CHILD_FLAG, 0) != 0) return -1;
    const auto found = routines().find(words[1].substr(CHILD_FLAG.size()));
    if (found == routines().end()) {
        std::fprintf(stderr, "no child routine %s\n", words[1].c_str());
        return 127;
    }
    return found->second(std::vector<std::string>(words.begin() + 2, words.end()));
}

#else

bool send_to_parent(const void* data, std::size_t size) {
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t wrote = ::write(STDOUT_FILENO, at, size);
        // A signal interrupted the call before it wrote anything, so it is simply repeated.
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        at += wrote;
        size -= static_cast<std::size_t>(wrote);
    }
    return true;
}

Child::Child(const std::string& routine, const std::vector<std::string>& words) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    std::vector<std::string> text = {"/proc/self/exe", std::string(CHILD_FLAG) + routine};
    text.insert(text.end(), words.begin(), words.end());
    std::vector<char*> argv;
    // argv points into the strings of text, so text must be complete before this loop and stay
    // unchanged until the spawn.
    for (std::string& word : text) argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy on standard output does not inherit O_CLOEXEC and survives the exec, while both
    // original descriptors close there.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    pid_t pid = -1;
    // posix_spawn returns its error number, so the message below uses that and not errno.
    const int failed = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The child has its own copy; keeping this one open would stop read() from ever seeing the end
    // of output.
    close(fds[1]);
    if (failed != 0) {
        close(fds[0]);
        throw std::runtime_error(std::string("the child did not start: ") + std::strerror(failed));
    }
    pid_ = pid;
    from_child_ = fds[0];
}

Child::~Child() {
    if (!ended_) {
        kill();
        wait();
    }
    close(from_child_);
}

bool Child::read(void* data, std::size_t size) {
    char* at = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = ::read(from_child_, at, size);
        if (got < 0 && errno == EINTR) continue;
        // Zero means the output ended. Bytes that arrived before that are already in data,
        // although the result is false.
        if (got <= 0) return false;
        at += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

void Child::kill() {
    ::kill(pid_, SIGKILL);
}

Child::Ended Child::wait() {
    // A child can be reaped only once, so later calls return the stored result.
    if (!ended_) {
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        end_.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        // A routine returning 3 gives code 3. Death by a signal gives -1, and killed is set only
        // if that signal was SIGKILL.
        end_.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        ended_ = true;
    }
    return end_;
}

int run_child_role(int argc, char** argv) {
    if (argc < 2 || std::string_view(argv[1]).rfind(CHILD_FLAG, 0) != 0) return -1;
    const std::string name(std::string_view(argv[1]).substr(CHILD_FLAG.size()));
    const auto found = routines().find(name);
    if (found == routines().end()) {
        std::fprintf(stderr, "no child routine %s\n", name.c_str());
        return 127;
    }
    // The routine gets only the words after the program name and the flag.
    return found->second(std::vector<std::string>(argv + 2, argv + argc));
}

#endif

bool started_as_child(int argc, char** argv) {
    return argc >= 2 && std::string_view(argv[1]).rfind(CHILD_FLAG, 0) == 0;
}

}  // namespace vg::testing
