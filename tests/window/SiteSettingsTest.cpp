// The advanced settings dialog's rules without widgets. Their messages are the command-line
// table's (tests/server) and their wiring the dialog's (tests/app); these are the rules
// neither reaches.
#include <gtest/gtest.h>

#include <cstring>

#include "core/sites/SiteAddress.h"
#include "core/sites/SiteRename.h"
#include "core/window/SiteSettings.h"

namespace wexfold {
namespace {

SiteRecord Site(const char* name, const char* address = "example.com") {
    SiteRecord site = NewSiteRecord();
    EXPECT_TRUE(ApplyRename(site, name) && ParseHostText(address, site.url) &&
                ComposeFetchUrl(site));
    return site;
}

class SiteSettingsApply : public ::testing::Test {
  protected:
    // The form of the dialog opened on site 0.
    SettingsForm Form() {
        SettingsForm form;
        form.monitorSite = form.reportSite = form.urlSite = 0;
        form.monitor = form.monitorShown = MonitorPageOf(sites[0]);
        form.report = form.reportShown = ReportPageOf(sites[0]);
        form.monitor.allSites = form.report.allSites = false;
        form.url = UrlPageOf(sites[0]);
        return form;
    }
    SettingsOutcome Apply(const SettingsForm& form) {
        return ApplySettings(sites, form, [this](int site) { return running.at(site); });
    }

    std::vector<SiteRecord> sites{Site("home", "home.test/cart.asp?id=3&x=y"), Site("shop"),
                                  Site("mirror")};
    std::vector<std::uint32_t> running{10, 300, 10};  // the engine's intervals
};

TEST_F(SiteSettingsApply, PagesOfOddRecordsTypingAndOnlyWhatTheUserChangedApplied) {
    SiteRecord site = sites[0];
    site.intervalUnit = 7;  // unknown: shown as the default interval
    EXPECT_EQ(MonitorPageOf(site).unit, kIntervalDefault);
    ASSERT_TRUE(AssignScheme(site.url, "HTTP"));  // schemes match exactly
    EXPECT_EQ(UrlPageOf(site).protocol, -1);
    EXPECT_EQ(PortAfterProtocol("8080", 0, 2), "8080");
    // A typed number saturates instead of overflowing into the range.
    EXPECT_EQ(CheckTyped(SettingsField::kPort, "99999999999999").text, "65535");
    // One hour or minute is the least accepted as typed.
    EXPECT_FALSE(CheckTyped(SettingsField::kHours, "1").message.Refuses() ||
                 CheckTyped(SettingsField::kMinutes, "1").message.Refuses());

    SettingsForm form = Form();
    form.monitor.allSites = true;
    form.monitor.unit = kIntervalMinutes;
    form.monitor.values[1] = "5";
    EXPECT_EQ(Apply(form).intervalChanged, (std::vector<int>{0, 2}));
    // Unchanged, the URL Info page keeps the address as it was.
    EXPECT_STREQ(sites[0].fetchUrl, "http://home.test/cart.asp?id=3&x=y");

    form = Form();
    form.report.alertOnLoss = false;
    form.monitor.unit = kIntervalSeconds;
    form.monitor.values[0] = "9";
    const std::vector<SiteRecord> before = sites;
    EXPECT_EQ(Apply(form).refusal.messageId, 231);
    EXPECT_EQ(std::memcmp(sites.data(), before.data(), sites.size() * sizeof(SiteRecord)), 0);

    // The fields behind an unchecked box keep their values.
    sites[0].logAllDetail = 0;
    sites[0].alertMinutes = 7;
    form = Form();
    form.report = {false, "30", false, true, false, false};
    ASSERT_TRUE(Apply(form).applied);
    EXPECT_EQ(std::vector<int>({sites[0].logEnabled, sites[0].logAllDetail, sites[0].autoDeleteLogs,
                                sites[0].alertOnLoss, sites[0].alertMinutes}),
              std::vector<int>({0, 0, 1, 0, 7}));

    // The URL Info page composes the address, or refuses with the other pages applied.
    form = Form();
    form.url = {"example.com", 2, "8443", true, "ann", "secret"};
    ASSERT_TRUE(Apply(form).applied);
    EXPECT_STREQ(sites[0].fetchUrl, "https://ann:secret@example.com:8443");
    // Unchecking the box takes the credentials away, so a reopened page shows it unchecked.
    form.url.authentication = false;
    EXPECT_EQ(Apply(form).oldAddress, "https://ann:secret@example.com:8443");
    EXPECT_STREQ(sites[0].fetchUrl, "https://example.com:8443");

    // Full fields compose past fetchUrl's 255 characters: refused, the interval applied.
    form.monitor.unit = kIntervalMinutes;
    form.monitor.values[1] = "2";
    form.url = {std::string(200, 'a'), 2, "65535", true, std::string(20, 'u'),
                std::string(20, 'p')};
    EXPECT_TRUE(Apply(form).refusal.Refuses());
    EXPECT_EQ(sites[0].intervalSeconds, 120);
    EXPECT_STREQ(sites[0].fetchUrl, "https://example.com:8443");
}

}  // namespace
}  // namespace wexfold
