/*
 * Gets a set of test certificates, starts the family server as a child process with one of them
 * and talks to it over HTTPS. Constructing a FamilyServer runs test_pki, picks a pair with
 * cert_and_key, launches the program and blocks until its first output gives the port; the
 * requests and the base address then use that port, and the destructor ends the process by its id.
 * On Unix the certificates are made with openssl and the port comes through a pipe. On Windows the
 * certificates and the server are found through environment variables and the port is read from a
 * file.
 */
#include "vg_family/testing/family_server.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>

#if defined(_WIN32)
// clang-format off
#include <windows.h>
#include <winhttp.h>
// clang-format on

#include <atomic>
#include <chrono>
#include <iterator>
#include <string_view>
#include <thread>

#include "test_env.hpp"
#else
#include <httplib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

namespace fs = std::filesystem;

namespace vg_family::testing {

namespace {

// Only joins names and neither makes nor checks a file. The order must follow the fields of
// TestPki, and the names must match those that test_pki gives to make_root and make_leaf.
TestPki pki_in(const fs::path& dir) {
    return TestPki{dir / "family-test-root.pem", dir / "server.pem",     dir / "server.key",
                   dir / "wrong-host.pem",       dir / "wrong-host.key", dir / "untrusted.pem",
                   dir / "untrusted.key"};
}

// Untrusted leaves the switch for the return at the end, so each path returns a pair.
std::pair<fs::path, fs::path> cert_and_key(const TestPki& pki, Cert cert) {
    switch (cert) {
        case Cert::Good:
            return {pki.server_cert, pki.server_key};
        case Cert::WrongHost:
            return {pki.wrong_host_cert, pki.wrong_host_key};
        case Cert::Untrusted:
            break;
    }
    return {pki.untrusted_cert, pki.untrusted_key};
}

}  // namespace

// Each person takes two words, the switch and name:PIN:id, so the list can be passed on as the
// constructor's args.
std::vector<std::string> default_people() {
    return {"--person", "Ada:1234:7", "--person", "Bo:0000:8"};
}

#if !defined(_WIN32)
namespace {

// Goes through the shell, which handles the redirect and the single quotes of the callers. The
// exception carries the command without the redirect, so running it by hand shows what openssl
// said.
void run(const std::string& command) {
    const std::string quiet = command + " >/dev/null 2>&1";
    if (std::system(quiet.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

// Leaves a self-signed certificate and its unencrypted key (-nodes) in the folder. The key has to
// stay there because make_leaf signs with it, and CA:TRUE with keyCertSign is what lets a verifier
// accept certificates signed by it.
void make_root(const fs::path& dir, const std::string& name) {
    run(
        fmt::format("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes "
                    "-keyout '{0}/{1}.key' -out '{0}/{1}.pem' -days 2 -subj '/CN={1}' "
                    "-addext basicConstraints=critical,CA:TRUE "
                    "-addext keyUsage=critical,keyCertSign,cRLSign",
                    dir.string(), name));
}

// Writes the extensions, makes a key with a signing request, then signs the request with the root,
// which must already be in the same folder. Host checks go by the subjectAltName in san, while
// name only serves as file name and subject.
void make_leaf(const fs::path& dir, const std::string& root, const std::string& name,
               const std::string& san) {
    const fs::path ext = dir / (name + ".ext");
    // The unnamed stream is destroyed at the end of this statement, so the file is flushed and
    // closed before openssl reads it.
    std::ofstream(ext) << "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\nsubjectAltName="
                       << san << "\n";
    run(
        fmt::format("openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes "
                    "-keyout '{0}/{1}.key' -out '{0}/{1}.csr' -subj '/CN={1}'",
                    dir.string(), name));
    // The extensions are given here, at signing, because openssl x509 does not take them from the
    // request by default. -CAcreateserial makes the root's serial number file when there is none
    // yet.
    run(
        fmt::format("openssl x509 -req -in '{0}/{1}.csr' -CA '{0}/{2}.pem' -CAkey '{0}/{2}.key' "
                    "-CAcreateserial -out '{0}/{1}.pem' -days 2 -extfile '{3}'",
                    dir.string(), name, root, ext.string()));
}

}  // namespace

fs::path default_pki_dir() {
    // Fixed at the first call: a test that points TMPDIR elsewhere later must still
    // find the server's certificates and their root together.
    static const fs::path dir = fs::temp_directory_path() / "family-test-pki";
    return dir;
}

// The lock is held while openssl runs, so a second thread waits for complete files instead of
// writing the same ones. The returned reference stays good because a std::map does not move its
// entries when others are added.
const TestPki& test_pki(const fs::path& dir) {
    static std::mutex lock;
    static std::map<fs::path, TestPki> made;
    const std::lock_guard guard(lock);
    if (auto found = made.find(dir); found != made.end()) return found->second;
    fs::create_directories(dir);
    make_root(dir, "family-test-root");
    // Signs the untrusted leaf and has no field in TestPki, so a test cannot hand it to the Hub by
    // mistake.
    make_root(dir, "stranger-root");
    make_leaf(dir, "family-test-root", "server", "IP:127.0.0.1,DNS:localhost");
    // The chain to the trusted root holds, so a client that refuses this certificate does so for
    // the host name alone.
    make_leaf(dir, "family-test-root", "wrong-host", "DNS:elsewhere.invalid");
    make_leaf(dir, "stranger-root", "untrusted", "IP:127.0.0.1,DNS:localhost");
    // The entry is added only after every step succeeded; if one throws, the next call starts
    // again.
    return made[dir] = pki_in(dir);
}

FamilyServer::FamilyServer(std::vector<std::string> args, Cert cert, const fs::path& pki_dir) {
    const auto [cert_path, key_path] = cert_and_key(test_pki(pki_dir), cert);
    std::vector<std::string> argv_text = {VG_BINARY_DIR "/tools/family-server/family-server",
                                          "--cert", cert_path.string(), "--key", key_path.string()};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    // execv wants writable pointers with a null at the end. They point into the strings of
    // argv_text, which must therefore be complete before this loop and outlive it. Doing this
    // before the fork leaves the child with only plain system calls to make.
    std::vector<char*> argv;
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    // A failed fork leaves pid_ at -1; the pipe then has no writer once the parent closes its end,
    // the read below meets end of file and the constructor throws.
    pid_ = fork();
    if (pid_ == 0) {
        // The copy on stdout is the only pipe end the server keeps; its stderr stays that of the
        // test.
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execv(argv[0], argv.data());
        // Reached only when execv failed. _exit skips the exit handlers and stdio buffers copied
        // from the test process, which exit would run and flush a second time.
        _exit(127);
    }
    // With the parent's write end still open, a server that dies silently would never give end of
    // file and the read below would hang.
    close(out[1]);
    FILE* from_server = fdopen(out[0], "r");
    // Blocks until the server reports its port or closes its output. A first line of "port 43117"
    // sets port_ to 43117; anything else counts as a failed start.
    if (!from_server || std::fscanf(from_server, "port %d", &port_) != 1) {
        if (from_server) std::fclose(from_server);
        throw std::runtime_error("the family test server did not start");
    }
    std::fclose(from_server);
}

FamilyServer::~FamilyServer() {
    // Without this check a pid_ of -1 would make kill signal every process the user may signal.
    if (pid_ > 0) {
        // SIGKILL cannot be caught or ignored, so the waitpid that follows ends soon, and it
        // removes the dead child from the process table.
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
}

std::string FamilyServer::base_address() const {
    return fmt::format("https://127.0.0.1:{}", port_);
}

namespace {

// The harness talks to its own child, also when that child has a certificate
// made to fail verification.
void trust_test_root(httplib::SSLClient& client) {
    client.enable_server_certificate_verification(false);
}

}  // namespace

// Each call makes its own connection. A failed connection and a status other than 200 both throw,
// and the body of the reply is ignored.
void FamilyServer::control(const nlohmann::json& switches) {
    httplib::SSLClient client("127.0.0.1", port_);
    trust_test_root(client);
    const auto res = client.Post("/_test/control", switches.dump(), "application/json");
    if (!res || res->status != 200) throw std::runtime_error("control request failed");
}

nlohmann::json FamilyServer::stats() {
    httplib::SSLClient client("127.0.0.1", port_);
    trust_test_root(client);
    const auto res = client.Get("/_test/stats");
    if (!res || res->status != 200) throw std::runtime_error("stats request failed");
    return nlohmann::json::parse(res->body);
}

#else
// On Windows the tests run under Wine and the family test server is the Linux build's,
// started as a Unix program (Wine starts those through CreateProcess). The test leg
// (tools/setup/windows-leg) names it in VG_TEST_FAMILY_SERVER, makes the PKI in
// VG_TEST_PKI and puts its root into the user's Root store before the tests start: a
// root added by the process that uses it is not seen, and the WinHTTP transport
// trusts through the store. Wine does not match IP addresses in certificates, so the
// server is reached as localhost. Both variables name Unix paths.
namespace {

// Gives the value as UTF-8. An unset variable and an empty one both give an empty string, which
// the callers treat as missing.
std::string variable(const wchar_t* name) {
    const wchar_t* value = _wgetenv(name);
    if (!value) return {};
    // With a length of -1 the count includes the terminating null: "abc" gives n = 4 and a string
    // of 3.
    const int n = WideCharToMultiByte(CP_UTF8, 0, value, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 1 ? n - 1 : 0), '\0');
    // Writes n bytes, one more than the string's size. The last is a null that lands on the
    // string's own terminator, where storing a null is allowed.
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, value, -1, out.data(), n, nullptr, nullptr);
    return out;
}

// The length is passed explicitly, so no terminator is counted and n is the exact size. Empty
// input gives n = 0 and an empty result.
std::wstring widen(std::string_view utf8) {
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) {
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    }
    return out;
}

// A path as the Unix server reads it.
std::string unix_path(const fs::path& path) {
    // The generic form has forward slashes, and char8_t text has to be copied over to become a
    // std::string.
    const std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

// One word quoted the way the command line is split back into words.
std::wstring quoted(const std::wstring& word) {
    // An empty word needs quotes, or it would vanish from the command line. Without blanks or
    // quotes, backslashes are literal and the word can go as it is.
    if (!word.empty() && word.find_first_of(L" \t\n\v\"") == std::wstring::npos) return word;
    std::wstring out = L"\"";
    std::size_t slashes = 0;
    for (wchar_t c : word) {
        // Backslashes are held back until the next character shows whether they need doubling.
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        // Before a quote each backslash is doubled and one more escapes the quote, so one
        // backslash and a quote become three and a quote. Before other characters they are copied
        // unchanged.
        out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
        slashes = 0;
        out += c;
    }
    // The closing quote follows, so backslashes at the end are doubled to keep them from escaping
    // it.
    out.append(slashes * 2, L'\\');
    return out + L"\"";
}

// Starts a Unix program with its output going to `out` (nullptr: nowhere). Wine gives
// no process handle for one, so there is nothing to wait on.
void start_unix_program(const std::vector<std::string>& words, HANDLE out) {
    std::wstring command;
    for (const std::string& word : words)
        command += (command.empty() ? L"" : L" ") + quoted(widen(word));
    STARTUPINFOW start{};
    start.cb = sizeof(start);
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdOutput = out;
    start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info{};
    BOOL started = FALSE;
    // Wine now and then fails a start with ERROR_INTERNAL_ERROR; a second try works.
    for (int attempt = 0; attempt < 2 && !started; ++attempt) {
        // CreateProcessW may write into the command line, so it gets the string's own buffer.
        // Handles are inherited only when there is an output to pass on.
        started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, out != nullptr, 0,
                                 nullptr, nullptr, &start, &info);
        // Only the error named above earns a second try; others would fail again.
        if (!started && GetLastError() != ERROR_INTERNAL_ERROR) break;
    }
    if (!started) {
        throw std::runtime_error(
            fmt::format("could not start {}: error {}", words.front(), GetLastError()));
    }
    // Either handle may be null here, and closing them does not end the program.
    if (info.hThread) CloseHandle(info.hThread);
    if (info.hProcess) CloseHandle(info.hProcess);
}

// Owns one WinHTTP handle, null if opening failed. Copying is barred so that it is closed once; in
// harness_request the order of declaration closes request, connection and session in that order.
struct Handle {
    HINTERNET h = nullptr;
    explicit Handle(HINTERNET handle) : h(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        if (h) WinHttpCloseHandle(h);
    }
};

// One request of the harness to its own child, also when that child has a certificate
// made to fail verification: the body of a 200 reply.
std::string harness_request(int port, const wchar_t* verb, const wchar_t* path,
                            const std::string& body) {
    Handle session(WinHttpOpen(L"family test harness", WINHTTP_ACCESS_TYPE_NO_PROXY,
                               WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    // A failed step hands null to the next, so the one check of request.h covers all three.
    Handle connection(
        session.h ? WinHttpConnect(session.h, L"localhost", static_cast<INTERNET_PORT>(port), 0)
                  : nullptr);
    Handle request(connection.h
                       ? WinHttpOpenRequest(connection.h, verb, path, nullptr, WINHTTP_NO_REFERER,
                                            WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE)
                       : nullptr);
    if (!request.h) throw std::runtime_error("the harness request could not be made");
    // Has to be set on the request before it is sent, because the certificate is checked during
    // the send. Unknown root and wrong name are what the Untrusted and WrongHost certificates
    // would fail on.
    DWORD ignore = SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_CERT_CN_INVALID |
                   SECURITY_FLAG_IGNORE_CERT_DATE_INVALID | SECURITY_FLAG_IGNORE_CERT_WRONG_USAGE;
    WinHttpSetOption(request.h, WINHTTP_OPTION_SECURITY_FLAGS, &ignore, sizeof(ignore));
    const wchar_t* headers = L"content-type: application/json\r\n";
    DWORD status = 0;
    DWORD size = sizeof(status);
    // Each call needs the one before it, and the chain stops at the first failure. A status of 0
    // in the message means that no status was read, so the error code tells the reason; with
    // another status the server itself refused.
    if (!WinHttpSendRequest(request.h, headers, static_cast<DWORD>(-1L),
                            const_cast<char*>(body.data()), static_cast<DWORD>(body.size()),
                            static_cast<DWORD>(body.size()), 0) ||
        !WinHttpReceiveResponse(request.h, nullptr) ||
        !WinHttpQueryHeaders(request.h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size,
                             WINHTTP_NO_HEADER_INDEX) ||
        status != 200) {
        throw std::runtime_error(
            fmt::format("the harness request failed: status {}, error {}", status, GetLastError()));
    }
    std::string reply;
    for (;;) {
        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(request.h, &available)) {
            throw std::runtime_error("the harness reply broke off");
        }
        // Zero bytes available marks the end of the body.
        if (available == 0) return reply;
        const std::size_t at = reply.size();
        reply.resize(at + available);
        DWORD read = 0;
        if (!WinHttpReadData(request.h, reply.data() + at, available, &read)) {
            throw std::runtime_error("the harness reply broke off");
        }
        // A read may bring less than was announced, so the surplus is cut: with 100 bytes held, 50
        // available and 30 read, the size goes to 150 and back to 130.
        reply.resize(at + read);
    }
}

}  // namespace

// Going through char8_t makes the path decode the bytes as UTF-8 and not in the system code page.
// An unset variable gives an empty path, which test_pki refuses.
fs::path default_pki_dir() {
    const std::string dir = variable(L"VG_TEST_PKI");
    return fs::path(std::u8string(dir.begin(), dir.end()));
}

// Makes nothing here, only checks that the certificates are present. A failed look is not
// remembered, so a later call checks again.
const TestPki& test_pki(const fs::path& dir) {
    static std::mutex lock;
    static std::map<fs::path, TestPki> found;
    const std::lock_guard guard(lock);
    if (auto known = found.find(dir); known != found.end()) return known->second;
    const TestPki pki = pki_in(dir);
    for (const fs::path& file :
         {pki.ca, pki.server_cert, pki.wrong_host_cert, pki.untrusted_cert}) {
        // With an empty folder the names would be relative and could match files in the current
        // directory.
        if (dir.empty() || !fs::exists(file)) {
            throw std::runtime_error(
                "no test PKI: VG_TEST_PKI names the folder tools/setup/windows-leg makes");
        }
    }
    return found[dir] = pki;
}

FamilyServer::FamilyServer(std::vector<std::string> args, Cert cert, const fs::path& pki_dir) {
    const std::string server = variable(L"VG_TEST_FAMILY_SERVER");
    if (server.empty()) {
        throw std::runtime_error(
            "VG_TEST_FAMILY_SERVER names no family test server (tools/setup/windows-leg sets it)");
    }
    const auto [cert_path, key_path] = cert_and_key(test_pki(pki_dir), cert);
    // The shell says its process id before it becomes the server; `timeout` ends a
    // server whose test process died before it could.
    std::vector<std::string> words = {"/bin/sh",
                                      "-c",
                                      "echo pid $$; exec /usr/bin/timeout 900 \"$0\" \"$@\"",
                                      server,
                                      "--cert",
                                      unix_path(cert_path),
                                      "--key",
                                      unix_path(key_path)};
    // After sh -c and its script, the next word becomes $0, here the server, and the rest become
    // "$@". The extra args thus arrive as whole words without shell quoting.
    words.insert(words.end(), args.begin(), args.end());

    // Wine's pipes are not Unix pipes, so the server's output goes to a file.
    static std::atomic<int> started{0};
    // The counter gives each server of this process its own file, so one never reads another's
    // port.
    const fs::path said = vg::testing::test_root() / fmt::format("family-server-{}.out", ++started);
    // TRUE makes the handle inheritable, without which the child could not write to it.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    // Sharing lets the loop below open the file while the server still writes, and CREATE_ALWAYS
    // empties a leftover whose old port would otherwise be taken.
    const HANDLE out = CreateFileW(said.c_str(), GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                                   CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) throw std::runtime_error("no file for the server's output");
    try {
        start_unix_program(words, out);
    } catch (...) {
        CloseHandle(out);
        throw;
    }
    CloseHandle(out);

    // There is no process handle to show that the server died, so only the clock ends the wait.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string text;
    while (std::chrono::steady_clock::now() < give_up) {
        std::ifstream in(said, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // The newline in the format also matches nothing, so a half-written "port 43" of 43117
        // would scan as 43; the check of the last character waits for the whole line. When only
        // the first line is there, pid_ is already set and the loop goes on.
        if (std::sscanf(text.c_str(), "pid %d\nport %d\n", &pid_, &port_) == 2 &&
            text.back() == '\n') {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The destructor does not run for a constructor that throws, so a server that gave its id is
    // ended here.
    if (pid_ > 0)
        start_unix_program({"/bin/sh", "-c", fmt::format("kill -TERM {}", pid_)}, nullptr);
    throw std::runtime_error("the family test server did not start: " + text);
}

FamilyServer::~FamilyServer() {
    // exec keeps the process id, so pid_ is that of `timeout`, which passes TERM on to the server.
    // KILL would end `timeout` alone and leave the server running.
    if (pid_ > 0) {
        // An exception leaving a destructor would end the test program.
        try {
            start_unix_program({"/bin/sh", "-c", fmt::format("kill -TERM {}", pid_)}, nullptr);
        } catch (const std::exception&) {
            // Its `timeout` ends it later.
        }
    }
}

std::string FamilyServer::base_address() const {
    return fmt::format("https://localhost:{}", port_);
}

void FamilyServer::control(const nlohmann::json& switches) {
    harness_request(port_, L"POST", L"/_test/control", switches.dump());
}

nlohmann::json FamilyServer::stats() {
    return nlohmann::json::parse(harness_request(port_, L"GET", L"/_test/stats", ""));
}

#endif

// Flipping twice with the same mask restores a byte: 'A' is 0x41, becomes 0x1b and then 0x41
// again, so one lambda serves both directions. Both functions hold a copy of it and can outlive
// this call.
Sealer test_sealer() {
    auto flip = [](std::string_view in) {
        std::string out(in);
        for (char& c : out) c = static_cast<char>(c ^ 0x5a);
        return out;
    };
    return {[flip](std::string_view plain) -> vg::Result<std::string> { return "S" + flip(plain); },
            [flip](std::string_view sealed) -> vg::Result<std::string> {
                // The empty check comes first because sealed[0] needs a character. A lone "S" is
                // valid and opens to an empty string.
                if (sealed.empty() || sealed[0] != 'S') return vg::error("sealed for someone else");
                return flip(sealed.substr(1));
            }};
}

// Makes or finds the PKI if that has not happened yet. The option receives the path of the PEM
// file, not its text.
hub::HubOptions trusting_test_root(const fs::path& pki_dir) {
    hub::HubOptions options;
    options.extra_trust_root_pem = test_pki(pki_dir).ca.string();
    return options;
}

}  // namespace vg_family::testing
