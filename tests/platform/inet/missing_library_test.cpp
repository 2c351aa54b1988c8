// Without libcurl the transfers fail like a failed connection and say which
// library is missing.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/inet/ftp.h"
#include "platform/inet/http.h"
#include "platform/inet/wininet_codes.h"
#include "platform/net/curl_api.h"
#include "support/zorv_test.h"

namespace zorv {
namespace {

// Points the curl loader at a library name that does not exist, then makes FTP and HTTP calls and
// checks that they give their ordinary failure results while the error text holds that name. The
// name is set through a free function and not through the clients, so it must be set before the
// first transfer and replaced again at the end.
constexpr char kAbsent[] = "libzorv-absent-curl.so.9";

TEST(MissingLibcurl, FtpAndHttpCallsFailWithTheLoadersReason) {
    net::setCurlLibraryForTests(kAbsent);

    CFtp ftp;
    EXPECT_FALSE(ftp.ConnectRemote("127.0.0.1:21", "u", "p"));
    EXPECT_FALSE(ftp.Connected());
    EXPECT_NE(ftp.Error(), 0);
    EXPECT_NE(ftp.errorDetail().find(kAbsent), std::string::npos) << ftp.errorDetail();

    struct Case {
        const char* call;
        std::function<std::string(CHttp&)> run;
        std::string result;
    };
    // GetDocumentByForm reports a failure as a text in its result, the other two as an empty
    // string, so the expected result differs per case.
    const Case cases[] = {
        {"GetDocumentByGetOrPost",
         [](CHttp& h) { return h.GetDocumentByGetOrPost("127.0.0.1", "/x"); }, ""},
        {"GetDocumentByForm",
         [](CHttp& h) { return h.GetDocumentByForm("127.0.0.1", "/x", "a=1"); },
         "FORM_ERROR: Sessie niet juist open"},
        {"ConnectRemote", [](CHttp& h) { return h.ConnectRemote("127.0.0.1") ? "connected" : ""; },
         ""},
    };
    for (const auto& c : cases) {
        // A new CHttp per case, so the error text of an earlier call cannot satisfy the check.
        CHttp http;
        EXPECT_EQ(c.run(http), c.result) << c.call;
        EXPECT_NE(http.lastError().find(kAbsent), std::string::npos)
            << c.call << ": " << http.lastError();
    }
    net::setCurlLibraryForTests("");
}

}  // namespace
}  // namespace zorv
