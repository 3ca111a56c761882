// The town figures as the panel will show them, read from feeds written into a private data/.
#include "city/feed_child.h"
#include "city/town_reading.h"
#include "city/city_state.h"
#include "city/feed_reading.h"
#include "city/panel_words.h"

#include "hostile_feeds.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The three lines the panel shows when no usable feed was read. expectNoFeed compares them one by
// one.
const char* const kNoFeedLines[3] = {
    "Cliquez ici pour afficher les informations relatives à votre ville.",
    "Pensez à paramétrer votre pare-feu de façon",
    "à autoriser le programme à accéder à internet.",
};

// workDir is declared first, so the temporary directory is the working directory before the other
// members are built, and is left only after they are destroyed. kCityFeedFile is then a path
// inside the test's own data/ folder.
class TownReadingTest : public ::testing::Test {
protected:
    ScopedWorkDir workDir;
    CityState city;    // the feed's facts as the loop takes them in
    TownLines report;  // and the panel's words for them

    // The working directory is the temporary one, so fixtures are resolved from workDir.previous,
    // the repository root the test was started from.
    fs::path fixture(const std::string& name) const {
        return workDir.previous / "tests/fixtures/city" / name;
    }
    // The file is truncated and written in binary, so the bytes land unchanged, embedded NULs and
    // bad encodings included, and nothing from an earlier write is left.
    void writeFeed(const std::string& text) const {
        std::ofstream(kCityFeedFile, std::ios::binary | std::ios::trunc) << text;
    }
    void useFixture(const std::string& name) const {
        // Overwriting lets a test put one fixture after another in the same place.
        fs::copy_file(fixture(name), kCityFeedFile, fs::copy_options::overwrite_existing);
    }
    // As the clock reads a changed file: on the worker, taken in by the loop, then worded.
    void read() {
        // The report is rebuilt after each adoption, so a test always checks the words for the
        // latest read. keyShown is passed so that key messages name the path the fixture's city
        // holds.
        adoptFeedReading(city, readFeedFile(city.paths));
        report = townLines(city.town, city.paths.keyShown);
    }
    void readFeed(const std::string& text) {
        writeFeed(text);
        read();
    }
    // What the reading wrote on standard error, libxml2's own words included.
    std::string readQuietly() {
        // Only the reading is captured, so a test can require that nothing was written (an empty
        // string) as well as what was written.
        testing::internal::CaptureStderr();
        read();
        return testing::internal::GetCapturedStderr();
    }
};

// A feed with town data: the headers, then whatever the case puts inside <data>.
std::string townFeed(const std::string& data) {
    // The headers set the day to 5, so a town title read through this helper ends in "(Jour 5)".
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<hordes><headers><game days=\"5\" "
           "datetime=\"2026-12-16 20:00:00\"/></headers><data>" +
           data + "</data></hordes>\n";
}

// The attributes are pasted in raw, so a case can give malformed values and odd names.
std::string bankItem(const std::string& attributes) {
    return "<item " + attributes + "/>";
}

// The names run c1 to cN in document order, so the first and last shown names reveal both the
// order and where the list was cut.
std::string citizens(int count) {
    std::string list = "<citizens>";
    for (int i = 1; i <= count; ++i) {
        list += "<citizen name=\"c" + std::to_string(i) + "\"/>";
    }
    return list + "</citizens>";
}

// The citizens' names as the panel shows them, each on its line after "- ".
std::vector<std::string> shownNames(const TownLines& report) {
    // Each line must start with "- ". The check runs per line, so a bad line is reported on its
    // own before the prefix is stripped.
    std::vector<std::string> names;
    for (const std::string& line : report.citizenLines) {
        EXPECT_EQ(line.rfind("- ", 0), 0u) << line;
        names.push_back(line.substr(2));
    }
    return names;
}

std::vector<bool> outsideFlags(const TownFacts& town) {
    // The flags follow the order of town.citizens, the same order as the shown lines.
    std::vector<bool> flags;
    for (const Citizen& citizen : town.citizens) {
        flags.push_back(citizen.outside);
    }
    return flags;
}

// Message lines are not checked here, so this serves both for no feed and for a feed error, which
// have different messages but the same empty data lines.
void expectNoData(const TownLines& report, const TownFacts& town) {
    EXPECT_EQ(report.titleLine, "");
    EXPECT_EQ(report.waterLine, "");
    EXPECT_EQ(report.gateLine, "");
    EXPECT_EQ(report.ownerLine, "");
    EXPECT_EQ(report.citizensLine, "");
    EXPECT_EQ(town.citizenCount, 0);
    EXPECT_TRUE(town.citizens.empty());
    EXPECT_TRUE(report.citizenLines.empty());
    for (const std::string& line : report.bankLines) {
        EXPECT_EQ(line, "");
    }
}

void expectNoFeed(const TownLines& report, const TownFacts& town) {
    // No feed means the NoFeed status, the three hint lines and no data lines, all together.
    EXPECT_EQ(town.status, TownStatus::NoFeed);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(report.messageLines[i], kNoFeedLines[i]);
    }
    expectNoData(report, town);
}

TEST_F(TownReadingTest, AWholeTownGivesEveryLine) {
    // The fixture gives every line at once. The expected names keep the order of the file's
    // citizen list.
    useFixture("town.xml");
    read();
    ASSERT_EQ(city.town.status, TownStatus::Ready);
    for (const std::string& line : report.messageLines) {
        EXPECT_EQ(line, "");
    }
    EXPECT_EQ(report.titleLine, "Forêt des Âmes (Jour 12)");
    EXPECT_EQ(report.dateLine, "Date : 2026-12-16 21:30:00");
    EXPECT_EQ(report.refreshLabel, "[Actualiser les données]");
    EXPECT_EQ(report.gateLine, "La porte est ouverte");
    EXPECT_EQ(report.waterLine, "- 163 rations d'eau");
    EXPECT_EQ(report.jerrycanLine, "- 5 jerrycans");
    EXPECT_EQ(report.defenceTotalLine, "Nous avons 213 points de défense :");
    EXPECT_EQ(report.defenceLines[0], "- Chantiers & évolutions : 117 points");
    EXPECT_EQ(report.defenceLines[1], "- Objets de défense : 28 points");
    EXPECT_EQ(report.defenceLines[2], "- Défenses personnelles : 58 points");
    EXPECT_EQ(report.bankLines[0], "- Regain de PA : 13 objets");
    EXPECT_EQ(report.bankLines[1], "- Objets de défense : 4 objets");
    EXPECT_EQ(report.bankLines[2], "- Armes : 3 objets");
    EXPECT_EQ(report.bankLines[3], "- Ressources basiques : 61 objets");
    EXPECT_EQ(report.bankLines[4], "- Ressources rares : 7 objets");
    EXPECT_EQ(report.citizensLine, "3 citoyens en vie :");
    EXPECT_EQ(city.town.citizenCount, 3);
    EXPECT_EQ(shownNames(report), (std::vector<std::string>{"Zoé", "Bastien", "Maëlle"}));
}

TEST_F(TownReadingTest, NoUsableFileGivesTheFirewallHint) {
    // No file at all has not been written yet in this directory, and it gives the hint just like a
    // broken one.
    read();
    expectNoFeed(report, city.town);

    // These are an empty file, a file cut off inside an attribute, text that is not XML, and
    // mismatched tags. Each must write something to standard error and still leave only the hint.
    for (const char* text : {"", "<?xml version=\"1.0\"?>\n<hordes><data><city city=\"Coupée\" wat",
                             "pas du XML du tout", "<hordes></data></hordes>"}) {
        SCOPED_TRACE(text);
        writeFeed(text);
        EXPECT_NE(readQuietly(), "");
        expectNoFeed(report, city.town);
    }
}

TEST_F(TownReadingTest, AReadReplacesEverythingTheLastOneFound) {
    useFixture("town.xml");
    read();
    ASSERT_EQ(city.town.status, TownStatus::Ready);
    // After a good read, a removed file must give NoFeed and not keep the town from before.
    fs::remove(kCityFeedFile);
    read();
    expectNoFeed(report, city.town);
    useFixture("not_in_game.xml");
    read();
    EXPECT_EQ(city.town.status, TownStatus::FeedError);
    // A feed error uses only two message lines, so the third, set by the no-feed read just before,
    // must be cleared.
    EXPECT_EQ(report.messageLines[2], "");
    useFixture("town.xml");
    read();
    EXPECT_EQ(city.town.status, TownStatus::Ready);
    EXPECT_EQ(report.citizenLines.size(), 3u);
}

TEST_F(TownReadingTest, AnErrorCodeHidesWhateverTownDataCameWithIt) {
    // The same town data is placed before and after the error element in different rows, so its
    // position does not decide anything.
    const std::string town = "<data><city city=\"Ville\" water=\"3\" door=\"1\"/>" + citizens(2) + "</data>";
    struct Case {
        std::string feed;
        std::string code;
    };
    // Any code attribute, even an empty one, makes a feed error, and the code is kept exactly as
    // written: a trailing space, other case and longer codes included.
    const Case cases[] = {
        {"<hordes><error code=\"not_in_game\"/></hordes>", "not_in_game"},
        {"<hordes><error code=\"not_in_game\"/>" + town + "</hordes>", "not_in_game"},
        {"<hordes>" + town + "<error code=\"horde_attacking\"/></hordes>", "horde_attacking"},
        {"<hordes><error code=\"horde_attacking\"/></hordes>", "horde_attacking"},
        {"<hordes><error code=\"invalid_keys\"/></hordes>", "invalid_keys"},
        {"<hordes><error code=\"user_not_found\"/></hordes>", "user_not_found"},
        {"<hordes><error code=\"version_check\"/></hordes>", "version_check"},
        {"<hordes><error code=\"xml_not_found\"/></hordes>", "xml_not_found"},
        {"<hordes><error code=\"maintenance\"/></hordes>", "maintenance"},
        {"<hordes><error code=\"horde_attacking \"/></hordes>", "horde_attacking "},
        // Kept whole: neither a prefix nor another case is the code that means "not in town".
        {"<hordes><error code=\"not_in_game_yet\"/></hordes>", "not_in_game_yet"},
        {"<hordes><error code=\"NOT_IN_GAME\"/></hordes>", "NOT_IN_GAME"},
        {"<hordes><error code=\"\"/></hordes>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feed);
        readFeed(c.feed);
        EXPECT_EQ(city.town.status, TownStatus::FeedError);
        EXPECT_EQ(city.town.errorCode, c.code);
        EXPECT_EQ(report.messageLines[0], feedErrorMessage(c.code, city.paths.keyShown));
        // The second line offers a refresh no matter which code came back.
        EXPECT_EQ(report.messageLines[1], "Cliquez ici pour actualiser les données...");
        EXPECT_EQ(report.messageLines[2], "");
        expectNoData(report, city.town);
    }
}

TEST_F(TownReadingTest, ARefusedKeyNamesTheKeyFileTheReaderIsGiven) {
    writeFeed("<hordes><error code=\"invalid_keys\"/></hordes>");
    // The key path is set before the read, so the message is built from the path the reader is
    // given at that moment.
    city.paths.keyShown = "/home/joueur/.config/gloamwatch/cle.txt";
    read();
    EXPECT_EQ(city.town.errorCode, "invalid_keys");
    EXPECT_EQ(report.messageLines[0], feedErrorMessage("invalid_keys", "/home/joueur/.config/gloamwatch/cle.txt"));
}

TEST_F(TownReadingTest, ADocumentWhoseRootIsNotHordesIsNoFeed) {
    // The root must be named exactly "hordes", with no namespace prefix and in lower case. Each
    // rejection is reported with the same opening words.
    for (const char* text : {"<fill><p>Database error</p></fill>", "<html><body>Erreur</body></html>",
                             "<h:hordes xmlns:h=\"urn:x\"><data><city city=\"V\"/></data></h:hordes>",
                             "<Hordes><data><city city=\"V\"/></data></Hordes>"}) {
        SCOPED_TRACE(text);
        writeFeed(text);
        const std::string said = readQuietly();
        EXPECT_EQ(said.rfind("Fichier data/city_fr.xml illisible : pas un flux Hordes", 0), 0u) << said;
        expectNoFeed(report, city.town);
    }
    // The server's own error page fixture goes the same way: it is reported and shows the hint.
    useFixture("server_error_page.xml");
    EXPECT_NE(readQuietly(), "");
    expectNoFeed(report, city.town);
}

TEST_F(TownReadingTest, AFileThatIsNotAPlainFileIsNeverWaitedOn) {
    // A FIFO with no writer would block a plain open. endsWithoutAWriter allows five seconds, then
    // opens it for writing once to release a stuck read, so a read that blocks fails the test
    // instead of hanging it.
    ASSERT_EQ(mkfifo(kCityFeedFile, 0600), 0);
    std::string said;
    EXPECT_TRUE(endsWithoutAWriter(kCityFeedFile, [&] { said = readQuietly(); }));
    EXPECT_EQ(said.rfind("Fichier data/city_fr.xml illisible : ", 0), 0u) << said;
    expectNoFeed(report, city.town);

    fs::remove(kCityFeedFile);
    // A link to an endless device is not a regular file either, and a read that followed it would
    // never reach the end of the file.
    fs::create_symlink("/dev/zero", kCityFeedFile);
    EXPECT_TRUE(endsWithoutAWriter(kCityFeedFile, [&] { read(); }));
    expectNoFeed(report, city.town);
}

TEST_F(TownReadingTest, TheDownloadJudgesADocumentAsTheReaderDoes) {
    struct Case {
        std::string bytes;
        FeedContent content;
        std::string code;
    };
    // The checks on bytes and on a file must agree with each other and with the status the reader
    // gives. A bare <hordes/> counts as a town, and an error element counts only when it has a
    // code, even an empty one. A truncated document, another root, or one over kFeedSizeLimit is
    // NotAFeed.
    const Case cases[] = {
        {townFeed("<city city=\"V\"/>"), FeedContent::Town, ""},
        {"<hordes/>", FeedContent::Town, ""},
        {"<hordes><error/><data/></hordes>", FeedContent::Town, ""},
        {"<hordes><error code=\"horde_attacking\"/></hordes>", FeedContent::Error, "horde_attacking"},
        {"<hordes><data/><error code=\"\"/></hordes>", FeedContent::Error, ""},
        {"", FeedContent::NotAFeed, ""},
        {"<hordes><data>", FeedContent::NotAFeed, ""},
        {"<fill>Database error</fill>", FeedContent::NotAFeed, ""},
        {"\x1f\x8b\x08\x00", FeedContent::NotAFeed, ""},
        {"<hordes>" + std::string(kFeedSizeLimit, ' ') + "</hordes>", FeedContent::NotAFeed, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 60));
        const FeedCheck check = checkFeedDocument(c.bytes);
        EXPECT_EQ(check.content, c.content);
        EXPECT_EQ(check.errorCode, c.code);

        writeFeed(c.bytes);
        const FeedCheck fromFile = checkFeedFile(kCityFeedFile);
        EXPECT_EQ(fromFile.content, c.content);
        EXPECT_EQ(fromFile.errorCode, c.code);
        readQuietly();
        // This is the mapping under test: Town gives Ready, Error gives FeedError, and NotAFeed
        // gives NoFeed.
        const TownStatus shown = c.content == FeedContent::Town    ? TownStatus::Ready
                                   : c.content == FeedContent::Error ? TownStatus::FeedError
                                                                     : TownStatus::NoFeed;
        EXPECT_EQ(city.town.status, shown);
    }
    // A missing file and a FIFO are judged NotAFeed too, and the FIFO must not block the check.
    fs::remove(kCityFeedFile);
    EXPECT_EQ(checkFeedFile(kCityFeedFile).content, FeedContent::NotAFeed);
    ASSERT_EQ(mkfifo(kCityFeedFile, 0600), 0);
    EXPECT_TRUE(endsWithoutAWriter(kCityFeedFile, [&] {
        EXPECT_EQ(checkFeedFile(kCityFeedFile).content, FeedContent::NotAFeed);
    }));
}

TEST_F(TownReadingTest, AnErrorElementWithoutCodeLeavesTheTownShowing) {
    // An error element without a code is ignored. The missing day shows as "?".
    readFeed("<hordes><error/><data><city city=\"Ville\"/></data></hordes>");
    EXPECT_EQ(city.town.status, TownStatus::Ready);
    EXPECT_EQ(report.titleLine, "Ville (Jour ?)");
}

TEST_F(TownReadingTest, WaterCountsTheTownWellAndTheBankRations) {
    struct Case {
        std::string data;
        std::string waterLine;
        std::string jerrycanLine;
    };
    // Water is the well plus every bank item whose icon is water: 12 + 3 + 4 = 19. Jerrycans are
    // found by icon, or by an id equal to 58 as a number when there is no icon, so "58.0" and "58"
    // add up to 2 + 9 = 11 while "580" does not count. In the icon-path row a broken stack still
    // counts as water (128 + 30 + 8 = 166), and the 58 with a bone icon is not a jerrycan.
    const Case cases[] = {
        {"<city water=\"12\"/>", "- 12 rations d'eau", "- 0 jerrycan"},
        {"<city water=\"12\"/><bank>" + bankItem("img=\"water\" count=\"3\"") +
             bankItem("img=\"water\" count=\"4\"") + "</bank>",
         "- 19 rations d'eau", "- 0 jerrycan"},
        {"<city water=\"12\"/><bank>" + bankItem("id=\"58\" img=\"jerrycan\" count=\"5\"") + "</bank>",
         "- 12 rations d'eau", "- 5 jerrycans"},
        // Every jerrycan element counts; without an icon, an id is compared as a number.
        {"<city/><bank>" + bankItem("id=\"58.0\" count=\"2\"") + bankItem("id=\"58\" count=\"9\"") +
             "</bank>",
         "- 0 ration d'eau", "- 11 jerrycans"},
        // MyHordes: told by the icon, whatever its id; its 58 is another item.
        {"<city water=\"128\"/><bank>" +
             bankItem("id=\"1\" img=\"item/item_water.85230dbb.gif\" count=\"30\" broken=\"0\"") +
             bankItem("id=\"1\" img=\"item/item_water.gif\" count=\"8\" broken=\"1\"") +
             bankItem("id=\"48\" img=\"item/item_jerrycan.32385386.gif\" count=\"3\"") +
             bankItem("id=\"58\" img=\"item/item_bone.5d2c6f1a.gif\" count=\"7\"") + "</bank>",
         "- 166 rations d'eau", "- 3 jerrycans"},
        {"<city water=\"12\"/><bank>" + bankItem("id=\"580\" count=\"5\"") + "</bank>",
         "- 12 rations d'eau", "- 0 jerrycan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        readFeed(townFeed(c.data));
        ASSERT_EQ(city.town.status, TownStatus::Ready);
        EXPECT_EQ(report.waterLine, c.waterLine);
        EXPECT_EQ(report.jerrycanLine, c.jerrycanLine);
    }
}

TEST_F(TownReadingTest, TheGateIsOpenOnlyForExactlyOne) {
    struct Case {
        std::string data;
        bool open;
    };
    // Only the exact text "1" opens the gate; spaces, a leading zero or an empty value do not. The
    // first city element that has a door attribute decides, so a later "1" cannot undo an earlier
    // "0".
    const Case cases[] = {
        {"<city door=\"1\"/>", true},
        {"<city door=\"0\"/>", false},
        {"<city door=\" 1\"/>", false},
        {"<city door=\"1 \"/>", false},
        {"<city door=\"01\"/>", false},
        {"<city door=\"\"/>", false},
        {"<city/>", false},
        {"", false},
        // The first town element that says anything about its gate is the one that counts.
        {"<city city=\"sans porte\"/><city door=\"1\"/>", true},
        {"<city door=\"0\"/><city door=\"1\"/>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        readFeed(townFeed(c.data));
        ASSERT_EQ(city.town.status, TownStatus::Ready);
        EXPECT_EQ(report.gateLine, c.open ? "La porte est ouverte" : "La porte est fermée");
    }
}

TEST_F(TownReadingTest, DifferencesMayComeOutNegative) {
    // Regain is food plus drugs less water: 10 + 15 + 5 - 10 = 20. Basic resources are chosen by
    // icon whatever their category, so the Misc wood2 counts: 20 + 15 = 35. Rare is the Rsc total
    // less basic: 20 - 35 = -15.
    readFeed(townFeed("<city/><bank>" + bankItem("img=\"water\" cat=\"Food\" count=\"10\"") +
                      bankItem("img=\"meat\" cat=\"Food\" count=\"15\"") +
                      bankItem("img=\"drug\" cat=\"Drug\" count=\"5\"") +
                      bankItem("img=\"metal\" cat=\"Rsc\" count=\"20\"") +
                      bankItem("img=\"wood2\" cat=\"Misc\" count=\"15\"") + "</bank>"));
    EXPECT_EQ(report.bankLines[0], "- Regain de PA : 20 objets");
    EXPECT_EQ(report.bankLines[3], "- Ressources basiques : 35 objets");
    EXPECT_EQ(report.bankLines[4], "- Ressources rares : -15 objets");

    // Water that is not filed as food still comes off the food.
    readFeed(townFeed("<city/><bank>" + bankItem("img=\"water\" cat=\"Misc\" count=\"8\"") +
                      bankItem("cat=\"Drug\" count=\"3\"") + "</bank>"));
    // The water's Misc category does not keep it out of the subtraction: 3 - 8 = -5.
    EXPECT_EQ(report.bankLines[0], "- Regain de PA : -5 objets");
}

TEST_F(TownReadingTest, EachBasicResourceCountsOnceAmongTheSix) {
    std::string bank = "<bank>";
    int count = 1;
    // Counts double at each step (1, 2, ... 32), so a sum of 63 shows that each of the six icons
    // was added exactly once.
    for (const char* img : {"metal_bad", "metal", "metal_beam", "wood2", "wood_bad", "wood_beam"}) {
        bank += bankItem(std::string("cat=\"Rsc\" img=\"") + img + "\" count=\"" + std::to_string(count) + "\"");
        count *= 2;
    }
    // Look-alikes that are not among the six.
    bank += bankItem("cat=\"Rsc\" img=\"metal2\" count=\"100\"") +
            bankItem("cat=\"Rsc\" img=\"wood\" count=\"1000\"") + "</bank>";
    readFeed(townFeed("<city/>" + bank));
    EXPECT_EQ(report.bankLines[3], "- Ressources basiques : 63 objets");
    EXPECT_EQ(report.bankLines[4], "- Ressources rares : 1100 objets");
}

TEST_F(TownReadingTest, AnEmptyBankShowsZerosAndTheWellAlone) {
    // A missing bank and an empty one both give zeros, and every zero takes the singular.
    for (const char* bank : {"", "<bank/>"}) {
        SCOPED_TRACE(bank);
        readFeed(townFeed(std::string("<city water=\"42\"/>") + bank));
        EXPECT_EQ(report.waterLine, "- 42 rations d'eau");
        EXPECT_EQ(report.jerrycanLine, "- 0 jerrycan");
        EXPECT_EQ(report.bankLines[0], "- Regain de PA : 0 objet");
        EXPECT_EQ(report.bankLines[1], "- Objets de défense : 0 objet");
        EXPECT_EQ(report.bankLines[2], "- Armes : 0 objet");
        EXPECT_EQ(report.bankLines[3], "- Ressources basiques : 0 objet");
        EXPECT_EQ(report.bankLines[4], "- Ressources rares : 0 objet");
    }
}

TEST_F(TownReadingTest, CountsReadTheirLeadingInteger) {
    struct Case {
        const char* count;  // nullptr: no count attribute at all
        int expected;
    };
    // Counts are read as a leading decimal integer: whitespace and one sign are skipped, reading
    // stops at the first non-digit, hex is not read, and a sign followed by a space gives 0.
    // Values past int32 are held at its bounds.
    const Case cases[] = {
        {"7", 7},     {"7 ", 7},   {"7abc", 7},  {"", 0},          {nullptr, 0},
        {"1.5", 1},   {"abc7", 0}, {"  12", 12}, {"\t\n 3", 3},    {"+4", 4},
        {"-3", -3},   {"0x10", 0}, {"- 3", 0},   {"007", 7},       {"2147483647", 2147483647},
        {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count == nullptr ? "(absent)" : c.count);
        const std::string count = c.count == nullptr ? "" : std::string(" count=\"") + c.count + "\"";
        // The armour line is a sum over one item, so it shows the item's count as read.
        readFeed(townFeed("<city/><bank><item cat=\"Armor\"" + count + "/></bank>"));
        // The expected noun is singular for -1, 0 and 1 and plural otherwise, the same rule the
        // agreement test uses.
        EXPECT_EQ(report.bankLines[1], "- Objets de défense : " + std::to_string(c.expected) +
                                           (c.expected < 2 && c.expected > -2 ? " objet" : " objets"));
    }
}

TEST_F(TownReadingTest, FiguresAreThirtyTwoBitAndWrapAround) {
    struct Case {
        std::string defense;
        std::string lines[3];
    };
    // Row 1: 5 × 2 = 10. Row 2: base, buildings and upgrades make 1 + 2 + 3 = 6, homes and
    // guardians make 4 + 5 = 9, and items without itemsMul give 0. Row 3 wraps in 32 bits:
    // 2147483647 + 1 gives -2147483648, 65536 × 65536 = 2^32 gives 0, and -2147483648 - 1 gives
    // 2147483647. Row 4: 65537² leaves 131073 modulo 2^32.
    const Case cases[] = {
        {"items=\"5\" itemsMul=\"2\"",
         {"- Chantiers & évolutions : 0 point", "- Objets de défense : 10 points",
          "- Défenses personnelles : 0 point"}},
        {"base=\"1\" buildings=\"2\" upgrades=\"3\" items=\"7\" citizen_homes=\"4\" citizen_guardians=\"5\"",
         {"- Chantiers & évolutions : 6 points", "- Objets de défense : 0 point",
          "- Défenses personnelles : 9 points"}},
        {"base=\"2147483647\" buildings=\"1\" items=\"65536\" itemsMul=\"65536\" "
         "citizen_homes=\"-2147483648\" citizen_guardians=\"-1\"",
         {"- Chantiers & évolutions : -2147483648 points", "- Objets de défense : 0 point",
          "- Défenses personnelles : 2147483647 points"}},
        {"items=\"65537\" itemsMul=\"65537\"",
         {"- Chantiers & évolutions : 0 point", "- Objets de défense : 131073 points",
          "- Défenses personnelles : 0 point"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.defense);
        readFeed(townFeed("<city><defense total=\"1\" " + c.defense + "/></city>"));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(report.defenceLines[i], c.lines[i]);
        }
    }

    // The well plus the bank rations come to 2147483647 + 2147483647 + 2 = 2^32, which wraps to 0
    // and so takes the singular.
    readFeed(townFeed("<city water=\"2147483647\"/><bank>" + bankItem("img=\"water\" count=\"2147483647\"") +
                      bankItem("img=\"water\" count=\"2\"") + "</bank>"));
    EXPECT_EQ(report.waterLine, "- 0 ration d'eau");
}

// French agreement: the singular for 0 and 1 (and -1), the plural from 2 on, on every line with a count.
TEST_F(TownReadingTest, EveryCountAgreesWithItsNoun) {
    // A member pointer lets one table check a different line of the report in each row.
    struct Case {
        std::string data;  // inside <data>
        std::string TownLines::*line;
        const char* expected;
    };
    auto armour = [](const char* count) {
        return "<city/><bank>" + bankItem(std::string("cat=\"Armor\" count=\"") + count + "\"") + "</bank>";
    };
    // The defence total is shown as the feed wrote it, so "1.5" is not rounded and takes the
    // plural.
    const std::vector<Case> cases = {
        {"<city water=\"0\"/>", &TownLines::waterLine, "- 0 ration d'eau"},
        {"<city water=\"1\"/>", &TownLines::waterLine, "- 1 ration d'eau"},
        {"<city water=\"2\"/>", &TownLines::waterLine, "- 2 rations d'eau"},
        {"<city/><bank>" + bankItem("id=\"58\" count=\"1\"") + "</bank>", &TownLines::jerrycanLine, "- 1 jerrycan"},
        {"<city/><bank>" + bankItem("id=\"58\" count=\"2\"") + "</bank>", &TownLines::jerrycanLine, "- 2 jerrycans"},
        {"<city><defense total=\"0\"/></city>", &TownLines::defenceTotalLine, "Nous avons 0 point de défense :"},
        {"<city><defense total=\"1\"/></city>", &TownLines::defenceTotalLine, "Nous avons 1 point de défense :"},
        {"<city><defense total=\"2\"/></city>", &TownLines::defenceTotalLine, "Nous avons 2 points de défense :"},
        {"<city><defense total=\"10\"/></city>", &TownLines::defenceTotalLine, "Nous avons 10 points de défense :"},
        {"<city><defense total=\"1.5\"/></city>", &TownLines::defenceTotalLine, "Nous avons 1.5 points de défense :"},
        {"<city/>" + citizens(1), &TownLines::citizensLine, "1 citoyen en vie :"},
        {"<city/>" + citizens(2), &TownLines::citizensLine, "2 citoyens en vie :"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        readFeed(townFeed(c.data));
        ASSERT_EQ(city.town.status, TownStatus::Ready);
        EXPECT_EQ(report.*c.line, c.expected);
    }

    struct ArrayCase {
        std::string data;
        std::vector<std::string> defence;
        std::vector<std::string> bank;
    };
    // In the third row the water is taken off food (1 - 1 = 0), and the metal without a category
    // is still basic, so rare is 0 - 2 = -2.
    const std::vector<ArrayCase> arrays = {
        {"<city><defense base=\"1\" items=\"1\" itemsMul=\"1\" citizen_homes=\"1\"/></city><bank>" +
             bankItem("cat=\"Food\" count=\"1\"") + bankItem("cat=\"Armor\" count=\"1\"") +
             bankItem("cat=\"Weapon\" count=\"1\"") + bankItem("cat=\"Rsc\" img=\"metal\" count=\"1\"") +
             bankItem("cat=\"Rsc\" count=\"1\"") + "</bank>",
         {"- Chantiers & évolutions : 1 point", "- Objets de défense : 1 point",
          "- Défenses personnelles : 1 point"},
         {"- Regain de PA : 1 objet", "- Objets de défense : 1 objet", "- Armes : 1 objet",
          "- Ressources basiques : 1 objet", "- Ressources rares : 1 objet"}},
        {"<city><defense base=\"2\" items=\"2\" itemsMul=\"1\" citizen_guardians=\"2\"/></city><bank>" +
             bankItem("cat=\"Food\" count=\"2\"") + bankItem("cat=\"Armor\" count=\"2\"") +
             bankItem("cat=\"Weapon\" count=\"2\"") + bankItem("cat=\"Rsc\" img=\"wood2\" count=\"2\"") +
             bankItem("cat=\"Rsc\" count=\"1\"") + "</bank>",
         {"- Chantiers & évolutions : 2 points", "- Objets de défense : 2 points",
          "- Défenses personnelles : 2 points"},
         {"- Regain de PA : 2 objets", "- Objets de défense : 2 objets", "- Armes : 2 objets",
          "- Ressources basiques : 2 objets", "- Ressources rares : 1 objet"}},
        {"<city/><bank>" + bankItem("cat=\"Food\" img=\"water\" count=\"1\"") +
             bankItem("img=\"metal\" count=\"2\"") + "</bank>",
         {"- Chantiers & évolutions : 0 point", "- Objets de défense : 0 point",
          "- Défenses personnelles : 0 point"},
         {"- Regain de PA : 0 objet", "- Objets de défense : 0 objet", "- Armes : 0 objet",
          "- Ressources basiques : 2 objets", "- Ressources rares : -2 objets"}},
    };
    for (const ArrayCase& c : arrays) {
        SCOPED_TRACE(c.data);
        readFeed(townFeed(c.data));
        ASSERT_EQ(city.town.status, TownStatus::Ready);
        EXPECT_EQ(std::vector<std::string>(report.defenceLines.begin(), report.defenceLines.end()), c.defence);
        EXPECT_EQ(std::vector<std::string>(report.bankLines.begin(), report.bankLines.end()), c.bank);
    }
    // -1 takes the singular, like 1.
    readFeed(townFeed(armour("-1")));
    EXPECT_EQ(report.bankLines[1], "- Objets de défense : -1 objet");
}

TEST_F(TownReadingTest, CitizensAreCountedWholeAndNamedInOrderUpToAThousand) {
    // A hundred thousand fit under the size limit as short elements, and are still counted whole.
    for (int count : {0, 1, 2, 3, 40, 43, 1000, 1001, 1500, 100000}) {
        SCOPED_TRACE(count);
        readFeed(townFeed("<city/>" + citizens(count)));
        ASSERT_EQ(city.town.status, TownStatus::Ready);
        EXPECT_EQ(city.town.citizenCount, count);
        EXPECT_EQ(report.citizensLine, std::to_string(count) + (count < 2 ? " citoyen" : " citoyens") + " en vie :");
        // 1500 gives 1000 lines, 40 gives 40.
        const std::size_t kept = std::min(count, 1000);
        ASSERT_EQ(report.citizenLines.size(), kept);
        if (kept > 0) {
            EXPECT_EQ(shownNames(report).front(), "c1");
            EXPECT_EQ(shownNames(report).back(), "c" + std::to_string(kept));
        }
    }
    // Only citizens of the town's list count, not the feed's owner nor a citizen elsewhere.
    readFeed("<hordes><headers><owner><citizen name=\"moi\"/></owner></headers><data><city/>"
             "<citizens><citizen name=\"a\"/><dead name=\"b\"/><citizen name=\"c\"/></citizens>"
             "<expeditions><citizen name=\"d\"/></expeditions></data></hordes>");
    EXPECT_EQ(city.town.citizenCount, 2);
    EXPECT_EQ(shownNames(report), (std::vector<std::string>{"a", "c"}));
}

TEST_F(TownReadingTest, TextsKeepEveryCharacterAndLengthOfTheFeed) {
    const std::string longName(kMaxCitizenNameCharacters, 'x');
    // The title and the total keep their exact characters, the space inside "1 234" included. A
    // name of exactly kMaxCitizenNameCharacters is not cut, and &amp; is decoded.
    readFeed(townFeed("<city city=\"Forêt des Âmes — « l'Abîme »\"><defense total=\"1 234\"/></city>"
                      "<citizens><citizen name=\"Zoé\"/><citizen name=\"" +
                      longName + "\"/><citizen name=\"Ölaf &amp; 李\"/></citizens>"));
    EXPECT_EQ(report.titleLine, "Forêt des Âmes — « l'Abîme » (Jour 5)");
    EXPECT_EQ(report.defenceTotalLine, "Nous avons 1 234 points de défense :");
    EXPECT_EQ(shownNames(report), (std::vector<std::string>{"Zoé", longName, "Ölaf & 李"}));

    // A feed in Latin-1 arrives as UTF-8 all the same.
    useFixture("latin1.xml");
    // The Latin-1 fixture's accented letters must come out as UTF-8 in both the title and the
    // names.
    read();
    EXPECT_EQ(report.titleLine, "Forêt des Âmes (Jour 4)");
    EXPECT_EQ(shownNames(report), (std::vector<std::string>{"Zoé"}));
}

TEST_F(TownReadingTest, AnAbsentTextShowsAsAQuestionMark) {
    // A missing attribute shows as "?", both in the title's name and day and in the date and the
    // total.
    readFeed("<hordes><headers><game/></headers><data><city><defense/></city>"
             "<citizens><citizen id=\"1\"/><citizen name=\"\"/></citizens></data></hordes>");
    ASSERT_EQ(city.town.status, TownStatus::Ready);
    EXPECT_EQ(report.titleLine, "? (Jour ?)");
    EXPECT_EQ(report.dateLine, "Date : ?");
    EXPECT_EQ(report.defenceTotalLine, "Nous avons ? points de défense :");
    // A name that is there but empty is not absent.
    EXPECT_EQ(shownNames(report), (std::vector<std::string>{"?", ""}));

    // A bare root is still a town: its lines show "?", a closed gate and zero counts instead of
    // the hint.
    readFeed("<hordes/>");
    ASSERT_EQ(city.town.status, TownStatus::Ready);
    EXPECT_EQ(report.titleLine, "? (Jour ?)");
    EXPECT_EQ(report.gateLine, "La porte est fermée");
    EXPECT_EQ(report.waterLine, "- 0 ration d'eau");
    EXPECT_EQ(report.citizensLine, "0 citoyen en vie :");
}

TEST_F(TownReadingTest, AFileThatStaysBadIsReportedOnce) {
    // A missing file writes nothing, so only the problems below are reported.
    EXPECT_EQ(readQuietly(), "") << "a missing file is the normal state before the first download";

    writeFeed("<hordes><data>");
    const std::string first = readQuietly();
    EXPECT_EQ(first.rfind("Fichier data/city_fr.xml illisible : ", 0), 0u) << first;
    // A report is one line, and the same problem found again writes nothing more.
    EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 1) << first;
    EXPECT_EQ(readQuietly(), "");
    EXPECT_EQ(readQuietly(), "");

    writeFeed("");  // wrong in another way
    // A different problem is reported even while the file stays bad.
    const std::string second = readQuietly();
    EXPECT_NE(second, "");
    EXPECT_NE(second, first);
    EXPECT_EQ(readQuietly(), "");

    useFixture("town.xml");
    EXPECT_EQ(readQuietly(), "");
    // A good read in between clears the memory of the last problem, so the same problem is
    // reported again.
    writeFeed("");  // the same problem as before the good read: told again
    EXPECT_EQ(readQuietly(), second);

    fs::remove(kCityFeedFile);
    EXPECT_EQ(readQuietly(), "");
    // A directory in place of the file is reported once as well, and it gives the hint.
    fs::create_directory(kCityFeedFile);
    const std::string notAFile = readQuietly();
    EXPECT_NE(notAFile, "");
    EXPECT_EQ(readQuietly(), "");
    expectNoFeed(report, city.town);
}

TEST_F(TownReadingTest, AProblemIsReportedOnOneLine) {
    // One of these has a Latin-1 byte in a UTF-8 document, one has a broken UTF-8 sequence, and
    // one is a mismatched tag. libxml2 puts the bad bytes on a line of their own, so each must
    // still come out as a single line.
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<hordes><data><city city=\"";
    // libxml2 gives the bytes of a bad encoding on a line of their own.
    const std::string feeds[] = {head + "For\xeat\"/></data></hordes>",
                                 head + "\xc3\x28\"/></data></hordes>", "<hordes><data></hordes>"};
    for (const std::string& feed : feeds) {
        SCOPED_TRACE(feed);
        writeFeed(feed);
        const std::string said = readQuietly();
        EXPECT_EQ(said.rfind("Fichier data/city_fr.xml illisible : ", 0), 0u) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        expectNoFeed(report, city.town);
    }
}

TEST_F(TownReadingTest, AFileThatCannotBeOpenedIsReportedNotFatal) {
    // File modes do not stop root, so as root the test uses a file over the size limit to reach
    // the same report.
    if (geteuid() == 0) {
        // Root reads a file whatever its mode; a file that is too large is refused for everyone.
        std::ofstream(kCityFeedFile) << "<hordes>" << std::string(kFeedSizeLimit, ' ') << "</hordes>";
    } else {
        useFixture("town.xml");
        fs::permissions(kCityFeedFile, fs::perms::none);
    }
    const std::string said = readQuietly();
    EXPECT_EQ(said.rfind("Fichier data/city_fr.xml illisible : ", 0), 0u) << said;
    expectNoFeed(report, city.town);
}

TEST_F(TownReadingTest, ADoctypeThatDeclaresEntitiesIsRefusedAndSaidSo) {
    // A file sits beside the feed for the fixture's declarations to point at. Only the refusal
    // message and the hint are checked.
    std::ofstream("data/secret.txt") << "CONFIDENTIEL";
    useFixture("external_entity.xml");
    // The whole of standard error is compared, so the refusal is the only thing written.
    EXPECT_EQ(readQuietly(), "Fichier data/city_fr.xml illisible : document refusé (entités XML)\n");
    expectNoFeed(report, city.town);

    // Even a small one: the game's servers never declare any.
    writeFeed("<?xml version=\"1.0\"?><!DOCTYPE hordes [<!ENTITY nom \"des Âmes\">]>"
              "<hordes><data><city city=\"Forêt &nom;\"/></data></hordes>");
    readQuietly();
    expectNoFeed(report, city.town);

    // A DOCTYPE without entities, its defaults and comments, reads as before.
    readFeed("<?xml version=\"1.0\"?><!DOCTYPE hordes SYSTEM \"x.dtd\" [<!-- <!ENTITY ' --><!ATTLIST city "
             "water CDATA \"3\">]><hordes><data><city city=\"Forêt\"/></data></hordes>");
    EXPECT_EQ(city.town.status, TownStatus::Ready);
    EXPECT_EQ(report.titleLine, "Forêt (Jour ?)");
}

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers keep freed blocks aside and slow every access: time and memory say nothing there.
constexpr bool kCostsMeanSomething = false;
#else
// Time and memory checks apply only outside sanitizer builds. The results are printed either way.
constexpr bool kCostsMeanSomething = true;
#endif

// From /proc/self/status, in KiB: the resident size now, and its peak since the last reset.
long statusKiB(const char* field) {
    // The values in this file read "VmRSS:   1234 kB". atol skips the spaces after the field name
    // and stops at " kB". A field that is not there gives -1.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::atol(line.c_str() + std::strlen(field));
        }
    }
    return -1;
}

// Sets the peak back to the resident size now (Linux 4.0 and later); false when refused.
bool resetPeakResident() {
    // Writing "5" to clear_refs resets the peak resident size. If the write fails, the stream's
    // failed state makes this return false and the peak checks are skipped.
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}


// Counts code points by counting the bytes that are not UTF-8 continuation bytes (those of the
// form 10xxxxxx).
std::size_t characters(const std::string& text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

// Each answer is refused before the parser does any costly work, or read with every text cut to its
// bound; either way in well under a second of the worker and 64 MiB, all of it given back.
TEST(HostileFeedTest, EachIsRefusedOrCutWithinASecondAndItsMemoryGivenBack) {
    // The first reset only tells whether resets work. Each feed resets the peak again just before
    // its own read.
    const bool peakKnown = resetPeakResident();
    for (const HostileFeed& feed : hostileFeeds()) {
        SCOPED_TRACE(feed.name);
        // Every feed fits under the size limit, so any refusal comes from its content and not from
        // its size.
        ASSERT_LE(feed.bytes.size(), static_cast<std::size_t>(kFeedSizeLimit));
        // The copy is made before the memory is measured, so its bytes are not counted in the
        // read's peak.
        std::string bytes = feed.bytes;
        const long before = statusKiB("VmRSS:");
        resetPeakResident();
        const auto started = std::chrono::steady_clock::now();
        const TownRead read = readTownBytes(std::move(bytes));
        const auto took = std::chrono::steady_clock::now() - started;
        const long peak = statusKiB("VmHWM:");
        const long after = statusKiB("VmRSS:");
        std::printf("%-40s %6.0f ms, resident %5ld KiB before, peak +%6ld KiB, after %+6ld KiB\n", feed.name,
                    std::chrono::duration<double, std::milli>(took).count(), before, peak - before, after - before);

        // The fault must be exactly the one listed for the feed. A refused feed shows no town, and
        // an accepted one has each text at or under its bound.
        EXPECT_EQ(read.problem.fault, feed.refusal);
        if (feed.refusal != FeedFault::None) {
            EXPECT_EQ(read.facts.status, TownStatus::NoFeed);
        } else {
            const TownFacts& town = read.facts;
            EXPECT_NE(town.status, TownStatus::NoFeed);
            EXPECT_LE(characters(town.errorCode), kMaxErrorCodeCharacters);
            EXPECT_LE(characters(town.town.value_or("")), kMaxTownNameCharacters);
            for (const Citizen& citizen : town.citizens) {
                // Each citizen name must come out at exactly the bound and as valid UTF-8. The cut
                // must reach the limit but never split a character.
                EXPECT_EQ(characters(*citizen.name), kMaxCitizenNameCharacters);
                EXPECT_TRUE(validUtf8(*citizen.name));
            }
        }
        // The limits: under one second, a peak under 64 MiB above the starting level, and under 10
        // MiB still held after the read.
        if (kCostsMeanSomething) {
            EXPECT_LT(took, std::chrono::seconds(1));
            if (peakKnown) {
                EXPECT_LT(peak - before, 64 * 1024);
            }
            EXPECT_LT(after - before, 10 * 1024);
        }
    }
    // The cut cases hold what the panel can show, no more.
    const std::vector<HostileFeed> feeds = hostileFeeds();
    // find dereferences what find_if returns, so each name asked for below must be one of
    // hostileFeeds' names.
    const auto find = [&feeds](const char* name) {
        return std::find_if(feeds.begin(), feeds.end(), [name](const HostileFeed& f) { return f.name == std::string(name); })
            ->bytes;
    };
    EXPECT_EQ(readTownBytes(find("4 MiB literal town name")).facts.town, std::string(kMaxTownNameCharacters, 'V'));
    EXPECT_EQ(readTownBytes(find("4 MiB error code")).facts.errorCode, std::string(kMaxErrorCodeCharacters, 'e'));
    // The count covers all 1000 citizens while only kMaxCitizenNames names are kept, so the count
    // and the list are bounded separately.
    const TownRead crowd = readTownBytes(find("1000 citizens with 4 KB names"));
    EXPECT_EQ(crowd.facts.citizenCount, 1000);
    EXPECT_EQ(crowd.facts.citizens.size(), kMaxCitizenNames);
}

// A read given up between two nodes (the clock is closing) ends at once and says nothing of the
// document.
TEST(HostileFeedTest, AReadIsAbandonedAsSoonAsItIsCancelled) {
    std::string names;
    // 140000 short citizens fit under the size limit. An uncancelled read of them is timed first,
    // so the cancel can land about a quarter of the way through on any machine.
    for (int i = 0; i < 140000; ++i) {
        names += "<citizen name=\"c" + std::to_string(i) + "\"/>";
    }
    const std::string bytes = hostileTownFeed("Ville", names);
    ASSERT_LE(bytes.size(), static_cast<std::size_t>(kFeedSizeLimit));
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(readTownBytes(bytes).facts.citizenCount, 140000) << "read whole when nobody cancels it";
    const auto whole = std::chrono::steady_clock::now() - started;

    std::atomic<bool> cancel{false};
    std::chrono::steady_clock::time_point cancelled;
    // The thread records the moment it raises the flag. The test then measures from that moment to
    // the read's end, not from the read's start.
    std::thread closing([&cancel, &cancelled, whole] {
        std::this_thread::sleep_for(whole / 4);
        cancelled = std::chrono::steady_clock::now();
        cancel = true;
    });
    started = std::chrono::steady_clock::now();
    // The read polls the flag between nodes. A cancelled read gives Abandoned and NoFeed, with no
    // partial town.
    const TownRead read = readTownBytes(bytes, "", &cancel);
    const auto ended = std::chrono::steady_clock::now();
    const auto took = ended - started;
    closing.join();
    EXPECT_EQ(read.problem.fault, FeedFault::Abandoned);
    EXPECT_EQ(read.facts.status, TownStatus::NoFeed);
    // Between two nodes: the read ends within a scheduler's turn of the flag, its memory given back.
    EXPECT_LT(ended - cancelled, std::chrono::milliseconds(kCostsMeanSomething ? 50 : 500));
    std::printf("a whole read %.0f ms, one cancelled at a quarter of it %.0f ms\n",
                std::chrono::duration<double, std::milli>(whole).count(),
                std::chrono::duration<double, std::milli>(took).count());
}

// Each read words the gate anew; without a town there is no gate line for the panel to draw.
TEST_F(TownReadingTest, TheGateLineFollowsEachReadAndIsDroppedWithoutData) {
    // Each read sets the gate line again, so the open gate does not stay, and a feed error has no
    // gate line at all.
    readFeed(townFeed("<city door=\"1\"/>"));
    EXPECT_EQ(report.gateLine, "La porte est ouverte");
    readFeed(townFeed("<city door=\"0\"/>"));
    EXPECT_EQ(report.gateLine, "La porte est fermée");
    useFixture("not_in_game.xml");
    read();
    EXPECT_EQ(report.gateLine, "");
}

}  // namespace

// Who is outside: the owner's "out" gives the player's place, each citizen's "out" its own.
TEST_F(TownReadingTest, TellsWhoIsOutsideTheTown) {
    struct Case {
        const char* owner;  // the owner's entry in the headers, or none
        OwnerPlace place;
    };
    // The owner's "out" is read as a flag: "1" means outside, "0" means in town, and a missing or
    // other value means Unknown. Each citizen is outside only with "1".
    const std::vector<Case> cases = {
        {"<owner><citizen name=\"Moi\" out=\"1\"/></owner>", OwnerPlace::Outside},
        {"<owner><citizen name=\"Moi\" out=\"0\"/></owner>", OwnerPlace::InTown},
        {"<owner><citizen name=\"Moi\"/></owner>", OwnerPlace::Unknown},
        {"<owner><citizen name=\"Moi\" out=\"yes\"/></owner>", OwnerPlace::Unknown},
        {"", OwnerPlace::Unknown},
    };
    for (const Case& c : cases) {
        readFeed(std::string("<hordes><headers><game days=\"5\"/>") + c.owner +
                 "</headers><data><city city=\"Ici\" door=\"1\"/><citizens>"
                 "<citizen name=\"A\" out=\"1\"/><citizen name=\"B\" out=\"0\"/>"
                 "<citizen name=\"C\"/><citizen name=\"D\" out=\"1\"/></citizens></data></hordes>");
        ASSERT_EQ(city.town.status, TownStatus::Ready) << c.owner;
        EXPECT_EQ(city.town.ownerPlace, c.place) << c.owner;
        EXPECT_EQ(outsideFlags(city.town), (std::vector<bool>{true, false, false, true})) << c.owner;
        // The open gate is read the same way whatever the owner's entry says.
        EXPECT_TRUE(city.town.gateOpen);
    }
}

namespace {

// The bank's sums as path queries give them, the unions included: what the one pass must match.
struct QueriedSums {
    // The three sums use int32 so they wrap as the shown figures do.
    int32_t regain = 0;  // Food or Drug, less the water
    int32_t basic = 0;
    int32_t rare = 0;
};

// Each node's count is read with feedInteger, the same parser the reader uses. The sum is kept as
// uint32, so an overflow wraps modulo 2^32 like the reader's figures before the result is cast
// back.
int32_t queriedSum(xmlXPathContext* context, const char* expression) {
    xmlXPathObject* result = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expression), context);
    uint32_t sum = 0;
    if (result != nullptr && result->nodesetval != nullptr) {
        for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
            xmlChar* count = xmlGetProp(result->nodesetval->nodeTab[i], reinterpret_cast<const xmlChar*>("count"));
            sum += static_cast<uint32_t>(feedInteger(reinterpret_cast<const char*>(count)));
            xmlFree(count);
        }
    }
    // This is called even when evaluation failed and result is null.
    xmlXPathFreeObject(result);
    return static_cast<int32_t>(sum);
}

bool querySums(const std::string& bytes, QueriedSums& sums) {
    xmlParserCtxt* parser = xmlNewParserCtxt();
    // XML_PARSE_NONET blocks network fetches, and NOERROR with NOWARNING keep libxml2 off standard
    // error while the comparison runs.
    xmlDoc* document = xmlCtxtReadMemory(parser, bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                         XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING |
                                             XML_PARSE_NOBLANKS | XML_PARSE_COMPACT);
    // The document outlives the parser context, so the context can be freed at once.
    xmlFreeParserCtxt(parser);
    // If libxml2 cannot parse the bytes there is nothing to compare, and the caller skips the
    // feed.
    if (document == nullptr) {
        return false;
    }
    xmlXPathContext* context = xmlXPathNewContext(document);
    // Water is matched by the exact icon "water", which is why icon-path feeds are skipped by the
    // caller.
    const int32_t water = queriedSum(context, "/hordes/data/bank/item[@img='water']");
    // A union counts each item once even when several branches match it, and one pass over the
    // bank must give that same total.
    const int32_t foodAndDrug = queriedSum(
        context, "/hordes/data/bank/item[@cat='Food']|/hordes/data/bank/item[@cat='Drug']");
    sums.basic = queriedSum(context,
                            "/hordes/data/bank/item[@img='metal_bad']|/hordes/data/bank/item[@img='metal']|"
                            "/hordes/data/bank/item[@img='metal_beam']|/hordes/data/bank/item[@img='wood2']|"
                            "/hordes/data/bank/item[@img='wood_bad']|/hordes/data/bank/item[@img='wood_beam']");
    const int32_t resources = queriedSum(context, "/hordes/data/bank/item[@cat='Rsc']");
    // Regain is food and drugs less water, and rare is all Rsc less the six basic icons. Both are
    // taken in uint32 so a negative result wraps as the reader's does.
    sums.regain = static_cast<int32_t>(uint32_t(foodAndDrug) - uint32_t(water));
    sums.rare = static_cast<int32_t>(uint32_t(resources) - uint32_t(sums.basic));
    xmlXPathFreeContext(context);
    xmlFreeDoc(document);
    return true;
}

// The figure a bank line shows: "- Ressources rares : -15 objets" gives -15.
int32_t shownFigure(const std::string& line) {
    // The figure after the last " : " is read, and stol keeps its minus sign: "-15 objets" gives
    // -15.
    return static_cast<int32_t>(std::stol(line.substr(line.rfind(" : ") + 3)));
}

}  // namespace

// The sums over items of one category or one of six pictures are taken in one pass over the bank;
// they must be those of the unions, for every feed the tests and the fuzzer have.
TEST_F(TownReadingTest, TheBankSumsAreThoseOfTheUnions) {
    // The fixtures and the fuzzer's corpus are listed from the repository root, because the
    // working directory is the test's own.
    std::vector<std::pair<std::string, std::string>> feeds;  // name, bytes
    for (const char* folder : {"tests/fixtures/city", "tests/fuzz/corpus/fuzz_town_reading"}) {
        for (const auto& entry : fs::directory_iterator(workDir.previous / folder)) {
            feeds.emplace_back(entry.path().string(), fileBytes(entry.path()));
        }
    }
    // Namespaced twins, defaults from a DTD, character references in a category, items in two banks.
    const std::string crafted =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE hordes [<!ATTLIST item cat CDATA \"Food\">]>\n"
        "<hordes xmlns:x=\"urn:x\"><data><bank>" +
        bankItem("count=\"3\"") + bankItem("cat=\"&#70;ood\" count=\"4\"") +
        bankItem("cat=\"F&#70;ood\" count=\"40\"") +
        bankItem("x:cat=\"Food\" count=\"100\"") + bankItem("cat=\"Drug\" count=\" 7x\"") +
        bankItem("img=\"water\" cat=\"Food\" count=\"1\"") + bankItem("img=\"metal_bad\" cat=\"Rsc\" count=\"5\"") +
        bankItem("img=\"wood2\" cat=\"Rsc\" count=\"2147483647\"") + "</bank></data><data><bank>" +
        bankItem("cat=\"Drug\" count=\"1000\"") + bankItem("img=\"wood_beam\" count=\"2\"") +
        "</bank></data></hordes>";
    feeds.emplace_back("crafted", crafted);

    int towns = 0;
    for (const auto& [name, bytes] : feeds) {
        SCOPED_TRACE(name);
        // The queries match bare icon names only, so feeds whose icons are paths would be compared
        // on the wrong items.
        if (bytes.find("img=\"item/") != std::string::npos) {
            continue;  // MyHordes' icon paths: the queries are the original format's
        }
        writeFeed(bytes);
        readQuietly();
        QueriedSums queried;
        // Only feeds that both the reader shows as a town and libxml2 parses are compared.
        if (city.town.status != TownStatus::Ready || !querySums(bytes, queried)) {
            continue;
        }
        ++towns;
        EXPECT_EQ(shownFigure(report.bankLines[0]), queried.regain);
        EXPECT_EQ(shownFigure(report.bankLines[3]), queried.basic);
        EXPECT_EQ(shownFigure(report.bankLines[4]), queried.rare);
    }
    // With fewer than five compared, the loop could pass while testing almost nothing.
    EXPECT_GE(towns, 5) << "too few feeds were towns to compare anything";
}

namespace {

// Every line a town gives, as the panel shows it.
struct ExpectedTown {
    // The fixture path is relative to tests/fixtures. The other fields hold each expected line,
    // and the list of citizens expected to be outside.
    const char* fixture;  // under tests/fixtures
    std::string title, date, gate, water, jerrycans, defenceTotal;
    std::array<std::string, 3> defence;
    std::array<std::string, 5> bank;
    std::string citizens;
    std::vector<std::string> outside;
    OwnerPlace owner;
};

// Shown names are paired with town.citizens by index, up to the shorter of the two, so only the
// names on the panel can appear.
std::vector<std::string> outsideNames(const TownLines& report, const TownFacts& town) {
    const std::vector<std::string> names = shownNames(report);
    std::vector<std::string> outside;
    for (std::size_t i = 0; i < names.size() && i < town.citizens.size(); ++i) {
        if (town.citizens[i].outside) {
            outside.push_back(names[i]);
        }
    }
    return outside;
}

}  // namespace

// The two formats through the reader, figure by figure: MyHordes' town as its server writes it
// (icon paths with content hashes, the jerrycan under another id, a broken stack of its own,
// character references, CDATA), and the original game's.
TEST_F(TownReadingTest, BothFormatsReadFigureByFigure) {
    // In the icon-path town the open gate is worded as a reminder because it has a watchtower
    // estimate. The original-format town has no owner place, and says the gate is open.
    const ExpectedTown cases[] = {
        {"myhordes/town_day5.xml",
         "Les Ruines de Pétaouchnok (Jour 5)",
         "Date : 2025-10-14 18:42:07",
         // With tonight's estimate beside the defence, the open gate is a reminder.
         "Porte ouverte, à fermer avant minuit",
         "- 166 rations d'eau",
         "- 3 jerrycans",
         "Nous avons 107 points de défense :",
         {"- Chantiers & évolutions : 85 points", "- Objets de défense : 9 points",
          "- Défenses personnelles : 13 points"},
         // Food and drugs are 60, of which 38 are water rations.
         {"- Regain de PA : 22 objets", "- Objets de défense : 10 objets", "- Armes : 8 objets",
          "- Ressources basiques : 56 objets", "- Ressources rares : 11 objets"},
         "14 citoyens en vie :",
         {"Chloé", "Gaspard"},
         OwnerPlace::InTown},
        {"city/town.xml",
         "Forêt des Âmes (Jour 12)",
         "Date : 2026-12-16 21:30:00",
         "La porte est ouverte",
         "- 163 rations d'eau",
         "- 5 jerrycans",
         "Nous avons 213 points de défense :",
         {"- Chantiers & évolutions : 117 points", "- Objets de défense : 28 points",
          "- Défenses personnelles : 58 points"},
         {"- Regain de PA : 13 objets", "- Objets de défense : 4 objets", "- Armes : 3 objets",
          "- Ressources basiques : 61 objets", "- Ressources rares : 7 objets"},
         "3 citoyens en vie :",
         {"Bastien"},
         OwnerPlace::Unknown},
    };
    for (const ExpectedTown& c : cases) {
        SCOPED_TRACE(c.fixture);
        // The fixture replaces the previous feed in place before each read.
        fs::copy_file(workDir.previous / "tests/fixtures" / c.fixture, kCityFeedFile,
                      fs::copy_options::overwrite_existing);
        read();
        ASSERT_EQ(city.town.status, TownStatus::Ready);
        EXPECT_EQ(report.titleLine, c.title);
        EXPECT_EQ(report.dateLine, c.date);
        EXPECT_EQ(report.gateLine, c.gate);
        EXPECT_EQ(report.waterLine, c.water);
        EXPECT_EQ(report.jerrycanLine, c.jerrycans);
        EXPECT_EQ(report.defenceTotalLine, c.defenceTotal);
        for (std::size_t i = 0; i < c.defence.size(); ++i) {
            EXPECT_EQ(report.defenceLines[i], c.defence[i]);
        }
        for (std::size_t i = 0; i < c.bank.size(); ++i) {
            EXPECT_EQ(report.bankLines[i], c.bank[i]);
        }
        EXPECT_EQ(report.citizensLine, c.citizens);
        EXPECT_EQ(outsideNames(report, city.town), c.outside);
        EXPECT_EQ(city.town.ownerPlace, c.owner);
    }
}

TEST(ItemIconTest, OneIconWhateverTheServerWroteOfIt) {
    struct Case {
        const char* image;
        const char* icon;
    };
    // itemIcon drops everything up to the last '/', then a leading "item_", then a trailing ".gif"
    // and, before it, a dot with exactly eight hex digits. For example
    // "item/item_water.85230dbb.gif" gives "water". A dot with seven characters, or with a non-hex
    // digit, stays, and a ".png" or a prefix anywhere but the front is left alone.
    const Case cases[] = {
        {"water", "water"},
        {"item/item_water.gif", "water"},
        {"item/item_water.85230dbb.gif", "water"},
        {"item_water.85230dbb.gif", "water"},
        {"item/item_wood_bad.f24bc8a3.gif", "wood_bad"},
        {"item/item_metal.gif", "metal"},
        // Not a content hash: eight characters that are not all hex digits, or not eight.
        {"item/item_water.85230dbz.gif", "water.85230dbz"},
        {"item/item_water.85230db.gif", "water.85230db"},
        // Only a leading "item_", only a trailing ".gif".
        {"item/water_item_.gif", "water_item_"},
        {"item/item_water.png", "water.png"},
        {"building/small_water.4b6b5f06.gif", "small_water"},
        {"", ""},
        {"item/", ""},
        {".85230dbb.gif", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(itemIcon(c.image), c.icon) << c.image;
    }
}

// "Objets de défense" is the items' defence times the multiplier, rounded down.
TEST_F(TownReadingTest, TheItemsMultiplierMayBeADecimal) {
    // The products are rounded down: 9 × 1.5 = 13.5 gives 13, 10 × 1.25 = 12.5 gives 12, and 3 ×
    // -1.5 = -4.5 gives -5. "1,5" reads as 1, and text, nan and 1e400 give 0. A whole multiplier
    // wraps in 32 bits, so (2^31 - 1)² leaves 1, while 1e300 is held at the int32 bounds.
    struct Case {
        const char* defense;
        const char* line;
    };
    const Case cases[] = {
        {"items=\"9\" itemsMul=\"1.5\"", "- Objets de défense : 13 points"},
        {"items=\"7\" itemsMul=\"0.5\"", "- Objets de défense : 3 points"},
        {"items=\"10\" itemsMul=\"1.25\"", "- Objets de défense : 12 points"},
        {"items=\"14\" itemsMul=\"2\"", "- Objets de défense : 28 points"},
        {"items=\"3\" itemsMul=\"-1.5\"", "- Objets de défense : -5 points"},
        // A comma is not the decimal mark: what stands before it counts.
        {"items=\"9\" itemsMul=\"1,5\"", "- Objets de défense : 9 points"},
        {"items=\"9\" itemsMul=\"beaucoup\"", "- Objets de défense : 0 point"},
        {"items=\"9\" itemsMul=\"nan\"", "- Objets de défense : 0 point"},
        {"items=\"9\" itemsMul=\"1e400\"", "- Objets de défense : 0 point"},
        // A whole multiplier wraps in 32 bits, as it always did.
        {"items=\"2147483647\" itemsMul=\"2147483647\"", "- Objets de défense : 1 point"},
        {"items=\"9\" itemsMul=\"1e300\"", "- Objets de défense : 2147483647 points"},
        {"items=\"-9\" itemsMul=\"1e300\"", "- Objets de défense : -2147483648 points"},
    };
    for (const Case& c : cases) {
        readFeed(townFeed(std::string("<city><defense total=\"1\" ") + c.defense + "/></city>"));
        EXPECT_EQ(report.defenceLines[1], c.line) << c.defense;
    }
}

// Without an owner in the feed (MyHordes without an application key), the player's place comes
// from the citizen named in pseudo.txt; never from a guess.
TEST_F(TownReadingTest, ThePlayersPlaceFromTheOwnerElseFromTheirName) {
    // The feed without an owner is this fixture with its <owner> element cut out, so the two
    // differ only there.
    const std::string withOwner = fileBytes(workDir.previous / "tests/fixtures/myhordes/town_day5.xml");
    const std::size_t ownerStart = withOwner.find("<owner>");
    const std::size_t ownerEnd = withOwner.find("</owner>") + std::string("</owner>").size();
    ASSERT_NE(ownerStart, std::string::npos);
    const std::string withoutOwner = withOwner.substr(0, ownerStart) + withOwner.substr(ownerEnd);
    struct Case {
        bool owner;
        const char* name;
        OwnerPlace place;
    };
    // With an owner the name file is never read. Without one, the name must match a citizen
    // exactly, in case and length; otherwise the place is Unknown, and an empty name finds no one.
    const Case cases[] = {
        {true, "", OwnerPlace::InTown},
        // The owner is the player: a name that says otherwise is not looked for.
        {true, "Chloé", OwnerPlace::InTown},
        {false, "", OwnerPlace::Unknown},
        {false, "Chloé", OwnerPlace::Outside},
        {false, "Mireille", OwnerPlace::InTown},
        {false, "Élodie", OwnerPlace::InTown},
        // Not in this town, or not written as the game writes it.
        {false, "Inconnu", OwnerPlace::Unknown},
        {false, "chloé", OwnerPlace::Unknown},
        {false, "Chlo", OwnerPlace::Unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.owner ? "owner, " : "no owner, ") + c.name);
        writeFeed(c.owner ? withOwner : withoutOwner);
        // The name file is truncated for each case, so no name from an earlier row is left in it.
        std::ofstream(city.paths.pseudo, std::ios::trunc) << c.name << "\n";
        read();
        ASSERT_EQ(city.town.status, TownStatus::Ready);
        EXPECT_EQ(city.town.ownerPlace, c.place);
        // Who is outside comes from the citizens' own flags, so the name file does not change it.
        EXPECT_EQ(outsideNames(report, city.town), (std::vector<std::string>{"Chloé", "Gaspard"}));
    }
}

// Each of the codes MyHordes answers with, in the player's words; the original game's beside them.
// A failed refresh's bracket quotes the reason as a piece of its sentence; the panel shows it as a
// sentence of its own where the feed holds the code in place of a town.
TEST(FeedErrorMessageTest, EveryCodeInFrench) {
    // feedErrorReason gives a fragment in lower case with no final stop, to be quoted inside a
    // failure line. feedErrorMessage gives a full sentence with a capital and a stop. An unknown
    // code is quoted between no-break spaces in the reason, and put after a colon in the message.
    // For the application key the path is the key file's folder with appkey.txt.
    const std::string key = "~/.local/share/gloamwatch/apikey_fr.txt";
    struct Case {
        const char* code;
        std::string reason;
        std::string message;
    };
    const Case cases[] = {
        {"not_in_game", "vous n'êtes pas en ville",
         "Impossible d'afficher les données car vous n'êtes pas en ville."},
        {"horde_attacking", "la horde attaque, les données reviendront après 00:40",
         "La horde attaque, les données reviendront après 00:40."},
        {"missing_key", "aucune clé reçue par le serveur, vérifiez " + key,
         "Aucune clé reçue par le serveur, vérifiez " + key + "."},
        {"user_not_found", "clé inconnue du serveur, vérifiez " + key, "Clé inconnue du serveur, vérifiez " + key + "."},
        {"disabled_feed", "votre ville a fermé son flux et le serveur ne donne plus ses données",
         "Votre ville a fermé son flux et le serveur ne donne plus ses données."},
        {"rate_limit_reached", "trop de demandes, le serveur n'en accepte plus pour l'instant",
         "Trop de demandes, le serveur n'en accepte plus pour l'instant."},
        // The application key lies beside the player's.
        {"only_available_to_secure_request",
         "clé d'application refusée, vérifiez ~/.local/share/gloamwatch/appkey.txt",
         "Clé d'application refusée, vérifiez ~/.local/share/gloamwatch/appkey.txt."},
        {"invalid_keys", "clé refusée par le serveur, vérifiez " + key,
         "Clé refusée par le serveur, vérifiez " + key + "."},
        {"xml_not_found", "le serveur ne fournit pas les données pour l'instant, réessayez plus tard",
         "Le serveur ne fournit pas les données pour l'instant, réessayez plus tard."},
        {"version_check", "le serveur ne fournit pas les données pour l'instant, réessayez plus tard",
         "Le serveur ne fournit pas les données pour l'instant, réessayez plus tard."},
        {"autre_chose", "le serveur répond «\u00a0autre_chose\u00a0», réessayez plus tard",
         "Erreur dans la récupération des données : autre_chose."},
        {"", "le serveur répond «\u00a0\u00a0», réessayez plus tard", "Erreur dans la récupération des données : ."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(feedErrorReason(c.code, key), c.reason) << c.code;
        EXPECT_EQ(feedErrorMessage(c.code, key), c.message) << c.code;
    }
}

// Without a town and without a key the panel says, in the game's words, what to paste and where;
// the firewall's lines are for a key that went unanswered.
TEST(PanelWords, WithoutAKeyThePanelSaysWhatToPasteAndWhere) {
    // The third argument says whether a key exists. Without one the lines explain where to find
    // the key and leave out the firewall; with one the firewall hint comes back.
    TownFacts noFeed;
    noFeed.status = TownStatus::NoFeed;
    const TownLines noKey = townLines(noFeed, "data/apikey_fr.txt", false);
    const std::string said = noKey.messageLines[0] + "\n" + noKey.messageLines[1] + "\n" + noKey.messageLines[2];
    for (const char* words : {"ID externe pour les apps", "réglages", "flèche du bas", "Âme > Réglages",
                              "Applications externes"}) {
        EXPECT_NE(said.find(words), std::string::npos) << words << " in:\n" << said;
    }
    EXPECT_EQ(said.find("pare-feu"), std::string::npos);
    EXPECT_EQ(said.find("clé d'API"), std::string::npos);
    const TownLines withKey = townLines(noFeed, "data/apikey_fr.txt", true);
    EXPECT_NE(withKey.messageLines[1].find("pare-feu"), std::string::npos);
}

namespace {

// The watchtower's estimates of a MyHordes town on day 5 with a defence total, as its feed writes
// them.
std::string watchedTown(const std::string& total, const std::string& estimates, const char* door = "0") {
    // The day is 5 and the gate is closed unless door is given, so an <e> of day 5 is tonight's
    // and one of day 6 is tomorrow's.
    return "<?xml version=\"1.0\"?>\n<hordes><headers><game days=\"5\" datetime=\"2026-12-16 20:00:00\"/>"
           "</headers><data><city city=\"Ici\" door=\"" +
           std::string(door) + "\"><defense total=\"" + total + "\"/></city><estimations>" + estimates +
           "</estimations></data></hordes>\n";
}

std::string estimate(int day, int min, int max, int maxed) {
    return "<e day=\"" + std::to_string(day) + "\" min=\"" + std::to_string(min) + "\" max=\"" +
           std::to_string(max) + "\" maxed=\"" + std::to_string(maxed) + "\"/>";
}

// A watchtower line as label|figures|unit, the figures' danger after a '#'.
std::vector<std::string> watchtowerTexts(const TownLines& report) {
    // The lines are flattened so that a whole watchtower report can be compared with one vector in
    // each case.
    std::vector<std::string> texts;
    for (const WatchtowerLine& line : report.watchtowerLines) {
        std::string text = line.label + "|" + line.figures + "|" + line.unit;
        if (line.danger) {
            text += *line.danger == Danger::Safe ? "#safe" : *line.danger == Danger::AtRisk ? "#risk" : "#overrun";
        }
        texts.push_back(text);
    }
    return texts;
}

}  // namespace

// Tonight's estimate is the one of the town's day, tomorrow's the next day's; the defence total
// against tonight's tells the danger (at its max the town holds, at its min it may not); an
// original-format town says nothing of a watchtower, whatever its file holds.
TEST_F(TownReadingTest, TheWatchtowersEstimateAgainstTheDefence) {
    const std::string none = "Pas d'estimation de la tour de guet||";
    const std::string safe = "|Ville à l'abri|#safe";
    struct Case {
        const char* name;
        std::string feed;
        bool original;
        std::vector<std::string> lines;
        std::string gateLine;
    };
    // The total is compared with tonight's range: at or above max is safe, from min up to below
    // max is at risk, and below min is overrun, so 58 is safe, 57.9 and 41 are at risk, and 40 is
    // overrun. A maxed estimate adds a "sûre" line. Tomorrow's line follows wherever it stands in
    // the file. A day-4 estimate is ignored.
    const Case cases[] = {
        {"no estimate", watchedTown("107", ""), false, {none}, "La porte est fermée"},
        {"no estimation element", townFeed("<city door=\"1\"><defense total=\"9\"/></city>"), false, {none},
         "La porte est ouverte"},
        {"tonight only", watchedTown("107", estimate(5, 41, 58, 0)), false,
         {"Attaque estimée : |41 à 58| zombies#safe", safe}, "La porte est fermée"},
        {"at its max", watchedTown("58", estimate(5, 41, 58, 0)), false,
         {"Attaque estimée : |41 à 58| zombies#safe", safe}, "La porte est fermée"},
        {"below its max", watchedTown("57", estimate(5, 41, 58, 0)), false,
         {"Attaque estimée : |41 à 58| zombies#risk", "|Ville en danger|#risk"}, "La porte est fermée"},
        {"at its min", watchedTown("41", estimate(5, 41, 58, 0)), false,
         {"Attaque estimée : |41 à 58| zombies#risk", "|Ville en danger|#risk"}, "La porte est fermée"},
        {"below its min", watchedTown("40", estimate(5, 41, 58, 0)), false,
         {"Attaque estimée : |41 à 58| zombies#overrun", "|Ville débordée|#overrun"}, "La porte est fermée"},
        {"a decimal total", watchedTown("57.9", estimate(5, 41, 58, 0)), false,
         {"Attaque estimée : |41 à 58| zombies#risk", "|Ville en danger|#risk"}, "La porte est fermée"},
        {"maxed, and tomorrow's", watchedTown("250", estimate(5, 230, 260, 1) + estimate(6, 212, 301, 0)), false,
         {"Attaque estimée : |230 à 260| zombies#risk", "Estimation sûre : |ville en danger|#risk",
          "Demain : |212 à 301| zombies"},
         "La porte est fermée"},
        {"tomorrow's maxed too, written first", watchedTown("100", estimate(6, 212, 301, 1) + estimate(5, 150, 160, 1)),
         false,
         {"Attaque estimée : |150 à 160| zombies#overrun", "Estimation sûre : |ville débordée|#overrun",
          "Demain : |212 à 301| zombies (sûre)"},
         "La porte est fermée"},
        // Yesterday's estimate says nothing of tonight.
        {"an old estimate", watchedTown("107", estimate(4, 41, 58, 1)), false, {none}, "La porte est fermée"},
        // The gate stands open all day: with an estimate the panel says to close it, without alarm.
        {"gate open", watchedTown("107", estimate(5, 41, 58, 0), "1"), false,
         {"Attaque estimée : |41 à 58| zombies#safe", safe}, "Porte ouverte, à fermer avant minuit"},
        {"original format", watchedTown("107", estimate(5, 41, 58, 0), "1"), true, {}, "La porte est ouverte"},
        {"original format without one", watchedTown("107", ""), true, {}, "La porte est fermée"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The format is taken from the address file, so the same bytes give no watchtower lines
        // and the plain gate wording when the address is the original game's.
        std::ofstream(city.paths.address, std::ios::trunc)
            << (c.original ? "https://www.hordes.fr/xml" : "https://myhordes.eu") << "\n";
        readFeed(c.feed);
        ASSERT_EQ(city.town.status, TownStatus::Ready);
        EXPECT_EQ(watchtowerTexts(report), c.lines);
        EXPECT_EQ(report.gateLine, c.gateLine);
    }
}

// The shared MyHordes town: 41 to 58 zombies tonight against a defence of 107.
TEST_F(TownReadingTest, TheMyHordesTownIsSafeTonight) {
    fs::copy_file(workDir.previous / "tests/fixtures/myhordes/town_day5.xml", kCityFeedFile,
                  fs::copy_options::overwrite_existing);
    read();
    // The fixture's 107 is at or above tonight's maximum of 58, so the town is safe. The open gate
    // gets the reminder wording.
    ASSERT_TRUE(city.town.tonight);
    EXPECT_EQ(city.town.defencePoints, 107);
    EXPECT_EQ(city.town.tonight->min, 41);
    EXPECT_EQ(city.town.tonight->max, 58);
    EXPECT_FALSE(city.town.tonight->maxed);
    EXPECT_FALSE(city.town.tomorrow);
    EXPECT_EQ(watchtowerTexts(report),
              (std::vector<std::string>{"Attaque estimée : |41 à 58| zombies#safe", "|Ville à l'abri|#safe"}));
    EXPECT_EQ(report.gateLine, "Porte ouverte, à fermer avant minuit");
    ASSERT_TRUE(city.town.gameTime);
    // The game's date and time are read as a Paris wall-clock reading, the same way localInstant
    // reads them.
    EXPECT_EQ(*city.town.gameTime, localInstant(2025, 10, 14, 18, 42, 7));
}

// The game's time is read whole or not at all.
TEST(GameTimeTest, OnlyAWholeDateAndTimeReads) {
    useParisTime();
    // Only the exact "YYYY-MM-DD HH:MM:SS" form reads. A missing part, a trailing space, month 13,
    // a slash form or a 'T' separator gives nothing, and so does a null pointer. The summer case
    // gives its instant as a plain number, so it does not depend on localInstant.
    EXPECT_EQ(gameTimeOf("2026-12-16 21:42:07"), localInstant(2026, 12, 16, 21, 42, 7));
    // Summer time in Paris: two hours ahead of UTC.
    EXPECT_EQ(gameTimeOf("2026-07-01 12:00:00"), std::optional<time_t>(1782900000));
    for (const char* bad : {"", "2026-12-16", "2026-12-16 21:42", "2026-12-16 21:42:07 ", "2026-13-01 00:00:00",
                            "16/12/2026 21:42:07", "2026-12-16T21:42:07"}) {
        EXPECT_FALSE(gameTimeOf(bad)) << bad;
    }
    EXPECT_FALSE(gameTimeOf(nullptr));
}
