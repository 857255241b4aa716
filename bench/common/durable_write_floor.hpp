// The floor under every durable write, for benchmarks that set a store's figures beside
// it: the same bytes written to a new file, flushed, renamed over the target and the
// folder flushed, with nothing else around it. Exits the benchmark when a write fails.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace bench_common {

// One sample a round, in milliseconds.
inline std::vector<double> durable_write_floor_ms(const std::filesystem::path& target,
                                                  const std::string& bytes, int rounds) {
    using Clock = std::chrono::steady_clock;
    const std::string tmp = target.string() + ".floor.tmp";
    const std::string folder = target.parent_path().string();
    std::vector<double> samples;
    for (int i = 0; i < rounds; ++i) {
        const auto t0 = Clock::now();
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 ||
            ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
            ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(tmp.c_str(), target.c_str()) != 0) {
            std::perror("benchmark: floor write");
            std::exit(1);
        }
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
        samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    return samples;
}

}  // namespace bench_common
