// The French typography of every sentence the words modules can make, each words function driven
// over a table of its inputs: the clock's rows, caption and date line (clock_words), the city panel
// and the refresh's lines (panel_words), the notifications (notices), the settings page, the notes
// written in place of the credits, the options' labels and the credits, and standard error's lines
// (log_words, with the pieces the feed's reading and the settings' reading hand it). Another test pins what a
// sentence says; this one holds them all to the same rules.
#include "app/command_line.h"
#include "app/player_notes.h"
#include "base/log_words.h"
#include "city/city_state.h"
#include "city/feed_reading.h"
#include "city/panel_words.h"
#include "city/refresh_outcome.h"
#include "test_support.h"
#include "ui/clock_words.h"
#include "ui/layout.h"
#include "ui/notices.h"
#include "ui/options.h"
#include "ui/player_fields.h"
#include "ui/settings_page.h"
#include "player/settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string kNbsp = "\u00a0";

// Lines drawn with three dots since the first frames were drawn; an ellipsis there would change
// the golden frames, which this test does not decide.
bool threeDotsKnown(const std::string& text) {
    return text == "Il fait nuit, la horde approche..." || text == "Cliquez ici pour actualiser les données...";
}

bool isSpaceAt(const std::string& text, std::size_t i) {
    return text.compare(i, 1, " ") == 0 || text.compare(i, 2, kNbsp) == 0;
}
std::size_t spaceLength(const std::string& text, std::size_t i) {
    return text.compare(i, 1, " ") == 0 ? 1 : text.compare(i, 2, kNbsp) == 0 ? 2 : 0;
}

// The rules the project's French keeps: U+00A0 (never a plain space) before « ; ! ? » and inside
// « », a space before a colon but in a time or an address, nothing before a comma or a full stop,
// no two spaces in a row, the straight apostrophe (the one every sentence uses: never ’), the
// ellipsis as one character, no blank at either end but after a label's colon.
std::string typographyFaults(const std::string& text) {
    std::string faults;
    if (!validUtf8(text)) {
        return "not UTF-8; ";
    }
    if (text.empty()) {
        return "empty; ";
    }
    if (text.find("\u2019") != std::string::npos) {
        faults += "a curly apostrophe; ";
    }
    if (text.find("...") != std::string::npos && !threeDotsKnown(text)) {
        faults += "three dots for an ellipsis; ";
    }
    if (spaceLength(text, 0) > 0) {
        faults += "begins with a blank; ";
    }
    // A time's colon stands between its figures, or between the dashes that stand for them.
    const auto digit = [&text](std::size_t i) {
        return i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == '-');
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool nbspBefore = i >= 2 && text.compare(i - 2, 2, kNbsp) == 0;
        const bool plainBefore = i >= 1 && text[i - 1] == ' ';
        if (const std::size_t blank = spaceLength(text, i); blank > 0 && isSpaceAt(text, i + blank)) {
            faults += "two blanks in a row; ";
        }
        if ((c == ';' || c == '!' || c == '?') && !nbspBefore) {
            faults += std::string("no U+00A0 before '") + c + "'; ";
        }
        if (c == ':' && !(nbspBefore || plainBefore) && !(i > 0 && digit(i - 1) && digit(i + 1)) &&
            text.compare(i, 3, "://") != 0) {
            faults += "no space before ':'; ";
        }
        if ((c == ',' || (c == '.' && text.compare(i, 3, "...") != 0)) && (nbspBefore || plainBefore)) {
            faults += std::string("a blank before '") + c + "'; ";
        }
        if (text.compare(i, 2, "«") == 0 && text.compare(i + 2, 2, kNbsp) != 0) {
            faults += "no U+00A0 after '«'; ";
        }
        if (text.compare(i, 2, "»") == 0 && !nbspBefore) {
            faults += "no U+00A0 before '»'; ";
        }
    }
    const bool labelEnd = text.size() >= 2 && text.compare(text.size() - 2, 2, ": ") == 0;
    if ((text.back() == ' ' && !labelEnd) || (text.size() >= 2 && text.compare(text.size() - 2, 2, kNbsp) == 0)) {
        faults += "ends with a blank; ";
    }
    return faults;
}

// What keeps a text from reading as a piece of a French sentence set inside "[… : " and "]": a
// capital to begin, a colon of its own (a time's is a figure's), a full stop to end.
std::string pieceFaults(const std::string& text) {
    std::string faults;
    if (text.empty() || (text[0] >= 'A' && text[0] <= 'Z')) {
        faults += "begins with a capital; ";
    }
    if (!text.empty() && text.back() == '.') {
        faults += "ends with a full stop; ";
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool time = i > 0 && i + 1 < text.size() && text[i - 1] >= '0' && text[i - 1] <= '9' &&
                          text[i + 1] >= '0' && text[i + 1] <= '9';
        if (text[i] == ':' && !time) {
            faults += "a colon of its own; ";
        }
    }
    return faults;
}

struct Said {
    std::string where;
    std::string text;
    bool piece = false;  // a piece of the bracket's sentence: a refresh's reason, a held request's
};

void addClockWords(std::vector<Said>& said) {
    said.push_back({"searchRowLabel", searchRowLabel()});
    said.push_back({"refusedEntryText", refusedEntryText()});
    for (const DayPhase day : {DayPhase::BeforeDawn, DayPhase::Day, DayPhase::Night}) {
        for (const AttackPhase attack : {AttackPhase::Coming, AttackPhase::UnderWay}) {
            for (const bool editing : {false, true}) {
                ClockState clock;
                clock.dayPhase = day;
                clock.attackPhase = attack;
                int blinkStep = 0;
                for (int steps = 0; steps < 9; ++steps) {
                    const ClockWords words = clockWords(clock, blinkStep, steps, editing, "01:3");
                    for (const std::string* text : {&words.searchValue, &words.attackLabel, &words.attackValue,
                                                    &words.dayNightLabel, &words.dayNightValue, &words.caption}) {
                        said.push_back({"clockWords", *text});
                    }
                }
            }
        }
    }
    // Every weekday and every month.
    for (int day = 0; day < 366; day += 5) {
        said.push_back({"formatDateLine", formatDateLine(onAPlainDay(14, 10, 5) + day * 86400L)});
    }
}

// Towns that make every line of the panel: every place of the player, the gate either way, each
// watchtower's estimate, singular and plural counts.
std::vector<TownFacts> everyTown() {
    std::vector<TownFacts> towns;
    TownFacts town;
    town.status = TownStatus::Ready;
    town.town = "Forêt des Âmes";
    town.day = "12";
    town.dateTime = "2026-05-04 14:10:05";
    town.defenceTotal = "45";
    town.citizens = {Citizen{std::string("Chloé"), false}, Citizen{std::string("Gaspard"), true}};
    for (const int32_t count : {0, 1, 2, -1, -3}) {
        for (const OwnerPlace place : {OwnerPlace::Unknown, OwnerPlace::InTown, OwnerPlace::Outside}) {
            for (const bool gateOpen : {false, true}) {
                TownFacts t = town;
                t.ownerPlace = place;
                t.gateOpen = gateOpen;
                t.water = t.jerrycans = t.buildingsDefence = t.itemsDefence = t.personalDefence = count;
                t.foodItems = t.defenceItems = t.weapons = t.basicResources = t.rareResources = count;
                t.citizenCount = count;
                t.defenceTotal = std::to_string(count);
                towns.push_back(t);
            }
        }
    }
    const std::optional<AttackEstimate> noEstimate;
    for (const std::optional<AttackEstimate>& tonight :
         {noEstimate, std::optional<AttackEstimate>({41, 58, false}), std::optional<AttackEstimate>({41, 58, true})}) {
        for (const int32_t defence : {30, 50, 70}) {
            for (const std::optional<AttackEstimate>& tomorrow :
                 {noEstimate, std::optional<AttackEstimate>({60, 80, false}), std::optional<AttackEstimate>({60, 80, true})}) {
                TownFacts t = town;
                t.estimatesRead = true;
                t.gateOpen = true;
                t.defencePoints = defence;
                t.tonight = tonight;
                t.tomorrow = tomorrow;
                towns.push_back(t);
            }
        }
    }
    return towns;
}

// The codes the servers are known to send, and one they are not.
const char* const kCodes[] = {"not_in_game",   "horde_attacking",    "invalid_keys",
                              "user_not_found", "missing_key",        "disabled_feed",
                              "rate_limit_reached", "only_available_to_secure_request", "version_check",
                              "xml_not_found", "maintenance"};

void addTownLines(std::vector<Said>& said, const TownLines& lines) {
    std::vector<const std::string*> texts = {&lines.titleLine,   &lines.dateLine,        &lines.refreshLabel,
                                             &lines.ownerLine,   &lines.gateLine,        &lines.waterHeading,
                                             &lines.waterLine,   &lines.jerrycanLine,    &lines.defenceTotalLine,
                                             &lines.bankHeading, &lines.citizensLine};
    for (const std::string& line : lines.messageLines) {
        texts.push_back(&line);
    }
    for (const std::string& line : lines.defenceLines) {
        texts.push_back(&line);
    }
    for (const std::string& line : lines.bankLines) {
        texts.push_back(&line);
    }
    for (const std::string& line : lines.citizenLines) {
        texts.push_back(&line);
    }
    for (const std::string* text : texts) {
        if (!text->empty()) {  // a line the town leaves out
            said.push_back({"townLines", *text});
        }
    }
    for (const WatchtowerLine& line : lines.watchtowerLines) {
        said.push_back({"townLines (watchtower)", line.label + line.figures + line.unit});
    }
}

void addPanelWords(std::vector<Said>& said) {
    const std::string keys[] = {"data/apikey_fr.txt", "~/.local/share/gloamwatch/apikey_fr.txt"};
    for (const TownFacts& town : everyTown()) {
        addTownLines(said, townLines(town, keys[0]));
    }
    TownFacts noFeed;
    for (const bool keySet : {true, false}) {
        addTownLines(said, townLines(noFeed, keys[0], keySet));
    }
    for (const char* code : kCodes) {
        TownFacts error;
        error.status = TownStatus::FeedError;
        error.errorCode = code;
        addTownLines(said, townLines(error, keys[1]));
        said.push_back({"feedErrorReason", feedErrorReason(code, keys[1]), true});
    }

    const time_t now = onAPlainDay(14, 0, 0);
    said.push_back({"refreshingLine", refreshingLine()});
    for (const std::string& key : keys) {
        for (const RefreshOutcome& outcome : everyFailedRefresh()) {
            if (outcome.result == RefreshResult::ServerError && outcome.serverCode.empty()) {
                continue;  // the code is the feed's text, quoted as it came: nothing of ours to hold
            }
            for (const std::optional<time_t>& paused : {std::optional<time_t>(), std::optional<time_t>(now + 600),
                                                        std::optional<time_t>(now + 86400)}) {
                const RefreshEnd end{outcome, now, paused};
                said.push_back({"refreshEndText", refreshEndText(end, key), true});
                said.push_back({"refreshNoteLine", refreshNoteLine(HeldRequest{}, end, key)});
            }
        }
    }
    for (const RequestVerdict verdict : {RequestVerdict::JustAsked, RequestVerdict::ServerPause,
                                         RequestVerdict::WindowFull, RequestVerdict::Attack}) {
        for (const time_t possibleAt : {now + 6, now + 600, now + 86400}) {
            const RequestDecision decision{verdict, possibleAt, now - 4};
            said.push_back({"heldRequestText", heldRequestText(decision, now), true});
            said.push_back({"refreshNoteLine", refreshNoteLine(HeldRequest{decision, now, possibleAt}, {}, keys[0])});
        }
    }
    for (const long ahead : {91L, -180L, -3569L, 3600L, 7510L, -86340L, 26L * 3600, -3L * 86400, -400L * 86400}) {
        said.push_back({"clockDifferenceLine", clockDifferenceLine(ahead)});
    }
}

void addNotices(std::vector<Said>& said) {
    said.push_back({"refreshActionLabel", refreshActionLabel()});
    std::vector<PlayerNews> everyNews;
    for (const bool placeKnown : {false, true}) {
        for (const bool outside : {false, true}) {
            for (const bool gateOpen : {false, true}) {
                for (const long age : {0L, 20L, 75L}) {
                    PlayerNews news;
                    news.placeKnown = placeKnown;
                    news.outside = outside;
                    news.gateKnown = placeKnown;
                    news.gateOpen = gateOpen;
                    news.ageMinutes = age;
                    everyNews.push_back(news);
                }
            }
        }
    }
    for (const NightOutlook outlook : {NightOutlook::Holds, NightOutlook::MayFail, NightOutlook::Fails}) {
        PlayerNews news;
        news.placeKnown = news.gateKnown = true;
        news.night = NightNews{true, 0, 45, 41, 58, outlook};
        everyNews.push_back(news);
    }
    for (const AlertMoment moment :
         {AlertMoment::ReturnHome, AlertMoment::GateClosing, AlertMoment::AttackStart, AlertMoment::AttackEnd,
          AlertMoment::NightSoon, AlertMoment::Nightfall, AlertMoment::Daybreak, AlertMoment::SearchOver}) {
        for (const bool piston : {false, true}) {
            for (const PlayerNews& news : everyNews) {
                const Notice notice = alertNotice(moment, piston, news);
                said.push_back({"alertNotice (title)", notice.title});
                said.push_back({"alertNotice (body)", notice.body});
            }
        }
        said.push_back({"alertSeenText", alertSeenText(moment, onAPlainDay(23, 30, 0))});
    }
}

void addSettingsAndNotes(std::vector<Said>& said) {
    for (const FieldStatus status :
         {FieldStatus::Editing, FieldStatus::Pasting, FieldStatus::PasteEmpty, FieldStatus::Saved,
          FieldStatus::Cancelled, FieldStatus::InnerBlank, FieldStatus::ControlCharacter, FieldStatus::TooLong,
          FieldStatus::AddressRefused, FieldStatus::NotWritten, FieldStatus::NoFolder}) {
        for (std::size_t row = 0; row < kPlayerFieldCount; ++row) {
            said.push_back({"fieldStatusText", fieldStatusText(status, row)});
        }
    }
    for (const PlayerFieldRow& row : kPlayerFields) {
        said.push_back({"kPlayerFields (label)", row.label});
        said.push_back({"kPlayerFields (hint)", row.hint});
        said.push_back({"kPlayerFields (whenEmpty)", row.whenEmpty});
    }
    said.push_back({"versionLine", versionLine("1.4.0")});
    said.push_back({"standingLine", standingLine()});
    for (const PlayerNote note :
         {PlayerNote::Silent, PlayerNote::NoNotifications, PlayerNote::Unheard, PlayerNote::SettingsNotSaved}) {
        said.push_back({"playerNoteText", playerNoteText(note, "~/.local/share/gloamwatch/settings.txt")});
    }
    for (const OptionEntry& row : kOptionRows) {
        said.push_back({"kOptionRows (label)", row.label});
    }
    for (const CreditLine& line : kCreditLines) {
        said.push_back({"kCreditLines", line.text});
    }
}

// Each line standard error says, one per line of what was captured.
void addCaptured(std::vector<Said>& said, const std::string& where, const std::string& captured) {
    std::size_t start = 0;
    for (std::size_t end = captured.find('\n'); end != std::string::npos; end = captured.find('\n', start)) {
        said.push_back({where, captured.substr(start, end - start)});
        start = end + 1;
    }
}

// Every event standard error can say, each over details as the clock hands them (a player's path, a
// system's reason, a library's message with its own colon), then the pieces the feed's reading and
// the settings' reading word before handing them over.
void addLogWords(std::vector<Said>& said) {
    const LogDetails cases[] = {
        {"~/.local/share/gloamwatch", "~/.local", std::strerror(EACCES)},  // a system's reason
        {"data/city_fr.xml", "data", "No available video device"},
        {"/tmp/jeu, partie 2/img/fond_ecran.jpg", "GLOAMWATCH_WAIT_DIVISOR", "Couldn't open file"},
    };
    int events = 0;
    // Every value of LogEvent says a line, whatever its details: walked from the first until none.
    for (int event = 0; !logWords(static_cast<LogEvent>(event)).empty(); ++event, ++events) {
        for (const LogDetails& details : cases) {
            said.push_back({"logWords #" + std::to_string(event), logWords(static_cast<LogEvent>(event), details)});
        }
    }
    EXPECT_GT(events, static_cast<int>(LogEvent::NoticesRefused));

    for (const FeedFault fault : {FeedFault::NotAFile, FeedFault::TooLarge, FeedFault::Unreadable,
                                  FeedFault::OutOfMemory, FeedFault::BadXml, FeedFault::NotHordes,
                                  FeedFault::Entities, FeedFault::Crowded, FeedFault::Encoding,
                                  FeedFault::ReaderFailed}) {
        // An encoding or a root element is always named; a document is bad with or without libxml2's words.
        for (const char* detail : {"", "hordes"}) {
            if (*detail == '\0' && (fault == FeedFault::Encoding || fault == FeedFault::NotHordes)) {
                continue;
            }
            CityState city;
            city.paths.feed = "data/city_fr.xml";
            FeedReading reading;
            reading.read.problem = FeedProblem{fault, ENOENT, detail, 3};
            testing::internal::CaptureStderr();
            adoptFeedReading(city, std::move(reading));
            addCaptured(said, "adoptFeedReading", testing::internal::GetCapturedStderr());
        }
    }

    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("gw-words-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "dossier");
    const std::string settings = (folder / "settings.txt").string();
    for (const std::string& bytes : {std::string("fouineur=oui\nbonjour\n=1\n"), std::string("piston_verrou=\n"),
                                    std::string("fin_fouille=demain\n"), std::string("a\0b", 3),
                                    std::string(1 << 20, 'x')}) {
        std::ofstream(settings, std::ios::binary | std::ios::trunc) << bytes;
        testing::internal::CaptureStderr();
        loadSettings(settings);
        addCaptured(said, "loadSettings", testing::internal::GetCapturedStderr());
    }
    testing::internal::CaptureStderr();
    loadSettings((folder / "dossier").string());
    addCaptured(said, "loadSettings", testing::internal::GetCapturedStderr());
    std::filesystem::remove_all(folder);

    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--bogus"}, std::vector<std::string>{"ville"}}) {
        std::string misuse = misuseText(parseCommandLine(arguments));
        misuse.pop_back();  // its own line's end
        said.push_back({"misuseText", misuse});
    }
}

}  // namespace

TEST(FrenchTypography, EverySentenceTheWordsModulesMake) {
    std::vector<Said> said;
    addClockWords(said);
    addPanelWords(said);
    addNotices(said);
    addSettingsAndNotes(said);
    addLogWords(said);
    for (const Said& s : said) {
        EXPECT_EQ(typographyFaults(s.text), "") << s.where << ": « " << s.text << " »";
        if (s.piece) {
            EXPECT_EQ(pieceFaults(s.text), "") << s.where << ": « " << s.text << " »";
        }
    }
}

// The rules themselves catch what they name: a checker that passes everything would hold nothing.
TEST(FrenchTypography, TheRulesCatchWhatTheyName) {
    const std::pair<const char*, const char*> faulty[] = {
        {"Rentrez en ville !", "no U+00A0 before '!'"},
        {"Rentrez en ville!", "no U+00A0 before '!'"},
        {"la «\u00a0clé d’API\u00a0»", "a curly apostrophe"},
        {"la « clé\u00a0»", "no U+00A0 after '«'"},
        {"la horde approche...", "three dots"},
        {"deux  espaces", "two blanks"},
        {"deux\u00a0 espaces", "two blanks"},
        {"Date: 12", "no space before ':'"},
        {"rations , eau", "a blank before ','"},
        {" devant", "begins with a blank"},
        {"derrière ", "ends with a blank"},
    };
    for (const auto& [text, fault] : faulty) {
        EXPECT_NE(typographyFaults(text).find(fault), std::string::npos) << text << ": " << typographyFaults(text);
    }
    for (const char* fine : {"Date : 12", "à 14:10", "MyHordes (https://myhordes.eu)", "Prochaine attaque : ",
                             "[Actualisation en cours…]", "«\u00a0ID\u00a0»\u00a0: ici", "2\u00a0h\u00a005"}) {
        EXPECT_EQ(typographyFaults(fine), "") << fine;
    }
    EXPECT_NE(pieceFaults("Clé refusée."), "");
    EXPECT_EQ(pieceFaults("prochaine demande à 14:10"), "");
}
