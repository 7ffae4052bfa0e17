// The site commands in a folder of their own, against the add and settings dialogs' rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "core/server/SiteCommands.h"
#include "core/shell/Menus.h"
#include "core/shell/SiteRename.h"
#include "core/shell/SiteSettings.h"
#include "core/sites/NewSiteForm.h"
#include "core/sites/SiteListFile.h"
#include "core/text/StringTable.h"
#include "core/text/TextFormat.h"
#include "fixtures/TempFolder.h"

namespace wexfold::testing {
namespace {

class SiteCommandTest : public ::testing::Test {
  protected:
    SiteCommandTest() {
        std::filesystem::current_path(folder.Path());
        std::ofstream("pw") << "s3cret-pw\n";
    }
    ~SiteCommandTest() override { std::filesystem::current_path(folder.Path().parent_path()); }

    int Run(const std::vector<std::string>& args, const std::string& input = {}) {
        out.str("");
        err.str("");
        std::istringstream in(input);
        return RunSiteCommand(args, in, out, err, clock);
    }

    std::vector<SiteRecord> Sites() {
        std::vector<SiteRecord> sites;
        LoadSiteList({}, sites, {});
        return sites;
    }

    TempFolder folder;
    ManualClock clock{1773124200};  // 2026-03-10 12:00 in the tests' time zone
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(SiteCommandTest, RefusesWhatTheDialogsRefuseAndChangesNothing) {
    ASSERT_EQ(Run({"--add", "home", "home.test"}), 0) << err.str();
    const std::string before = FileText("siteurl");
    const std::string letters = Text(223);
    struct Case {
        std::vector<std::string> args;
        std::string input;
        std::string message;
    };
    const std::vector<Case> cases = {
        // The add dialog: the typing limits, then the checks of OK.
        {{"--add", "a", ""}, "", Text(218)},
        {{"--add", "a", "h.test:70000"}, "", FormatText(Text(224), 65535)},
        {{"--add", "a", "h.test", "--user", "bob"}, "", Text(220)},
        {{"--add", "a", "h.test", "--password-file", "pw"}, "", Text(219)},
        {{"--add", "", "h.test"}, "", Text(221)},
        {{"--add", "home", "h.test"}, "", FormatText(Text(222), "home")},
        {{"--add", "..", "h.test"}, "", FormatText(Translate(kUnusableSiteName), "..")},
        {{"--add", "a/b", "h.test"}, "", FormatText(Translate(kUnusableSiteName), "a/b")},
        {{"--add", "elevenbytes", "h.test"}, "", FormatText(letters.c_str(), 10)},
        {{"--add", "a", std::string(101, 'd')}, "", FormatText(letters.c_str(), 100)},
        {{"--add", "a", "h", "--user", std::string(21, 'u'), "--password-file", "pw"},
         "",
         FormatText(letters.c_str(), 20)},
        {{"--add", "a", "h", "--user", "u", "--password-file", "-"},
         std::string(21, 'p') + "\n",
         FormatText(letters.c_str(), 20)},
        // The settings dialog.
        {{"--set", "home", "--interval", "9s"}, "", Text(231)},
        {{"--set", "home", "--interval", "61s"}, "", Text(236)},
        {{"--set", "home", "--interval", "0m"}, "", Text(235)},
        {{"--set", "home", "--interval", "61m"}, "", Text(235)},
        {{"--set", "home", "--interval", "13h"}, "", Text(234)},
        {{"--set", "home", "--alert", "61"}, "", Text(233)},
        {{"--set", "home", "--url", ""}, "", Text(218)},
        {{"--set", "home", "--url", "h.test:65536"}, "", Text(232)},
        {{"--set", "home", "--url", std::string(201, 'd')}, "", FormatText(letters.c_str(), 200)},
        {{"--set", "home", "--user", "bob"}, "", Text(220)},
        {{"--set", "home", "--password-file", "pw"}, "", Text(219)},
        // What only a command line can get wrong.
        {{"--set", "nobody", "--log", "off"}, "", "no site is named 'nobody'"},
        {{"--remove", "nobody"}, "", "no site is named 'nobody'"},
        {{"--add", "a", "gopher://h"},
         "",
         "'gopher' is not a protocol Wexfold watches: give "
         "http://, https:// or ftp://"},
        {{"--add", "a", "http://u:pw@h"},
         "",
         "give the user name with --user and the password "
         "with --password-file, not in the address"},
        {{"--add", "a", "h:8x"}, "", "'8x' is not a port number"},
        {{"--add", "a", "h", "--password-file", "missing"},
         "",
         "the password file missing cannot be read: No such file or directory"},
        {{"--add", "a", "h", "--url", "x"}, "", "--url does not go with --add"},
        {{"--set", "home"}, "", "--set needs an option to change"},
        {{"--set", "home", "--interval", "5x"},
         "",
         "--interval takes N, Ns, Nm, Nh or default, not '5x'"},
        {{"--set", "home", "--log", "some"}, "", "--log takes all, broken or off, not 'some'"},
        {{"--set", "home", "--alert", "1", "--no-alert"},
         "",
         "--alert and --no-alert exclude each other"},
        {{"--start", "home", "--all"}, "", "usage: wexfold --start NAME|--all"},
        {{"--import", "missing.wxf"}, "", "missing.wxf cannot be read: No such file or directory"},
        {{"--list", "--frobnicate"}, "", "unknown option '--frobnicate'"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.args, c.input), kCommandRefused) << c.args[0] << " " << c.args[1];
        EXPECT_EQ(err.str().substr(0, err.str().find('\n')), "wexfold: " + c.message);
        EXPECT_EQ(out.str(), "");
    }
    EXPECT_EQ(FileText("siteurl"), before);
}

TEST_F(SiteCommandTest, ListIsTheListTheDialogsMake) {
    for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{
             {"--add", "shop", "https://shop.test/page.asp?id=3"},
             {"--add", "Shop", "ftp://files.test:2121/pub", "--user", "joe", "--password-file",
              "pw", "--interval", "5m", "--alert", "7", "--log", "broken"},
             {"--add", "ip", "10.0.0.1:/status?full", "--interval", "2h", "--no-alert", "--log",
              "off"},
             {"--set", "Shop", "--url", "ftp://files.test/other", "--interval", "30s"}}) {
        ASSERT_EQ(Run(command), 0) << err.str();
    }

    // The same input typed into the add dialog, then the settings dialog opened on the site.
    std::vector<SiteRecord> sites;
    for (const NewSiteFields& fields :
         {NewSiteFields{"shop", 2, "443", "shop.test/page.asp?id=3", false, "", ""},
          NewSiteFields{"Shop", 1, "2121", "files.test/pub", true, "joe", "s3cret-pw"},
          NewSiteFields{"ip", 0, "", "10.0.0.1/status?full", false, "", ""}}) {
        const FormVerdict verdict = CheckNewSite(fields, sites);
        ASSERT_EQ(verdict.messageId, 0) << verdict.message;
        sites.push_back(verdict.record);
        ReadyNewSite(sites.back());
    }
    const auto apply = [&sites](int site, int unit, const char* value, bool report,
                                const std::function<void(SettingsForm&)>& fill) {
        SettingsForm form;
        form.monitorSite = site;
        form.reportSite = report ? site : -1;
        form.monitorShown = MonitorPageOf(sites[static_cast<std::size_t>(site)]);
        form.reportShown = ReportPageOf(sites[static_cast<std::size_t>(site)]);
        form.monitor = form.monitorShown;
        form.monitor.unit = unit;
        form.monitor.values[static_cast<std::size_t>(unit - 1)] = value;
        form.report = ReportPageOf(sites[static_cast<std::size_t>(site)]);
        form.monitor.allSites = form.report.allSites = false;
        fill(form);
        ASSERT_TRUE(ApplySettings(sites, form, [](int) { return 0u; }).applied);
    };
    apply(1, kIntervalMinutes, "5", true, [](SettingsForm& form) {
        form.report.alertMinutes = "7";
        form.report.logAllDetail = false;
    });
    apply(2, kIntervalHours, "2", true, [](SettingsForm& form) {
        form.report.alertOnLoss = false;
        form.report.logEnabled = false;
    });
    apply(1, kIntervalSeconds, "30", false, [&sites](SettingsForm& form) {
        form.urlSite = 1;
        form.url = UrlPageOf(sites[1]);
        form.url.address = "files.test/other";
        form.url.port = "21";
    });
    ASSERT_TRUE(SaveSiteList(sites, "dialogs"));
    EXPECT_TRUE(FileText("siteurl") == FileText("dialogs"));

    // Every added site's log opened with the interval it runs with.
    EXPECT_EQ(FileText("log/Shop/03102026"), "* 300 seconds interval time.\r\r\n");
    ASSERT_EQ(Run({"--list"}), 0);
    EXPECT_EQ(
        out.str(),
        "NAME        ADDRESS                          INTERVAL  STATE    OPTIONS\n"
        "shop        https://shop.test/page.asp?id=3  default   active   alert, log all, "
        "delete monthly\n"
        "Shop        ftp://joe@files.test/other       30s       active   alert after 7 "
        "min, log broken, delete monthly\n"
        "ip          http://10.0.0.1:0/status?full    2h        active   no alert, log off\n");
}

TEST_F(SiteCommandTest, PasswordIsReadButNeverShown) {
    ASSERT_EQ(Run({"--add", "a", "a.test", "--user", "joe", "--password-file", "pw"}), 0);
    ASSERT_EQ(Run({"--add", "b", "b.test", "--user", "ann", "--password-file", "-"},
                  "from-stdin\r\nsecond line\n"),
              0);
    EXPECT_EQ(out.str() + err.str(), "");
    std::vector<SiteRecord> sites = Sites();
    EXPECT_STREQ(sites[0].url.password, "s3cret-pw");
    EXPECT_STREQ(sites[1].url.password, "from-stdin");
    EXPECT_STREQ(sites[1].fetchUrl, "http://ann:from-stdin@b.test");

    ASSERT_EQ(Run({"--set", "a", "--password-file", "-"}, "changed\n"), 0);
    EXPECT_STREQ(Sites()[0].url.password, "changed");
    for (const bool json : {false, true}) {
        ASSERT_EQ(Run(json ? std::vector<std::string>{"--list", "--json"}
                           : std::vector<std::string>{"--list"}),
                  0);
        EXPECT_NE(out.str().find("http://ann@b.test"), std::string::npos) << out.str();
        for (const char* secret : {"s3cret", "from-stdin", "changed"}) {
            EXPECT_EQ(out.str().find(secret), std::string::npos) << out.str();
        }
    }
    ASSERT_EQ(Run({"--set", "b", "--no-user"}), 0);
    EXPECT_STREQ(Sites()[1].fetchUrl, "http://b.test");
}

TEST_F(SiteCommandTest, StartStopRemoveExportAndImport) {
    ASSERT_EQ(Run({"--add", "a", "a.test"}), 0);
    ASSERT_EQ(Run({"--add", "b", "b.test"}), 0);
    ASSERT_EQ(Run({"--stop", "--all"}), 0);
    ASSERT_EQ(Run({"--start", "b"}), 0);
    std::vector<SiteRecord> sites = Sites();
    EXPECT_EQ(sites[0].active * 10 + sites[0].listImage, 1);
    EXPECT_EQ(sites[1].active * 10 + sites[1].listImage, 10);

    ASSERT_EQ(Run({"--export", "both.wxf"}), 0);
    EXPECT_EQ(FileText("both.wxf"), FileText("siteurl"));
    ASSERT_EQ(Run({"--remove", "a"}), 0);
    ASSERT_EQ(Run({"--set", "b", "--interval", "1h"}), 0);
    EXPECT_EQ(Run({"--import", "both.wxf"}), kCommandRefused);
    EXPECT_NE(err.str().find("named 'b' already"), std::string::npos) << err.str();
    ASSERT_EQ(Run({"--import", "both.wxf", "--keep"}), 0) << err.str();
    sites = Sites();
    ASSERT_EQ(sites.size(), 2u);
    EXPECT_EQ(SiteNameText(sites[1]), "a");
    EXPECT_EQ(sites[0].intervalSeconds, 3600);
    ASSERT_EQ(Run({"--import", "both.wxf", "--replace"}), 0);
    EXPECT_EQ(Sites()[0].intervalSeconds, 10);

    // The add command stops at 256 sites; an import reports those it drops there.
    sites.assign(kMaxSites, NewSiteRecord());
    for (std::size_t i = 0; i < sites.size(); ++i) ApplyRename(sites[i], std::to_string(i));
    ASSERT_TRUE(SaveSiteList(sites));
    EXPECT_EQ(Run({"--add", "one-more", "x.test"}), kCommandRefused);
    EXPECT_EQ(err.str(), "wexfold: You can't add more than 256 urls!\n");
    ASSERT_EQ(Run({"--import", "both.wxf"}), 0);
    EXPECT_EQ(err.str(), "wexfold: You can't add more than 256 urls!\n");
    EXPECT_EQ(Sites().size(), kMaxSites);
}

}  // namespace
}  // namespace wexfold::testing
