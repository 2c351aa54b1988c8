// GetLowLevel and PutLowLevel with the real progress window as owner
// (offscreen) against the curl program on the same file, plain FTP on
// loopback, server folder and files on a tmpfs.  Runs are interleaved; the
// medians and this process's peak memory are printed.
//
//     QT_QPA_PLATFORM=offscreen ftp_transfer_bench [MiB=1024] [runs=5] [folder=/dev/shm]

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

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

double median(std::vector<double> v) {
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
    const fs::path base = argc > 3 ? argv[3] : "/dev/shm";
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);

    const fs::path dir = base / ("zorv-ftp-bench-" + std::to_string(::getpid()));
    const fs::path root = dir / "root";
    fs::create_directories(root);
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
    zorv::Process server;
    server.start({"/usr/bin/python3", std::string(ZORV_SOURCE_DIR) + "/tests/platform/inet/ftp_server.py",
                  "--port", std::to_string(port), "--root", root.string(), "--user", "bench",
                  "--password", "bench"});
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
    for (int r = 0; r < runs; ++r) {
        window.Start();
        ftp.GetDirectory("big.bin");
        auto t = Clock::now();
        const bool down = ftp.GetLowLevel("big.bin", (dir / "down.bin").string());
        ours[0].push_back(down ? seconds(t) : -1);
        theirs[0].push_back(runCurl({"curl", "-s", "-o", (dir / "down-curl.bin").string(), url + "big.bin"}));
        t = Clock::now();
        const bool up = ftp.PutLowLevel((root / "big.bin").string(), "up.bin");
        ours[1].push_back(up ? seconds(t) : -1);
        theirs[1].push_back(runCurl({"curl", "-s", "-T", (root / "big.bin").string(), url + "up-curl.bin"}));
        window.Stop();
        std::printf("run %d: download %.2f s (curl %.2f s), upload %.2f s (curl %.2f s)\n", r + 1,
                    ours[0].back(), theirs[0].back(), ours[1].back(), theirs[1].back());
        fs::remove(dir / "down.bin");
        fs::remove(dir / "down-curl.bin");
    }
    const bool same = fs::file_size(root / "up.bin") == fs::file_size(root / "big.bin");
    for (int i = 0; i < 2; ++i)
        std::printf("%s %ld MiB: median %.2f s, curl %.2f s, ratio %.2f\n", i ? "upload" : "download",
                    mib, median(ours[i]), median(theirs[i]), median(ours[i]) / median(theirs[i]));
    std::printf("peak memory (VmHWM) %ld KiB; upload complete: %s\n", peakKiB(), same ? "yes" : "NO");
    ftp.CloseRemote();
    ::kill(server.pid(), SIGTERM);
    server.waitFor(std::chrono::seconds(10));
    fs::remove_all(dir);
    return 0;
}
