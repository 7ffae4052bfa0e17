// The advanced settings dialog's rules without widgets: opening, page contents, the checks
// while typing, and Apply with what it tells the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/shell/SiteSettings.h"
#include "core/sites/SiteAddress.h"
#include "core/text/StringTable.h"
#include "core/text/TextFormat.h"

namespace wexfold {
namespace {

SiteRecord Site(const char* name, const char* address = "example.com") {
    SiteRecord site = NewSiteRecord();
    std::memcpy(site.name, name, std::strlen(name));  // test names fit the field
    EXPECT_TRUE(ParseHostText(address, site.url));
    EXPECT_TRUE(ComposeFetchUrl(site));
    return site;
}

TEST(SiteSettingsOpening, PagesFollowTheSelectionMark) {
    const SettingsOpening marked = OpenSettings(2, 3);
    EXPECT_EQ(marked.monitorSite, 2);
    EXPECT_EQ(marked.urlSite, 2);
    EXPECT_FALSE(marked.allSites);
    // No mark, or one past the list: site 0 for all sites, the URL Info page without a site.
    for (const int mark : {-1, 3}) {
        const SettingsOpening unmarked = OpenSettings(mark, 3);
        EXPECT_EQ(unmarked.reportSite, 0) << mark;
        EXPECT_EQ(unmarked.urlSite, -1) << mark;
        EXPECT_TRUE(unmarked.allSites) << mark;
    }
    EXPECT_EQ(OpenSettings(-1, 0).monitorSite, -1);
}

TEST(SiteSettingsPages, ShowTheSiteRecord) {
    SiteRecord site = Site("home", "home.test/a.asp?x=1");
    site.intervalUnit = 7;  // unknown: shown as the default interval
    EXPECT_EQ(MonitorPageOf(site).unit, kIntervalDefault);

    ASSERT_TRUE(AssignScheme(site.url, "https"));
    ASSERT_TRUE(AssignUser(site.url, "ann"));
    ASSERT_TRUE(AssignPassword(site.url, "pw"));
    site.url.port = 8443;
    const UrlFields url = UrlPageOf(site);
    EXPECT_EQ(url.address, "home.test/a.asp?x=1");
    EXPECT_EQ(url.protocol, 2);
    EXPECT_EQ(url.port, "8443");
    EXPECT_TRUE(url.authentication);
    EXPECT_EQ(url.password, "pw");
    // Schemes are matched exactly: no entry stands for "HTTP".
    ASSERT_TRUE(AssignScheme(site.url, "HTTP"));
    EXPECT_EQ(UrlPageOf(site).protocol, -1);

    EXPECT_EQ(PortAfterProtocol("80", 0, 2), "443");
    EXPECT_EQ(PortAfterProtocol("", 0, 1), "21");
    EXPECT_EQ(PortAfterProtocol("8080", 0, 2), "8080");
}

TEST(SiteSettingsTyping, OutOfRangeTextsAreCutOrSet) {
    struct Case {
        SettingsField field;
        std::string typed;
        std::string kept;
        int messageId;
    };
    const Case cases[] = {
        {SettingsField::kSeconds, "9", "9", 0},  // still typing towards 10 or more
        {SettingsField::kSeconds, "61", "60", 236},
        {SettingsField::kMinutes, "", "60", 235},  // emptied
        {SettingsField::kMinutes, "60", "60", 0},
        {SettingsField::kHours, "13", "12", 234},
        {SettingsField::kAlertMinutes, "61", "60", 233},
        {SettingsField::kPort, "99999999999999", "65535", 232},  // no overflow into range
        {SettingsField::kUser, std::string(21, 'u'), std::string(20, 'u'), 223},
        {SettingsField::kAddress, std::string(200, 'a'), std::string(200, 'a'), 0},
    };
    for (const Case& c : cases) {
        const TypedCheck check = CheckTyped(c.field, c.typed);
        EXPECT_EQ(check.text, c.kept) << c.typed;
        EXPECT_EQ(check.message.messageId, c.messageId) << c.typed;
        EXPECT_EQ(check.message.Refuses(), c.messageId != 0) << c.typed;
    }
    EXPECT_EQ(CheckTyped(SettingsField::kUser, std::string(21, 'u')).message.text,
              FormatText(Text(223), 20));
    // Limits count characters, so a Chinese password keeps 20 whole characters.
    std::string chinese;
    for (int i = 0; i < 21; ++i) chinese += "密";
    EXPECT_EQ(CheckTyped(SettingsField::kPassword, chinese).text, chinese.substr(0, 60));
}

class SiteSettingsApply : public ::testing::Test {
  protected:
    // A form as the dialog makes it after opening on one site.
    SettingsForm FormFor(int site) {
        SettingsForm form;
        form.monitorSite = form.reportSite = form.urlSite = site;
        const SiteRecord& record = sites[static_cast<std::size_t>(site)];
        form.monitor = MonitorPageOf(record);
        form.monitor.allSites = false;
        form.report = ReportPageOf(record);
        form.report.allSites = false;
        form.url = UrlPageOf(record);
        form.monitorShown = form.monitor;
        form.reportShown = form.report;
        return form;
    }
    SettingsOutcome Apply(const SettingsForm& form) {
        return ApplySettings(sites, form, [this](int site) { return running.at(site); });
    }

    std::vector<SiteRecord> sites{Site("home"), Site("shop"), Site("mirror")};
    // The engine's copies of the intervals.
    std::vector<std::uint32_t> running{10, 300, 10};
};

TEST_F(SiteSettingsApply, AllSitesToFiveMinutes) {
    SettingsForm form;
    form.monitorSite = form.reportSite = 0;
    form.monitor.unit = kIntervalMinutes;
    form.monitor.values[1] = "5";
    form.report = form.reportShown = ReportPageOf(sites[0]);
    const SettingsOutcome outcome = Apply(form);
    ASSERT_TRUE(outcome.applied);
    for (const SiteRecord& site : sites) {
        EXPECT_EQ(site.intervalUnit, kIntervalMinutes);
        EXPECT_EQ(site.intervalSeconds, 300);
    }
    // Site 1's engine copy ran every 300 seconds already.
    EXPECT_EQ(outcome.intervalChanged, (std::vector<int>{0, 2}));
    EXPECT_EQ(outcome.addressSite, -1);

    std::vector<SiteRecord> none;
    EXPECT_TRUE(ApplySettings(none, form, [](int) { return 0u; }).applied);
}

TEST_F(SiteSettingsApply, OneSiteToTwoHours) {
    SettingsForm form = FormFor(1);
    form.monitor.unit = kIntervalHours;
    form.monitor.values[2] = "2";
    const SettingsOutcome outcome = Apply(form);
    ASSERT_TRUE(outcome.applied);
    EXPECT_EQ(sites[1].intervalSeconds, 7200);
    EXPECT_EQ(outcome.intervalChanged, std::vector<int>{1});
    EXPECT_EQ(sites[0].intervalUnit, kIntervalDefault);
    EXPECT_EQ(MonitorPageOf(sites[1]).values[2], "2");
}

TEST_F(SiteSettingsApply, IntervalOutOfRangeRefusesAndChangesNothing) {
    SettingsForm form = FormFor(0);
    form.report.alertOnLoss = false;  // would change the record if Apply went on
    form.monitor.unit = kIntervalSeconds;
    form.monitor.values[0] = "9";
    const std::vector<SiteRecord> before = sites;
    SettingsOutcome outcome = Apply(form);
    EXPECT_FALSE(outcome.applied);
    EXPECT_EQ(outcome.refusal.messageId, 231);
    EXPECT_EQ(outcome.refusal.field, SettingsField::kSeconds);
    EXPECT_EQ(std::memcmp(sites.data(), before.data(), sites.size() * sizeof(SiteRecord)), 0);

    // A minutes field the user never filled would make an interval of 0 seconds.
    form.monitor.unit = kIntervalMinutes;
    EXPECT_EQ(Apply(form).refusal.messageId, 235);
    EXPECT_EQ(sites[0].alertOnLoss, 1);

    // The seconds field is checked only with its own radio.
    form.monitor.values[1] = "5";
    EXPECT_TRUE(Apply(form).applied);
}

TEST_F(SiteSettingsApply, FieldsBehindAnUncheckedBoxKeepTheirValues) {
    sites[0].logAllDetail = 0;
    sites[0].alertMinutes = 7;
    SettingsForm form = FormFor(0);
    form.report.logEnabled = false;
    form.report.logAllDetail = true;
    form.report.autoDeleteLogs = false;
    form.report.alertOnLoss = false;
    form.report.alertMinutes = "30";
    ASSERT_TRUE(Apply(form).applied);
    EXPECT_EQ(sites[0].logEnabled, 0);
    EXPECT_EQ(sites[0].logAllDetail, 0);
    EXPECT_EQ(sites[0].autoDeleteLogs, 1);
    EXPECT_EQ(sites[0].alertMinutes, 7);
}

TEST_F(SiteSettingsApply, UnchangedUrlPageKeepsTheAddress) {
    sites[1] = Site("shop", "shop.test/cart.asp?id=3&x=y");
    const std::string address = sites[1].fetchUrl;
    const SettingsOutcome outcome = Apply(FormFor(1));
    ASSERT_TRUE(outcome.applied);
    EXPECT_EQ(std::string(sites[1].fetchUrl), address);
    EXPECT_EQ(std::count(address.begin(), address.end(), '?'), 1);
    EXPECT_EQ(outcome.addressSite, -1);
}

TEST_F(SiteSettingsApply, ProtocolPortAndCredentialsReachTheAddress) {
    const std::string old = sites[2].fetchUrl;
    SettingsForm form = FormFor(2);
    form.url.protocol = 2;
    form.url.port = "";  // the scheme's default
    SettingsOutcome outcome = Apply(form);
    ASSERT_TRUE(outcome.applied);
    EXPECT_STREQ(sites[2].fetchUrl, "https://example.com");
    EXPECT_EQ(outcome.addressSite, 2);
    EXPECT_EQ(outcome.oldAddress, old);

    form.url.port = "8443";
    form.url.authentication = true;
    form.url.user = "ann";
    form.url.password = "secret";
    ASSERT_TRUE(Apply(form).applied);
    EXPECT_STREQ(sites[2].fetchUrl, "https://ann:secret@example.com:8443");

    // Unchecking the box takes the credentials away, so a reopened page shows it unchecked.
    form.url.authentication = false;
    ASSERT_TRUE(Apply(form).applied);
    EXPECT_STREQ(sites[2].fetchUrl, "https://example.com:8443");
    EXPECT_FALSE(UrlPageOf(sites[2]).authentication);
}

TEST_F(SiteSettingsApply, UrlPageRefusalsKeepTheOtherPagesChanges) {
    UrlFields noPassword = UrlPageOf(sites[0]);
    noPassword.authentication = true;
    noPassword.user = "ann";
    // Full fields compose past fetchUrl's 255 characters.
    const UrlFields tooLong{std::string(200, 'a'), 2, "65535", true, std::string(20, 'u'),
                            std::string(20, 'p')};
    for (const auto& [url, messageId] : {std::pair{noPassword, 220}, std::pair{tooLong, 0}}) {
        const SiteRecord before = sites[0];
        SettingsForm form = FormFor(0);
        form.monitor.unit = kIntervalMinutes;
        form.monitor.values[1] = "2";
        form.url = url;
        const SettingsOutcome outcome = Apply(form);
        EXPECT_FALSE(outcome.applied) << messageId;
        EXPECT_EQ(outcome.refusal.messageId, messageId);
        EXPECT_TRUE(outcome.refusal.Refuses());
        EXPECT_EQ(sites[0].intervalSeconds, 120) << messageId;
        EXPECT_EQ(std::memcmp(&sites[0].url, &before.url, sizeof(UrlParts)), 0) << messageId;
        EXPECT_STREQ(sites[0].fetchUrl, before.fetchUrl) << messageId;
    }
}

}  // namespace
}  // namespace wexfold
