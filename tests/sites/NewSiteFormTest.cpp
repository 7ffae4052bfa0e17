// The checks of the add-site form in their order, and the cuts its fields make while typing.
// Every refusal and the records it makes are also checked through the site commands
// (tests/server), which run the same functions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/shell/SiteRename.h"
#include "core/sites/NewSiteForm.h"
#include "core/sites/SiteAddress.h"

namespace wexfold {
namespace {

NewSiteFields GoodFields() {
    return {"shop", 0, "80", "shop.test/page.asp?id=3", false, "", ""};
}

std::vector<SiteRecord> SitesNamed(const std::vector<std::string>& names) {
    std::vector<SiteRecord> sites;
    for (const std::string& name : names) {
        sites.push_back(NewSiteRecord());
        EXPECT_TRUE(ApplyRename(sites.back(), name));
    }
    return sites;
}

std::string Composed(const SiteRecord& record) {
    char buffer[SiteRecord::kFetchUrlSize];
    EXPECT_TRUE(ComposeAddress(record.url, buffer, sizeof buffer));
    return buffer;
}

TEST(NewSiteForm, ChecksRunInOrderAndFocusTheFieldAtFault) {
    const std::vector<SiteRecord> sites = SitesNamed({"home"});
    // Every field wrong; each step mends the field the previous verdict named.
    NewSiteFields fields{"", 0, "70000", "", true, "", ""};
    struct Step {
        int id;
        FormField focus;
        void (*mend)(NewSiteFields&);
    };
    const std::vector<Step> steps = {
        {218, FormField::kDomain, [](NewSiteFields& f) { f.domain = "home.test"; }},
        {224, FormField::kPort, [](NewSiteFields& f) { f.port = "8080"; }},
        {219, FormField::kUser, [](NewSiteFields& f) { f.user = "bob"; }},
        {220, FormField::kPassword, [](NewSiteFields& f) { f.password = "pw"; }},
        {221, FormField::kName, [](NewSiteFields& f) { f.name = "home"; }},
        {222, FormField::kName, [](NewSiteFields& f) { f.name = ".."; }},
        {kUnusableNameMessage, FormField::kName, [](NewSiteFields& f) { f.name = "home2"; }},
    };
    for (const Step& step : steps) {
        const FormVerdict verdict = CheckNewSite(fields, sites);
        EXPECT_EQ(verdict.messageId, step.id);
        EXPECT_EQ(verdict.focus, step.focus) << step.id;
        EXPECT_FALSE(verdict.message.empty()) << step.id;
        step.mend(fields);
    }
    const FormVerdict accepted = CheckNewSite(fields, sites);
    EXPECT_EQ(accepted.messageId, 0);
    EXPECT_EQ(accepted.focus, FormField::kNone);
    EXPECT_EQ(SiteNameText(accepted.record), "home2");
    EXPECT_EQ(Composed(accepted.record), "http://bob:pw@home.test:8080");
}

TEST(NewSiteForm, CredentialsAreReadOnlyWithAuthentication) {
    NewSiteFields fields = GoodFields();
    fields.user = "bob";
    fields.password = "secret";
    FormVerdict verdict = CheckNewSite(fields, {});
    ASSERT_EQ(verdict.messageId, 0);
    EXPECT_STREQ(verdict.record.url.userName, "");
    EXPECT_STREQ(verdict.record.url.password, "");

    fields.authentication = true;
    verdict = CheckNewSite(fields, {});
    ASSERT_EQ(verdict.messageId, 0);
    EXPECT_EQ(Composed(verdict.record), "http://bob:secret@shop.test/page.asp?id=3");
}

TEST(NewSiteForm, CutsKeepWholeCharacters) {
    const std::string mixed = "h\xC3\xA9\xE7\xBD\x91\xF0\x9F\x98\x80z";  // h é 网 😀 z
    EXPECT_EQ(CutToLimit(mixed, 0), "");
    EXPECT_EQ(CutToLimit(mixed, 2), "h\xC3\xA9");
    EXPECT_EQ(CutToLimit(mixed, 4), "h\xC3\xA9\xE7\xBD\x91\xF0\x9F\x98\x80");
    EXPECT_EQ(CutToLimit(mixed, 5), mixed);
    EXPECT_EQ(CutToLimit(mixed, 50), mixed);
    EXPECT_EQ(CutToLimit(std::string(101, 'd'), kDomainLimit), std::string(100, 'd'));

    EXPECT_EQ(CutToBytes("abcdefghijk", kNameLimit), "abcdefghij");
    EXPECT_EQ(CutToBytes(mixed, 3), "h\xC3\xA9");
    EXPECT_EQ(CutToBytes(mixed, 5), "h\xC3\xA9");  // 网 would end past byte 5
    EXPECT_EQ(CutToBytes(mixed, 6), "h\xC3\xA9\xE7\xBD\x91");
    EXPECT_EQ(CutToBytes(mixed, 9), "h\xC3\xA9\xE7\xBD\x91");
    EXPECT_EQ(CutToBytes(mixed, 11), mixed);
    // Four three-byte characters are twelve bytes: the name keeps three.
    EXPECT_EQ(CutToBytes("\xE7\xBD\x91\xE7\xBD\x91\xE7\xBD\x91\xE7\xBD\x91", kNameLimit),
              "\xE7\xBD\x91\xE7\xBD\x91\xE7\xBD\x91");
}

TEST(NewSiteForm, PortValues) {
    EXPECT_EQ(PortValue(""), 0);
    EXPECT_EQ(PortValue("0080"), 80);
    EXPECT_EQ(PortValue("65535"), 65535);
    EXPECT_EQ(PortValue("65536"), std::nullopt);
    EXPECT_EQ(PortValue("99999999999999999999"), std::nullopt);
    EXPECT_EQ(PortValue("8a"), std::nullopt);
    EXPECT_EQ(PortValue("-1"), std::nullopt);
}

}  // namespace
}  // namespace wexfold
