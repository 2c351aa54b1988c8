// The POP3 client's reading of answers: the input is all a server says in
// one session (greeting, answers, mails); the client logs on and runs every
// command against it.  A session never deletes a mail by a number it was
// not given.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

#include "fuzz_support.h"
#include "platform/mail/pop_client.h"
#include "platform/settings/settings.h"

using namespace zorv;

namespace {

int listener(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 8) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        std::abort();
    port = ntohs(a.sin_port);
    return fd;
}

// Sends the whole script to one client, then reads until it hangs up.
void serve(int listenFd, std::string_view script) {
    pollfd p{listenFd, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0) return;
    const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    for (size_t done = 0; done < script.size();) {
        const ssize_t n = ::send(fd, script.data() + done, script.size() - done, MSG_NOSIGNAL);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::shutdown(fd, SHUT_WR);
    char buf[4096];
    for (;;) {
        pollfd q{fd, POLLIN, 0};
        if (::poll(&q, 1, 5000) <= 0 || ::recv(fd, buf, sizeof buf, 0) <= 0) break;
    }
    ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int port = 0;
    static const int listenFd = [] {
        const auto dir = fuzz::scratch();
        std::filesystem::create_directories(dir / "config/zorv");
        fuzz::writeFile(dir / "config/zorv/zorv.ini",
                        "[Mail]\nPopAllowPlain=1\nPopTimeout=2\nAttachmentFolder=" +
                            (dir / "attachments").string() + "\n");
        Settings::instance().reload();
        return listener(port);
    }();
    const std::string script(reinterpret_cast<const char*>(data), size);
    std::thread server([&] { serve(listenFd, script); });
    {
        CPop pop("127.0.0.1:" + std::to_string(port));
        pop.setAnswerLimit(1 << 20);
        if (pop.Logon("u", "p")) {
            pop.GetStatus();
            (void)pop.MailCount();
            (void)pop.UniqueId(1);
            const int n = pop.NumberOf("x");
            pop.GetMail(1);
            pop.GetMailHeaderOnly(2);
            pop.SendRemote("LIST");
            pop.RecvRemote();
            pop.RecvRemote();
            if (n > 0) pop.DeleteMail(n);
            pop.Disconnect();
        }
    }
    server.join();
    std::error_code ec;
    std::filesystem::remove_all(fuzz::scratch() / "attachments", ec);
    return 0;
}
