// GetLowLevel and PutLowLevel with the real progress window as owner
// (offscreen) against the curl program on the same file, plain FTP on
// loopback.  Runs are interleaved; the medians, the processor time of both
// clients and the server, and this process's peak memory are printed.
// The server folder and the files go to a folder of their own under
// `folder`, removed at the end: give a folder on disk (a 1 GiB file on a
// RAM disk such as /dev/shm or /tmp takes that much memory twice over).
// Every received file is removed right after its run, so no transfer waits
// for the write-back of an earlier one.
//
//     QT_QPA_PLATFORM=offscreen ftp_transfer_bench [MiB=1024] [runs=5] [folder=.]

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "lib/transfer/frm_ftp_progress.h"
#include "lib/transfer/kx_ftp.h"
#include "platform/os/process.h"
#include "platform/settings/settings.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

bool accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

long peakKiB() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// User and system time of another process so far.
double cpuSecondsOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = all.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(all.substr(close + 2));
    std::string f;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i)
        if (i == 14 || i == 15) ticks += std::stod(f);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// User and system time of the children waited for so far.
double childCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double runCurl(const std::vector<std::string>& argv) {
    zorv::Process p;
    const auto t = Clock::now();
    if (!p.start(argv)) return -1;
    p.waitFor(std::chrono::minutes(10));
    const double s = seconds(t);
    return p.exitCode() == 0 ? s : -1;
}

}  // namespace

int main(int argc, char** argv) {
    const long mib = argc > 1 ? std::atol(argv[1]) : 1024;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    const fs::path base = argc > 3 ? argv[3] : ".";
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);

    const fs::path dir = base / ("zorv-ftp-bench-" + std::to_string(::getpid()));
    const fs::path root = dir / "root";
    fs::create_directories(root);
    zorv::Process server;
    // The server ends and the files go however the run ends.
    struct Cleanup {
        const fs::path& dir;
        zorv::Process& server;
        ~Cleanup() {
            if (server.isRunning()) {
                ::kill(server.pid(), SIGTERM);
                server.waitFor(std::chrono::seconds(10));
            }
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    } cleanup{dir, server};
    {
        std::ofstream out(root / "big.bin", std::ios::binary);
        std::mt19937_64 rng(1);
        std::vector<uint64_t> chunk(1 << 17);
        for (long i = 0; i < mib; ++i) {  // 1 MiB a round
            for (auto& x : chunk) x = rng();
            out.write(reinterpret_cast<const char*>(chunk.data()), chunk.size() * 8);
        }
    }
    std::ofstream(dir / "zorv.ini") << "[Ftp]\nAllowPlain=1\n";
    zorv::Settings::instance().load((dir / "zorv.ini").string());

    const int port = freePort();
    server.start({"/usr/bin/python3",
                  std::string(ZORV_SOURCE_DIR) + "/tests/platform/inet/ftp_server.py", "--port",
                  std::to_string(port), "--root", root.string(), "--user", "bench", "--password",
                  "bench"});
    for (int i = 0; i < 200 && !accepts(port); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));

    zorv::frmFtpProgress window;
    zorv::KX_Ftp ftp(&window);
    if (!ftp.ConnectRemote("127.0.0.1:" + std::to_string(port), "bench", "bench")) {
        std::fprintf(stderr, "no connection: %s\n", ftp.errorDetail().c_str());
        return 1;
    }
    const std::string url = "ftp://bench:bench@127.0.0.1:" + std::to_string(port) + "/";
    std::vector<double> ours[2], theirs[2];
    // Seconds of the run, of this process's processor time and the server's.
    struct Cpu {
        double own = 0, server = 0, curl = 0;
    };
    auto cpuNow = [&] { return Cpu{cpuSeconds(), cpuSecondsOf(server.pid()), childCpuSeconds()}; };
    auto cpuSince = [&](Cpu from) {
        const Cpu now = cpuNow();
        return Cpu{now.own - from.own, now.server - from.server, now.curl - from.curl};
    };
    bool whole = true;
    for (int r = 0; r < runs; ++r) {
        window.Start();
        ftp.GetDirectory("big.bin");
        Cpu cpu[2][2];  // [download, upload][ours, curl]
        // Ours first in odd runs, curl first in even ones.
        auto ownDown = [&] {
            const auto t = Clock::now();
            const Cpu c = cpuNow();
            const bool ok = ftp.GetLowLevel("big.bin", (dir / "down.bin").string());
            ours[0].push_back(ok ? seconds(t) : -1);
            cpu[0][0] = cpuSince(c);
            whole =
                whole && ok && fs::file_size(dir / "down.bin") == fs::file_size(root / "big.bin");
            fs::remove(dir / "down.bin");
        };
        auto curlDown = [&] {
            const Cpu c = cpuNow();
            theirs[0].push_back(
                runCurl({"curl", "-s", "-o", (dir / "down-curl.bin").string(), url + "big.bin"}));
            cpu[0][1] = cpuSince(c);
            fs::remove(dir / "down-curl.bin");
        };
        auto ownUp = [&] {
            const auto t = Clock::now();
            const Cpu c = cpuNow();
            const bool ok = ftp.PutLowLevel((root / "big.bin").string(), "up.bin");
            ours[1].push_back(ok ? seconds(t) : -1);
            cpu[1][0] = cpuSince(c);
            whole =
                whole && ok && fs::file_size(root / "up.bin") == fs::file_size(root / "big.bin");
            fs::remove(root / "up.bin");
        };
        auto curlUp = [&] {
            const Cpu c = cpuNow();
            theirs[1].push_back(
                runCurl({"curl", "-s", "-T", (root / "big.bin").string(), url + "up-curl.bin"}));
            cpu[1][1] = cpuSince(c);
            fs::remove(root / "up-curl.bin");
        };
        if (r % 2 == 0) {
            ownDown(), curlDown(), ownUp(), curlUp();
        } else {
            curlDown(), ownDown(), curlUp(), ownUp();
        }
        window.Stop();
        std::printf("run %d: download %.2f s (curl %.2f s), upload %.2f s (curl %.2f s)\n", r + 1,
                    ours[0].back(), theirs[0].back(), ours[1].back(), theirs[1].back());
        std::printf(
            "       processor s, client/server: download %.2f/%.2f (curl %.2f/%.2f), "
            "upload %.2f/%.2f (curl %.2f/%.2f)\n",
            cpu[0][0].own, cpu[0][0].server, cpu[0][1].curl, cpu[0][1].server, cpu[1][0].own,
            cpu[1][0].server, cpu[1][1].curl, cpu[1][1].server);
    }
    for (int i = 0; i < 2; ++i)
        std::printf("%s %ld MiB: median %.2f s, curl %.2f s, ratio %.2f\n",
                    i ? "upload" : "download", mib, median(ours[i]), median(theirs[i]),
                    median(ours[i]) / median(theirs[i]));
    std::printf("peak memory (VmHWM) %ld KiB; every transfer whole: %s\n", peakKiB(),
                whole ? "yes" : "NO");
    ftp.CloseRemote();
    return 0;
}
