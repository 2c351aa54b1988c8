// The callback template answers FALSE to every record, whatever it holds.

#include "lib/zip/kiv_callback_sample.h"

#include <gtest/gtest.h>

#include <vector>

#include "lib/zip/kiv_callback_record.h"

namespace zorv {
namespace {

// Feeds hand-built byte records to the sample callback and to the readers of such records.
// record() zeroes a 28-byte block, stores the handle and the action low byte first at the offsets
// that KivCallbackRecord names, then appends the text and a closing zero. The test passes sixteen
// such records and an empty one to the callback, then reads one record back field by field, so
// builder and readers must agree on the layout.
std::vector<uint8_t> record(uint32_t handle, uint32_t action, const char* text) {
    std::vector<uint8_t> r(28, 0);
    for (int i = 0; i < 4; ++i) {
        r[KivCallbackRecord::WindowHandle + i] = static_cast<uint8_t>(handle >> (8 * i));
        r[KivCallbackRecord::ActionCode + i] = static_cast<uint8_t>(action >> (8 * i));
    }
    for (const char* p = text; *p; ++p) r.push_back(static_cast<uint8_t>(*p));
    r.push_back(0);
    return r;
}

TEST(KivCallbackSample, EveryRecordGoesOn) {
    for (uint32_t handle : {0u, 0x1234u})
        for (uint32_t action = 0; action <= 7; ++action) {
            const std::vector<uint8_t> r = record(handle, action, "dir/file.txt  ");
            EXPECT_FALSE(KivZCallBackSample(r)) << handle << " " << action;
        }
    EXPECT_FALSE(KivZCallBackSample({}));
    const std::vector<uint8_t> r = record(7, KIV_CB_MESSAGE, "text");
    EXPECT_EQ(kivRecordField(r, KivCallbackRecord::WindowHandle), 7u);
    EXPECT_EQ(kivRecordField(r, KivCallbackRecord::ActionCode), 4u);
    EXPECT_EQ(kivRecordText(r, KivCallbackRecord::Text), "text");
    EXPECT_EQ(kivRecordField(std::span<const uint8_t>(r).first(10), KivCallbackRecord::ActionCode),
              0u)
        << "a record too short for the field";
}

}  // namespace
}  // namespace zorv
