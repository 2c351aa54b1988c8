// The MIME parser: any received mail is taken apart, with its attachments
// saved under a folder of the fuzzer's own and nowhere else.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "fuzz_support.h"
#include "platform/mail/mail_message.h"
#include "platform/runtime/cp1252.h"
#include "tests/support/os_name.h"

using namespace zorv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto dir = fuzz::scratch() / "attachments";
    std::filesystem::create_directories(dir);
    const CEmail mail = CEmail::fromMime(
        std::string_view(reinterpret_cast<const char*>(data), size), test::osPath(dir));
    for (const auto& file : mail.AttachmentFileList) {
        // Saved attachments stay inside the folder given.
        const auto rel = std::filesystem::path(pathToUtf8(file).bytes()).lexically_relative(dir);
        if (rel.empty() || *rel.begin() == "..") std::abort();
    }
    (void)mail.GetMailHeaderInfo("Subject");
    (void)mail.ClassInfo();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
}
