// What the feed's helper hands back over its pipe: every field comes back as it went, and anything
// but what the helper writes is refused whole, as input from outside.
#include "city/feed_wire.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every field set away from its default, so that a field the format forgets fails the comparison.
WorkerOutcome everyField() {
    WorkerOutcome outcome;
    RefreshOutcome& refresh = outcome.refresh.emplace();
    refresh.result = RefreshResult::ServerError;
    refresh.httpStatus = 503;
    refresh.serverCode = "rate_limit_reached";
    refresh.limits = ServerLimits{true, 120, 1800000000, 3, 7200};
    refresh.machineClockAhead = -42;
    FeedReading& reading = outcome.reading.emplace();
    reading.stamp = FeedStamp{0, 2049, 1234567, 45678, 1700000000, 999999999};
    // The detail holds a newline; it comes back whole only because each value is sent with its
    // byte length, as record below builds it, and is not ended at the first line break.
    reading.read.problem = FeedProblem{FeedFault::BadXml, 5, "balise non fermée\nligne 2", 12};
    TownFacts& town = reading.read.facts;
    town.status = TownStatus::FeedError;
    town.errorCode = "not_in_game";
    // Multi-byte UTF-8 with no-break spaces, so that a byte-for-byte copy of a non-ASCII name is
    // checked and not just plain letters.
    town.town = "Ville «\u00a0Sombre\u00a0»";
    town.day = "12";
    town.dateTime = "2026-12-18 01:00:00";
    town.gameTime = 1797555600;
    town.defencePoints = 19;
    town.estimatesRead = true;
    // Tonight carries a negative minimum and the largest 32-bit maximum, the two ends a signed
    // 32-bit field must keep.
    town.tonight = AttackEstimate{-5, 2147483647, true};
    town.tomorrow = AttackEstimate{30, 60, false};
    town.gateOpen = true;
    town.ownerPlace = OwnerPlace::Outside;
    // The smallest 32-bit value is written as -2147483647 - 1 because the literal 2147483648 does
    // not fit an int before it is negated; one past the top, 2147483648, is among the values the
    // decoder refuses.
    town.water = -2147483647 - 1;
    town.jerrycans = 2147483647;
    town.defenceTotal = "1.5";
    town.buildingsDefence = 11;
    town.itemsDefence = 12;
    town.personalDefence = 13;
    town.foodItems = 14;
    town.defenceItems = 15;
    town.weapons = 16;
    town.basicResources = 17;
    town.rareResources = 18;
    town.citizenCount = 1234;
    // Three citizens keep apart a set name, an absent name (nullopt) and an empty name, so a
    // format that turned absent into empty would fail here.
    town.citizens = {Citizen{std::string("Aïe"), true}, Citizen{std::nullopt, false}, Citizen{std::string(""), false}};
    return outcome;
}

void expectSame(const WorkerOutcome& a, const WorkerOutcome& b) {
    // ASSERT here leaves only this helper, but it keeps the dereferences below from touching an
    // empty optional on one side.
    ASSERT_EQ(a.refresh.has_value(), b.refresh.has_value());
    ASSERT_EQ(a.reading.has_value(), b.reading.has_value());
    if (a.refresh) {
        EXPECT_EQ(a.refresh->result, b.refresh->result);
        EXPECT_EQ(a.refresh->httpStatus, b.refresh->httpStatus);
        EXPECT_EQ(a.refresh->serverCode, b.refresh->serverCode);
        EXPECT_EQ(a.refresh->machineClockAhead, b.refresh->machineClockAhead);
        EXPECT_EQ(a.refresh->limits.refused, b.refresh->limits.refused);
        EXPECT_EQ(a.refresh->limits.retryAfterSeconds, b.refresh->limits.retryAfterSeconds);
        EXPECT_EQ(a.refresh->limits.retryAt, b.refresh->limits.retryAt);
        EXPECT_EQ(a.refresh->limits.remaining, b.refresh->limits.remaining);
        EXPECT_EQ(a.refresh->limits.windowSeconds, b.refresh->limits.windowSeconds);
    }
    // The assert above makes b's reading absent too, so there is nothing further to compare.
    if (!a.reading) {
        return;
    }
    // The stamp's error is also compared on its own, next to the stamp's own ==.
    EXPECT_TRUE(a.reading->stamp == b.reading->stamp);
    EXPECT_EQ(a.reading->stamp.error, b.reading->stamp.error);
    const FeedProblem& p = a.reading->read.problem;
    const FeedProblem& q = b.reading->read.problem;
    EXPECT_EQ(p.fault, q.fault);
    EXPECT_EQ(p.error, q.error);
    EXPECT_EQ(p.detail, q.detail);
    EXPECT_EQ(p.line, q.line);
    const TownFacts& s = a.reading->read.facts;
    const TownFacts& t = b.reading->read.facts;
    EXPECT_EQ(s.status, t.status);
    EXPECT_EQ(s.errorCode, t.errorCode);
    EXPECT_EQ(s.town, t.town);
    EXPECT_EQ(s.day, t.day);
    EXPECT_EQ(s.dateTime, t.dateTime);
    EXPECT_EQ(s.gameTime, t.gameTime);
    EXPECT_EQ(s.defencePoints, t.defencePoints);
    EXPECT_EQ(s.estimatesRead, t.estimatesRead);
    // Pointers to members walk both optional estimates with one body; presence is asserted before
    // min, max and maxed are read.
    for (const auto member : {&TownFacts::tonight, &TownFacts::tomorrow}) {
        ASSERT_EQ((s.*member).has_value(), (t.*member).has_value());
        if (s.*member) {
            EXPECT_EQ((s.*member)->min, (t.*member)->min);
            EXPECT_EQ((s.*member)->max, (t.*member)->max);
            EXPECT_EQ((s.*member)->maxed, (t.*member)->maxed);
        }
    }
    EXPECT_EQ(s.gateOpen, t.gateOpen);
    EXPECT_EQ(s.ownerPlace, t.ownerPlace);
    EXPECT_EQ(s.water, t.water);
    EXPECT_EQ(s.jerrycans, t.jerrycans);
    EXPECT_EQ(s.defenceTotal, t.defenceTotal);
    EXPECT_EQ(s.buildingsDefence, t.buildingsDefence);
    EXPECT_EQ(s.itemsDefence, t.itemsDefence);
    EXPECT_EQ(s.personalDefence, t.personalDefence);
    EXPECT_EQ(s.foodItems, t.foodItems);
    EXPECT_EQ(s.defenceItems, t.defenceItems);
    EXPECT_EQ(s.weapons, t.weapons);
    EXPECT_EQ(s.basicResources, t.basicResources);
    EXPECT_EQ(s.rareResources, t.rareResources);
    EXPECT_EQ(s.citizenCount, t.citizenCount);
    // Sizes are asserted equal first, so indexing t.citizens inside the loop stays in range.
    ASSERT_EQ(s.citizens.size(), t.citizens.size());
    for (std::size_t i = 0; i < s.citizens.size(); ++i) {
        EXPECT_EQ(s.citizens[i].name, t.citizens[i].name) << i;
        EXPECT_EQ(s.citizens[i].outside, t.citizens[i].outside) << i;
    }
}

TEST(FeedWire, EveryFieldComesBackAsItWent) {
    const WorkerOutcome sent = everyField();
    const std::optional<WorkerOutcome> back = decodeWorkerOutcome(encodeWorkerOutcome(sent));
    ASSERT_TRUE(back.has_value());
    expectSame(sent, *back);

    // A reading alone, with the texts the feed left out, comes back without a refresh and without them.
    WorkerOutcome readingAlone;
    readingAlone.reading.emplace();
    const std::optional<WorkerOutcome> alone = decodeWorkerOutcome(encodeWorkerOutcome(readingAlone));
    ASSERT_TRUE(alone.has_value());
    expectSame(readingAlone, *alone);
    // A text the feed left out comes back absent, not as an empty string.
    EXPECT_FALSE(alone->reading->read.facts.town.has_value());

    // The most a feed can make: every name kept at its bound, in four-byte characters.
    WorkerOutcome crowded;
    TownFacts& town = crowded.reading.emplace().read.facts;
    std::string longest;
    for (std::size_t i = 0; i < kMaxCitizenNameCharacters; ++i) {
        // One four-byte character per pass, so the name is kMaxCitizenNameCharacters characters
        // and four times as many bytes; the bound counts characters, not bytes.
        longest += "\xF0\x9F\x92\x80";
    }
    town.citizens.assign(kMaxCitizenNames, Citizen{longest, true});
    // The town name is twice the citizen bound in characters, so this round trip also expects
    // kMaxTownNameCharacters to be at least twice kMaxCitizenNameCharacters.
    town.town = longest + longest;
    const std::string bytes = encodeWorkerOutcome(crowded);
    // The largest outcome a feed can produce must fit under the same cap the decoder enforces, or
    // a true answer from the helper would be refused.
    EXPECT_LE(bytes.size(), kMaxWireBytes);
    const std::optional<WorkerOutcome> full = decodeWorkerOutcome(bytes);
    ASSERT_TRUE(full.has_value());
    expectSame(crowded, *full);
}

// The encoder cuts what is too long, while the decoder refuses it, so the helper's own output
// always falls within the bounds.
TEST(FeedWire, TextsPastTheirBoundAreCutOnTheWayOut) {
    WorkerOutcome outcome;
    outcome.reading.emplace().read.facts.town = std::string(kMaxTownNameCharacters + 50, 'a');
    outcome.reading->read.facts.citizens.assign(kMaxCitizenNames + 5, Citizen{std::string(200, 'b'), false});
    const std::optional<WorkerOutcome> back = decodeWorkerOutcome(encodeWorkerOutcome(outcome));
    ASSERT_TRUE(back.has_value());
    // The letters are ASCII, so size() in bytes equals the count of characters: 50 past the town
    // bound, cut back to exactly kMaxTownNameCharacters.
    EXPECT_EQ(back->reading->read.facts.town->size(), kMaxTownNameCharacters);
    // Five citizens over the bound are dropped and each 200-letter name is cut to
    // kMaxCitizenNameCharacters.
    EXPECT_EQ(back->reading->read.facts.citizens.size(), kMaxCitizenNames);
    EXPECT_EQ(back->reading->read.facts.citizens[0].name->size(), kMaxCitizenNameCharacters);
}

std::string record(const std::string& name, const std::string& value) {
    // A name, a space, the value's byte length and a newline, then the value and a newline;
    // record("town.water", "5") gives "town.water 1\n5\n".
    return name + " " + std::to_string(value.size()) + "\n" + value + "\n";
}

TEST(FeedWire, AnythingButWhatTheHelperWritesIsRefusedWhole) {
    // The format's first line; any other version, as in the "GWFEED2" case, is refused.
    const std::string head = "GWFEED1\n";
    // The same as record("end", ""): an end record with an empty value.
    const std::string end = "end 0\n\n";
    // A reading marker of 1; every town, problem and citizen field needs it to come first, as the
    // case without one shows.
    const std::string reading = record("reading", "1");
    // The well-formed one the others break.
    ASSERT_TRUE(decodeWorkerOutcome(head + reading + record("town.water", "5") + end).has_value());
    std::string tooManyCitizens = head + reading;
    // Counting with <= gives kMaxCitizenNames + 1 records, one more than the decoder accepts.
    for (std::size_t i = 0; i <= kMaxCitizenNames; ++i) {
        tooManyCitizens += record("citizen", "0");
    }
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"nothing", ""},
        {"another format", "GWFEED2\n" + reading + end},
        {"no end", head + reading},
        {"bytes after the end", head + reading + end + "x"},
        {"an unknown name", head + reading + record("town.gold", "5") + end},
        {"a field twice", head + reading + record("town.water", "5") + record("town.water", "6") + end},
        {"fields out of order", head + reading + record("town.jerrycans", "5") + record("town.water", "6") + end},
        {"a town without a reading", head + record("town.water", "5") + end},
        {"a refresh's field without one", head + record("refresh.result", "0") + end},
        {"a number with a sign", head + reading + record("town.water", "+5") + end},
        {"a number with a space", head + reading + record("town.water", "5 ") + end},
        {"a number past 32 bits", head + reading + record("town.water", "2147483648") + end},
        {"a flag neither 0 nor 1", head + reading + record("town.gate", "2") + end},
        {"an enum past its values", head + reading + record("town.status", "3") + end},
        {"a negative enum", head + reading + record("problem.fault", "-1") + end},
        {"a refresh result past its values", head + record("refresh", "1") + record("refresh.result", "99") + end},
        {"a name past its bound", head + reading + record("town.name", std::string(kMaxTownNameCharacters + 1, 'a')) + end},
        {"a citizen past its bound", head + reading + record("citizen", "0=" + std::string(kMaxCitizenNameCharacters + 1, 'a')) + end},
        {"an estimate short of a figure", head + reading + record("town.tonight", "1 2") + end},
        {"an estimate with a flag of 2", head + reading + record("town.tonight", "1 2 2") + end},
        {"a citizen without its flag", head + reading + record("citizen", "=Aïe") + end},
        {"too many citizens", tooManyCitizens + end},
        {"a length past the end", head + reading + "town.water 50\n5\n" + end},
        {"a length that is no number", head + reading + "town.water x\n5\n" + end},
        {"a value not ended by its line", head + reading + "town.water 1\n55\n" + end},
        {"more than the cap", head + reading + std::string(kMaxWireBytes, ' ') + end},
    };
    for (const auto& c : cases) {
        // Each case must yield no outcome at all, rather than a partly filled one; the label names
        // the case that wrongly passed.
        EXPECT_FALSE(decodeWorkerOutcome(c.bytes).has_value()) << c.what;
    }
}

// The helper's command line carries the paths and limits, never the key itself.
TEST(FeedWire, TheHelpersCommandLineComesBackAsTheJob) {
    FeedJob job;
    job.paths.feed = "/home/p/city_fr.xml";
    job.paths.key = "/home/p/apikey_fr.txt";
    job.paths.appKey = "/home/p/appkey.txt";
    job.paths.pseudo = "/home/p/pseudo.txt";
    job.paths.address = "/home/p/feed_address.txt";
    job.baseAddress = "https://myhordes.eu";
    job.limits = DownloadLimits{1000, 2000, 3000};
    // The job and the paths are turned into the helper's argument list and parsed straight back;
    // each field below must survive that trip.
    const std::vector<std::string> arguments = helperArguments(job, job.paths);
    const std::optional<HelperTask> task = helperTaskOf(arguments);
    ASSERT_TRUE(task && task->job);
    EXPECT_EQ(task->job->paths.feed, job.paths.feed);
    EXPECT_EQ(task->job->paths.key, job.paths.key);
    EXPECT_EQ(task->job->paths.appKey, job.paths.appKey);
    EXPECT_EQ(task->job->paths.pseudo, job.paths.pseudo);
    EXPECT_EQ(task->job->paths.address, job.paths.address);
    EXPECT_EQ(task->job->baseAddress, job.baseAddress);
    EXPECT_EQ(task->job->limits.connectTimeoutMs, 1000);
    EXPECT_EQ(task->job->limits.totalTimeoutMs, 2000);
    EXPECT_EQ(task->job->limits.maxBytes, 3000);
    // With no job the arguments describe a read alone: the task has paths but no job.
    const std::optional<HelperTask> read = helperTaskOf(helperArguments(std::nullopt, job.paths));
    ASSERT_TRUE(read.has_value());
    EXPECT_FALSE(read->job.has_value());
    EXPECT_EQ(read->paths.feed, job.paths.feed);
    EXPECT_EQ(read->paths.pseudo, job.paths.pseudo);
    EXPECT_EQ(read->paths.address, job.paths.address);
    // Ten arguments line up with a refresh job: the word, five paths, the base address, then three
    // limits, so "x" falls where totalTimeoutMs goes and refuses the whole task.
    EXPECT_FALSE(helperTaskOf({"refresh", "a", "b", "c", "d", "e", "f", "1", "x", "3"}).has_value());
    // A read with a single argument is refused, where a read built by helperArguments is accepted.
    EXPECT_FALSE(helperTaskOf({"read", "a"}).has_value());
}

}  // namespace
