/*
 * Turns the helper's WorkerOutcome into text for the pipe and back, and turns a helper task into
 * command-line arguments and back. The encoding is a header, then one record per value, "name
 * length\n" followed by the value and a newline, written in the order of a single row table, then
 * an end record. Decoding walks that same table: records must come in table order, each row at
 * most maxCount times, within a byte cap and with a value its reader accepts. Anything else
 * refuses the whole message. A presence record creates an optional part before the records for its
 * fields.
 */
#include "city/feed_wire.h"

#include <charconv>
#include <limits>
#include <type_traits>
#include <vector>

namespace {

// Every encoding starts with kMagic, and decoding refuses any bytes that do not; kEnd names the
// closing record.
constexpr std::string_view kMagic = "GWFEED1\n";
constexpr std::string_view kEnd = "end";

using Values = std::vector<std::string>;

// The last value of each enum the format carries: anything past it is refused.
constexpr int lastOf(TownStatus) { return static_cast<int>(TownStatus::FeedError); }
constexpr int lastOf(OwnerPlace) { return static_cast<int>(OwnerPlace::Outside); }
constexpr int lastOf(FeedFault) { return static_cast<int>(FeedFault::ReaderFailed); }
constexpr int lastOf(RefreshResult) { return static_cast<int>(RefreshResult::HelperFailed); }

template <typename T>
std::string numberText(T value) {
    if constexpr (std::is_enum_v<T>) {
        // An enum goes over the wire as its int value, in decimal.
        return std::to_string(static_cast<int>(value));
    } else {
        return std::to_string(value);
    }
}

// The whole text must be the number: no sign but a leading '-', no space, nothing after.
template <typename T>
bool numberFrom(std::string_view text, T& into) {
    if (text.empty()) {
        return false;
    }
    // An enum is read as an int and kept only within 0..lastOf, so a FeedFault of
    // lastOf(FeedFault)+1 is refused.
    if constexpr (std::is_enum_v<T>) {
        int value = 0;
        if (!numberFrom(text, value) || value < 0 || value > lastOf(T{})) {
            return false;
        }
        into = static_cast<T>(value);
        return true;
    } else if constexpr (std::is_same_v<T, bool>) {
        // Only exactly "0" or "1" is accepted: "true", "01" and " 1" all fail.
        if (text != "0" && text != "1") {
            return false;
        }
        into = text == "1";
        return true;
    } else {
        T value{};
        // from_chars takes no '+' and no space, and takes a '-' only for signed types, so "-1" for
        // a size_t fails here.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // A partial parse such as "12x" stops before the end and is refused.
        if (error != std::errc() || end != text.data() + text.size()) {
            return false;
        }
        into = value;
        return true;
    }
}

std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so only lead bytes are counted:
        // "é" is two bytes and one character.
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }
    return count;
}

// The text's first maxCharacters UTF-8 characters.
std::string cutTo(const std::string& text, std::size_t maxCharacters) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // The cut falls before the lead byte of character maxCharacters+1, so a character is never
        // split. For "aéb" with 2, 'b' sits at index 3 when count reaches 2, giving the first
        // three bytes, "aé".
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && count++ == maxCharacters) {
            return text.substr(0, at);
        }
    }
    return text;
}

// Where each group of fields lives in the outcome; none when the outcome has no such part, which a
// record of that part then refuses.
TownFacts* factsOf(WorkerOutcome& o) { return o.reading ? &o.reading->read.facts : nullptr; }
// These accessors return null when the part is absent. Writers then write nothing, and readers
// refuse, so a field record that comes before its part's presence record fails the decode.
FeedProblem* problemOf(WorkerOutcome& o) { return o.reading ? &o.reading->read.problem : nullptr; }
FeedStamp* stampOf(WorkerOutcome& o) { return o.reading ? &o.reading->stamp : nullptr; }
RefreshOutcome* refreshOf(WorkerOutcome& o) { return o.refresh ? &*o.refresh : nullptr; }
ServerLimits* limitsOf(WorkerOutcome& o) { return o.refresh ? &o.refresh->limits : nullptr; }

// write may push no value (an absent optional), one, or several (the citizen list). decode checks
// maxBytes and maxCount before read is called.
struct WireRow {
    std::string_view name;
    std::size_t maxBytes;  // of one value
    std::size_t maxCount;  // how many times the record may come: 1, or a list's bound
    void (*write)(const WorkerOutcome&, Values&);
    bool (*read)(WorkerOutcome&, std::string_view);
};

// Twenty-four bytes hold any 64-bit integer in decimal with its sign: "-9223372036854775808" is
// twenty characters.
constexpr std::size_t kNumberBytes = 24;

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

// A number, or an optional one that is left out when it is none.
template <auto Part, auto Member>
WireRow number(std::string_view name) {
    return {name, kNumberBytes, 1,
            [](const WorkerOutcome& o, Values& values) {
                // The accessors take a non-const outcome; the field is only read through the
                // pointer here.
                const auto* part = Part(const_cast<WorkerOutcome&>(o));
                if (part == nullptr) {
                    return;
                }
                const auto& field = part->*Member;
                if constexpr (IsOptional<std::decay_t<decltype(field)>>::value) {
                    if (field) {
                        values.push_back(numberText(*field));
                    }
                } else {
                    values.push_back(numberText(field));
                }
            },
            [](WorkerOutcome& o, std::string_view text) {
                auto* part = Part(o);
                if (part == nullptr) {
                    return false;
                }
                auto& field = part->*Member;
                if constexpr (IsOptional<std::decay_t<decltype(field)>>::value) {
                    // emplace comes first, so the parse writes into the optional's value. If the
                    // parse fails, the whole decode is refused anyway.
                    return numberFrom(text, field.emplace());
                } else {
                    return numberFrom(text, field);
                }
            }};
}

// The watchtower's estimate, when there is one: "min max maxed".
template <auto Member>
WireRow estimate(std::string_view name) {
    // Three numbers and two separating spaces fit in three number widths.
    return {name, 3 * kNumberBytes, 1,
            [](const WorkerOutcome& o, Values& values) {
                if (o.reading && o.reading->read.facts.*Member) {
                    const AttackEstimate& e = *(o.reading->read.facts.*Member);
                    values.push_back(std::to_string(e.min) + " " + std::to_string(e.max) + " " + (e.maxed ? "1" : "0"));
                }
            },
            [](WorkerOutcome& o, std::string_view text) {
                if (!o.reading) {
                    return false;
                }
                const std::size_t first = text.find(' ');
                // The value splits at its first two spaces. "12 20 0" gives min 12, max 20 and
                // maxed false; a fourth field would fall into the third part and fail the bool
                // parse.
                const std::size_t second = first == std::string_view::npos ? first : text.find(' ', first + 1);
                if (second == std::string_view::npos) {
                    return false;
                }
                AttackEstimate e;
                if (!numberFrom(text.substr(0, first), e.min) ||
                    !numberFrom(text.substr(first + 1, second - first - 1), e.max) ||
                    !numberFrom(text.substr(second + 1), e.maxed)) {
                    return false;
                }
                o.reading->read.facts.*Member = e;
                return true;
            }};
}

// A text, or an optional one that is left out when it is none.
template <auto Part, auto Member, std::size_t MaxCharacters>
WireRow text(std::string_view name) {
    // UTF-8 takes at most four bytes per character, so this byte cap holds any value of
    // MaxCharacters characters.
    return {name, 4 * MaxCharacters, 1,
            [](const WorkerOutcome& o, Values& values) {
                const auto* part = Part(const_cast<WorkerOutcome&>(o));
                if (part == nullptr) {
                    return;
                }
                const auto& field = part->*Member;
                if constexpr (std::is_same_v<std::decay_t<decltype(field)>, std::string>) {
                    // The writer cuts to the same character count that the reader checks, so a
                    // long field is shortened on the way out instead of being refused on the way
                    // in.
                    values.push_back(cutTo(field, MaxCharacters));
                } else if (field) {
                    values.push_back(cutTo(*field, MaxCharacters));
                }
            },
            [](WorkerOutcome& o, std::string_view value) {
                auto* part = Part(o);
                // The byte cap was already checked by decode; this check limits the number of
                // characters.
                if (part == nullptr || characterCount(value) > MaxCharacters) {
                    return false;
                }
                part->*Member = std::string(value);
                return true;
            }};
}

// Whether the outcome has a part: its record comes before the part's fields.
template <auto Member>
WireRow presence(std::string_view name) {
    return {name, 1, 1,
            [](const WorkerOutcome& o, Values& values) {
                // Only "1" is written, and only when the part exists; a missing record leaves the
                // decoded part empty.
                if (o.*Member) {
                    values.push_back("1");
                }
            },
            [](WorkerOutcome& o, std::string_view value) {
                if (value != "1") {
                    return false;
                }
                (o.*Member).emplace();
                return true;
            }};
}

constexpr std::size_t kMaxProblemDetailCharacters = 400;

// A citizen: "1" or "0" for outside, then "=" and the name when there is one.
void writeCitizens(const WorkerOutcome& o, Values& values) {
    if (!o.reading) {
        return;
    }
    const std::vector<Citizen>& citizens = o.reading->read.facts.citizens;
    // The list stops at kMaxCitizenNames, the row's maxCount, so a longer town is cut short rather
    // than refused by decode.
    for (std::size_t i = 0; i < citizens.size() && i < kMaxCitizenNames; ++i) {
        std::string value = citizens[i].outside ? "1" : "0";
        if (citizens[i].name) {
            value += "=" + cutTo(*citizens[i].name, kMaxCitizenNameCharacters);
        }
        values.push_back(std::move(value));
    }
}

bool readCitizen(WorkerOutcome& o, std::string_view value) {
    TownFacts* facts = factsOf(o);
    // A value is "0" or "1" alone (no name), or followed by "=" and the name; "0=" gives a name
    // that is present but empty.
    if (facts == nullptr || value.empty() || (value[0] != '0' && value[0] != '1') ||
        (value.size() > 1 && value[1] != '=')) {
        return false;
    }
    Citizen citizen;
    citizen.outside = value[0] == '1';
    if (value.size() > 1) {
        citizen.name = std::string(value.substr(2));
        if (characterCount(*citizen.name) > kMaxCitizenNameCharacters) {
            return false;
        }
    }
    facts->citizens.push_back(std::move(citizen));
    return true;
}

// One row a field: a field added to the town's facts is one row here, and the round-trip test
// fills every field it knows of.
const std::vector<WireRow>& wireRows() {
    // The table order is the wire order. Each presence row comes before the rows of its part, and
    // decode accepts records only in this order. The table is built once, on first use.
    static const std::vector<WireRow> rows = {
        presence<&WorkerOutcome::refresh>("refresh"),
        number<refreshOf, &RefreshOutcome::result>("refresh.result"),
        number<refreshOf, &RefreshOutcome::httpStatus>("refresh.http"),
        text<refreshOf, &RefreshOutcome::serverCode, kMaxErrorCodeCharacters>("refresh.code"),
        number<refreshOf, &RefreshOutcome::machineClockAhead>("refresh.clockahead"),
        number<limitsOf, &ServerLimits::refused>("limits.refused"),
        number<limitsOf, &ServerLimits::retryAfterSeconds>("limits.retryafter"),
        number<limitsOf, &ServerLimits::retryAt>("limits.retryat"),
        number<limitsOf, &ServerLimits::remaining>("limits.remaining"),
        number<limitsOf, &ServerLimits::windowSeconds>("limits.window"),
        presence<&WorkerOutcome::reading>("reading"),
        number<stampOf, &FeedStamp::error>("stamp.error"),
        number<stampOf, &FeedStamp::device>("stamp.device"),
        number<stampOf, &FeedStamp::inode>("stamp.inode"),
        number<stampOf, &FeedStamp::size>("stamp.size"),
        number<stampOf, &FeedStamp::modified>("stamp.modified"),
        number<stampOf, &FeedStamp::modifiedNanoseconds>("stamp.nanoseconds"),
        number<problemOf, &FeedProblem::fault>("problem.fault"),
        number<problemOf, &FeedProblem::error>("problem.errno"),
        text<problemOf, &FeedProblem::detail, kMaxProblemDetailCharacters>("problem.detail"),
        number<problemOf, &FeedProblem::line>("problem.line"),
        number<factsOf, &TownFacts::status>("town.status"),
        text<factsOf, &TownFacts::errorCode, kMaxErrorCodeCharacters>("town.error"),
        text<factsOf, &TownFacts::town, kMaxTownNameCharacters>("town.name"),
        text<factsOf, &TownFacts::day, kMaxDayCharacters>("town.day"),
        text<factsOf, &TownFacts::dateTime, kMaxDateTimeCharacters>("town.datetime"),
        number<factsOf, &TownFacts::gameTime>("town.gametime"),
        number<factsOf, &TownFacts::gateOpen>("town.gate"),
        number<factsOf, &TownFacts::ownerPlace>("town.owner"),
        number<factsOf, &TownFacts::water>("town.water"),
        number<factsOf, &TownFacts::jerrycans>("town.jerrycans"),
        text<factsOf, &TownFacts::defenceTotal, kMaxDefenceTotalCharacters>("town.defence"),
        number<factsOf, &TownFacts::buildingsDefence>("town.defence.buildings"),
        number<factsOf, &TownFacts::itemsDefence>("town.defence.items"),
        number<factsOf, &TownFacts::personalDefence>("town.defence.personal"),
        number<factsOf, &TownFacts::defencePoints>("town.defence.points"),
        number<factsOf, &TownFacts::estimatesRead>("town.estimates"),
        estimate<&TownFacts::tonight>("town.tonight"),
        estimate<&TownFacts::tomorrow>("town.tomorrow"),
        number<factsOf, &TownFacts::foodItems>("bank.food"),
        number<factsOf, &TownFacts::defenceItems>("bank.defence"),
        number<factsOf, &TownFacts::weapons>("bank.weapons"),
        number<factsOf, &TownFacts::basicResources>("bank.basic"),
        number<factsOf, &TownFacts::rareResources>("bank.rare"),
        number<factsOf, &TownFacts::citizenCount>("town.citizens"),
        {"citizen", 4 * kMaxCitizenNameCharacters + 2, kMaxCitizenNames, writeCitizens, readCitizen},
    };
    return rows;
}

}  // namespace

std::string encodeWorkerOutcome(const WorkerOutcome& outcome) {
    std::string bytes(kMagic);
    Values values;
    for (const WireRow& row : wireRows()) {
        values.clear();
        row.write(outcome, values);
        for (const std::string& value : values) {
            // For example, a town name "Ville" is written as "town.name 5\nVille\n". Because the
            // length is given, a value may hold spaces or newlines.
            bytes.append(row.name).append(" ").append(std::to_string(value.size())).append("\n");
            bytes.append(value).append("\n");
        }
    }
    // The end record has length zero, so its empty value leaves just the final newline.
    bytes.append(kEnd).append(" 0\n\n");
    return bytes;
}

std::optional<WorkerOutcome> decodeWorkerOutcome(std::string_view bytes) {
    // The size cap is applied before any parsing.
    if (bytes.size() > kMaxWireBytes || bytes.substr(0, kMagic.size()) != kMagic) {
        return std::nullopt;
    }
    bytes.remove_prefix(kMagic.size());
    const std::vector<WireRow>& rows = wireRows();
    WorkerOutcome outcome;
    std::size_t next = 0;   // the first row a record may still be
    std::size_t count = 0;  // records of rows[next - 1] so far
    for (;;) {
        const std::size_t space = bytes.find(' ');
        const std::size_t newline = bytes.find('\n');
        // The name and its length must both end before the first newline.
        if (space == std::string_view::npos || newline == std::string_view::npos || space > newline) {
            return std::nullopt;
        }
        const std::string_view name = bytes.substr(0, space);
        std::size_t length = 0;
        // The length is read as a size_t, so a sign, a space or trailing text fails the decode.
        if (!numberFrom(bytes.substr(space + 1, newline - space - 1), length)) {
            return std::nullopt;
        }
        bytes.remove_prefix(newline + 1);
        if (name == kEnd) {
            // The end record must have length zero and be followed by exactly one newline; any
            // bytes after it refuse the message.
            return length == 0 && bytes == "\n" ? std::optional<WorkerOutcome>(std::move(outcome)) : std::nullopt;
        }
        // The same row again (a list), or a later one.
        std::size_t at = next;
        // A repeat of the row just read keeps its count running. Any other name is searched only
        // forward, so a record for an earlier row fails the decode.
        if (next > 0 && rows[next - 1].name == name) {
            at = next - 1;
        } else {
            while (at < rows.size() && rows[at].name != name) {
                ++at;
            }
            if (at == rows.size()) {
                return std::nullopt;
            }
            count = 0;
        }
        const WireRow& row = rows[at];
        // The count is raised before the check, so the (maxCount+1)-th repeat fails. The length
        // test and bytes[length] == '\n' ensure the value and its newline are all there.
        if (++count > row.maxCount || length > row.maxBytes || length >= bytes.size() || bytes[length] != '\n' ||
            !row.read(outcome, bytes.substr(0, length))) {
            return std::nullopt;
        }
        bytes.remove_prefix(length + 1);
        // next points past this row, and the next-1 test above still lets the same row repeat.
        next = at + 1;
    }
}

std::vector<std::string> helperArguments(const std::optional<FeedJob>& job, const FeedPaths& paths) {
    if (!job) {
        // A read task passes four arguments, taken from the given paths; a refresh passes ten,
        // taken from the job's own paths and limits. helperTaskOf reads them back in the same
        // order.
        return {"read", paths.feed, paths.pseudo, paths.address};
    }
    return {"refresh",
            job->paths.feed,
            job->paths.key,
            job->paths.appKey,
            job->paths.pseudo,
            job->paths.address,
            job->baseAddress,
            std::to_string(job->limits.connectTimeoutMs),
            std::to_string(job->limits.totalTimeoutMs),
            std::to_string(job->limits.maxBytes)};
}

std::optional<HelperTask> helperTaskOf(const std::vector<std::string>& arguments) {
    HelperTask task;
    if (arguments.size() == 4 && arguments[0] == "read") {
        task.paths.feed = arguments[1];
        task.paths.pseudo = arguments[2];
        task.paths.address = arguments[3];
        return task;
    }
    if (arguments.size() != 10 || arguments[0] != "refresh") {
        return std::nullopt;
    }
    FeedJob job;
    job.paths.feed = arguments[1];
    job.paths.key = arguments[2];
    // Only one path arrives for the key, so messages name the key by that path.
    job.paths.keyShown = arguments[2];
    job.paths.appKey = arguments[3];
    job.paths.pseudo = arguments[4];
    job.paths.address = arguments[5];
    job.baseAddress = arguments[6];
    // Each limit must be a whole number with nothing else in it; any other text refuses the task.
    if (!numberFrom(arguments[7], job.limits.connectTimeoutMs) || !numberFrom(arguments[8], job.limits.totalTimeoutMs) ||
        !numberFrom(arguments[9], job.limits.maxBytes)) {
        return std::nullopt;
    }
    // The paths are copied before the job is moved into the task.
    task.paths = job.paths;
    task.job = std::move(job);
    return task;
}
