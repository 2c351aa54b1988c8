// Values placed into a connection string.

#include "lib/viewer/connection_text.h"

#include "platform/sql/connect_string.h"
#include "support/zorv_test.h"

using namespace zorv;

namespace {

// Places awkward values between a Driver and a Uid attribute and reads all three back through the
// parser. A value such as x=y;Driver=z must come back whole without replacing the real driver,
// while a plain path stays unquoted.
TEST(ConnectionText, ValuesRoundTripThroughTheParser) {
    for (const char* v : {"/d/People.mdb", "", "a;b", "{x}", "p}}w;", "x=y;Driver=z", "}"}) {
        const std::string s = "Driver=D;Dbq=" + odbcAttributeValue(v) + ";Uid=u";
        const sql::ConnectString parts(s);
        EXPECT_EQ(parts.value("Dbq"), v) << s;
        EXPECT_EQ(parts.value("Uid"), "u") << s;
        EXPECT_EQ(parts.value("Driver"), "D") << s;
    }
    EXPECT_EQ(odbcAttributeValue("/d/People.mdb"), "/d/People.mdb");
}

}  // namespace
