// The record's byte image is the stored format: a record filled field by field must give
// exactly the bytes written at the documented offsets.
#include <gtest/gtest.h>

#include "SiteTestSupport.h"
#include "core/sites/SiteRecord.h"

namespace wexfold::testing {
namespace {

TEST(RecordLayout, FieldsSitAtTheirStoredOffsets) {
    std::string image(4972, '\0');
    PutBytes(image, 0, "shop");
    PutBytes(image, 12 + 0, "https");
    PutBytes(image, 12 + 33, "example.test");
    PutBytes(image, 12 + 290, "joe");
    PutBytes(image, 12 + 419, "secret");
    PutBytes(image, 12 + 548, "a/b.html?");
    PutBytes(image, 12 + 2597, "q=1");
    PutU16(image, 12 + 4646, 0x1F90);
    PutU32(image, 12 + 4648, 3);
    PutU32(image, 12 + 4652, 5);
    PutU32(image, 12 + 4656, 12);
    PutU32(image, 12 + 4660, 3);
    PutU32(image, 12 + 4664, 6);
    PutU32(image, 12 + 4668, 9);
    PutU32(image, 12 + 4672, 3);
    PutU32(image, 4688, 4);
    image[4692] = 1;
    PutBytes(image, 4693, "https://joe:secret@example.test:8080/a/b.html?q=1");
    PutU16(image, 4952, 2);
    PutU32(image, 4956, 0x00BBCCDD);
    image[4960] = 1;
    PutU16(image, 4962, 0xFFFE);
    image[4964] = 1;
    image[4965] = 0;
    image[4966] = 1;
    PutU32(image, 4968, 0x01020304);

    SiteRecord record;
    std::memset(&record, 0, sizeof record);
    std::strcpy(record.name, "shop");
    std::strcpy(record.url.scheme, "https");
    std::strcpy(record.url.hostName, "example.test");
    std::strcpy(record.url.userName, "joe");
    std::strcpy(record.url.password, "secret");
    std::strcpy(record.url.urlPath, "a/b.html?");
    std::strcpy(record.url.extraInfo, "q=1");
    record.url.port = 8080;
    record.url.schemeId = 3;
    record.url.schemeLength = 5;
    record.url.hostNameLength = 12;
    record.url.userNameLength = 3;
    record.url.passwordLength = 6;
    record.url.urlPathLength = 9;
    record.url.extraInfoLength = 3;
    record.listImage = 4;
    record.active = 1;
    std::strcpy(record.fetchUrl, "https://joe:secret@example.test:8080/a/b.html?q=1");
    record.intervalUnit = kIntervalMinutes;
    record.intervalSeconds = 0x00BBCCDD;
    record.alertOnLoss = 1;
    record.alertMinutes = -2;
    record.logEnabled = 1;
    record.logAllDetail = 0;
    record.autoDeleteLogs = 1;
    record.logFile = 0x01020304;

    EXPECT_EQ(ImageOf(record), image);
}

TEST(RecordLayout, NewRecordHasTheDefaultImage) {
    SiteRecord record = NewSiteRecord();
    std::strcpy(record.name, "alpha");
    EXPECT_EQ(ImageOf(record), DefaultImage("alpha"));
}

}  // namespace
}  // namespace wexfold::testing
