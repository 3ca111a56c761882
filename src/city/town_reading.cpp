#include "city/town_reading.h"

#include "base/careful_read.h"
#include "base/text.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlreader.h>
#include <libxml/xpath.h>
#include <malloc.h>
#include <strings.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

struct ParserFree {
    void operator()(xmlParserCtxt* parser) const { xmlFreeParserCtxt(parser); }
};
struct ReaderFree {
    void operator()(xmlTextReader* reader) const { xmlFreeTextReader(reader); }
};
struct XmlStringFree {
    void operator()(xmlChar* text) const { xmlFree(text); }
};
using ParserPtr = std::unique_ptr<xmlParserCtxt, ParserFree>;
using ReaderPtr = std::unique_ptr<xmlTextReader, ReaderFree>;
using XmlStringPtr = std::unique_ptr<xmlChar, XmlStringFree>;

// The whole file, or why it cannot be had.
struct FileContents {
    bool present = false;
    std::string bytes;
    FeedProblem problem;
};

FileContents readWholeFile(const char* path) {
    CarefulRead file = readFileCarefully(path, kFeedSizeLimit);
    FileContents contents;
    contents.present = file.problem != ReadProblem::Missing;
    switch (file.problem) {
    case ReadProblem::None:
        contents.bytes = std::move(file.bytes);
        break;
    case ReadProblem::Missing:
        break;
    case ReadProblem::NotAFile:
        contents.problem.fault = FeedFault::NotAFile;
        break;
    case ReadProblem::TooLarge:
        contents.problem.fault = FeedFault::TooLarge;
        break;
    case ReadProblem::Failed:
        contents.problem.fault = FeedFault::Unreadable;
        contents.problem.error = file.error;
        break;
    }
    return contents;
}

// No network, no external DTD or entity, entities left unexpanded (libxml2 still caps what an
// attribute may expand to), and no word of libxml2's own on standard error. The reader reads
// elements and attributes only, so the blanks between elements are not kept as nodes.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING |
                              XML_PARSE_NOBLANKS | XML_PARSE_COMPACT;

// The first error of a read: the one that says what is wrong, where later ones only follow from it.
struct FirstError {
    bool seen = false;
    std::string message;
    int line = 0;
    int code = 0;
};

// libxml2's reader tells its errors through this; nothing else of ours is called back.
void keepFirstError(void* first, xmlErrorPtr error) {
    FirstError& kept = *static_cast<FirstError*>(first);
    if (kept.seen || error == nullptr || error->level < XML_ERR_ERROR) {
        return;
    }
    kept.seen = true;
    kept.message = error->message == nullptr ? "" : error->message;
    kept.line = error->line;
    kept.code = error->code;
}

FeedProblem parseProblem(const FirstError& first) {
    FeedProblem problem;
    problem.fault = FeedFault::BadXml;
    if (!first.seen || first.message.empty()) {
        return problem;
    }
    std::string& text = problem.detail;
    text = firstCharacters(first.message, 200);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    // Some messages run on over a second line (the bytes of a bad encoding): the problem is one line.
    std::replace(text.begin(), text.end(), '\n', ' ');
    // libxml2 names the line itself in some of its messages.
    if (first.line > 0 && text.find(" line ") == std::string::npos) {
        problem.line = first.line;
    }
    return problem;
}

// The reader takes its input in pieces and calls every early end of it extra content. Parsed whole
// (and nothing built), the same input says what it lacks: an empty document, a tag left open.
FeedProblem wholeInputProblem(const std::string& bytes) {
    const ParserPtr parser(xmlCreateMemoryParserCtxt(bytes.data(), static_cast<int>(bytes.size())));
    if (!parser) {
        FeedProblem problem;
        problem.fault = FeedFault::BadXml;
        if (bytes.empty()) {
            problem.detail = "Document is empty";  // libxml2's own words for it
        }
        return problem;
    }
    *parser->sax = xmlSAXHandler{};
    xmlCtxtUseOptions(parser.get(), kParseOptions);
    xmlParseDocument(parser.get());
    // Without a handler, the parser keeps the entities of an internal subset in a document of its
    // own, which it leaves to its caller.
    if (parser->myDoc != nullptr) {
        xmlFreeDoc(parser->myDoc);
        parser->myDoc = nullptr;
    }
    FirstError last;
    const xmlError* error = xmlCtxtGetLastError(parser.get());
    if (error != nullptr) {
        last.seen = true;
        last.message = error->message == nullptr ? "" : error->message;
        last.line = error->line;
    }
    return parseProblem(last);
}

// A look at the bytes before the parser sees them, in one pass: what it refuses would cost the
// parser far more than its size (entities expanded at every reference, attributes compared two by
// two) and never comes from the game. It reads markup as ASCII, so it first holds the document to
// an encoding in which markup is ASCII.

bool bytesAt(const std::string& bytes, std::size_t at, const char* text) {
    return bytes.compare(at, std::strlen(text), text) == 0;
}

// Where the text `end` ends, searched from `from`; npos when it never comes (a malformed document,
// which the parser refuses where it stands).
std::size_t pastText(const std::string& bytes, std::size_t from, const char* end) {
    const std::size_t found = bytes.find(end, from);
    return found == std::string::npos ? found : found + std::strlen(end);
}

bool isXmlBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// One start tag, from just past its '<': its attributes and namespace declarations counted.
struct StartTag {
    int attributes = 0;
    int namespaces = 0;
    std::size_t end = std::string::npos;
};

StartTag scanStartTag(const std::string& bytes, std::size_t from) {
    StartTag tag;
    char quote = 0;
    for (std::size_t i = from; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (quote != 0) {
            quote = c == quote ? 0 : quote;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '=') {
            ++tag.attributes;
        } else if (c == '>') {
            tag.end = i + 1;
            return tag;
        } else if (isXmlBlank(c) && bytesAt(bytes, i + 1, "xmlns") && i + 6 < bytes.size() &&
                   (bytes[i + 6] == ':' || bytes[i + 6] == '=' || isXmlBlank(bytes[i + 6]))) {
            ++tag.namespaces;
        }
    }
    return tag;
}

// Past the '>' that closes a declaration or tag begun before `from`, quoted values skipped.
std::size_t pastMarkup(const std::string& bytes, std::size_t from) {
    return scanStartTag(bytes, from).end;
}

// The encoding the document declares, as its declaration writes it; empty when it declares none.
std::string declaredEncoding(const std::string& bytes, std::size_t start) {
    if (!bytesAt(bytes, start, "<?xml") || start + 5 >= bytes.size() || !isXmlBlank(bytes[start + 5])) {
        return "";
    }
    const std::size_t end = bytes.find("?>", start);
    const std::string declaration = bytes.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const std::size_t name = declaration.find("encoding");
    if (name == std::string::npos) {
        return "";
    }
    const std::size_t quote = declaration.find_first_of("\"'", name);
    if (quote == std::string::npos) {
        return "";
    }
    const std::size_t close = declaration.find(declaration[quote], quote + 1);
    return declaration.substr(quote + 1, close == std::string::npos ? std::string::npos : close - quote - 1);
}

bool startsWithNoCase(const std::string& text, const char* start) {
    return strncasecmp(text.c_str(), start, std::strlen(start)) == 0;
}

// UTF-8, ASCII and the 8-bit Latin encodings: ASCII's bytes mean ASCII's characters in each.
bool asciiCompatible(const std::string& encoding) {
    for (const char* name : {"UTF-8", "UTF8", "US-ASCII", "ASCII", "LATIN1", "LATIN-1"}) {
        if (strcasecmp(encoding.c_str(), name) == 0) {
            return true;
        }
    }
    return startsWithNoCase(encoding, "ISO-8859-") || startsWithNoCase(encoding, "ISO8859-") ||
           startsWithNoCase(encoding, "ISO_8859-") || startsWithNoCase(encoding, "WINDOWS-125") ||
           startsWithNoCase(encoding, "CP125");
}

FeedProblem encodingProblem(std::string name) {
    FeedProblem problem;
    problem.fault = FeedFault::Encoding;
    problem.detail = firstCharacters(name, 40);
    return problem;
}

// The internal subset of a DOCTYPE, from just past its '[': whether it declares an entity, and
// where it ends (npos when it cannot be followed: the parser then stops inside it).
struct Subset {
    bool entities = false;
    std::size_t end = std::string::npos;
};

Subset scanSubset(const std::string& bytes, std::size_t from) {
    Subset subset;
    std::size_t i = from;
    while (i < bytes.size()) {
        if (isXmlBlank(bytes[i])) {
            ++i;
        } else if (bytes[i] == ']') {
            subset.end = pastMarkup(bytes, i + 1);
            return subset;
        } else if (bytesAt(bytes, i, "<!--")) {
            i = pastText(bytes, i + 4, "-->");
        } else if (bytesAt(bytes, i, "<?")) {
            i = pastText(bytes, i + 2, "?>");
        } else if (bytesAt(bytes, i, "<!ENTITY")) {
            subset.entities = true;
            return subset;
        } else if (bytesAt(bytes, i, "<!")) {
            i = pastMarkup(bytes, i + 2);
        } else {
            return subset;  // no declaration: malformed, and the parser stops here
        }
    }
    return subset;
}

FeedProblem screenFeedBytes(const std::string& bytes) {
    FeedProblem problem;
    // libxml2 tells UTF-16, UTF-32 and EBCDIC by the first bytes; in none of them is '<' a '<'.
    const auto byte = [&bytes](std::size_t i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0x20; };
    if ((byte(0) == 0xFE && byte(1) == 0xFF) || (byte(0) == 0xFF && byte(1) == 0xFE)) {
        return encodingProblem("UTF-16");
    }
    if (byte(0) == 0 || byte(1) == 0 || byte(2) == 0 || byte(3) == 0) {
        return encodingProblem(byte(0) == 0 && byte(1) == 0 ? "UTF-32" : "UTF-16");
    }
    if (byte(0) == 0x4C && byte(1) == 0x6F && byte(2) == 0xA7 && byte(3) == 0x94) {
        return encodingProblem("EBCDIC");
    }
    const std::size_t start = bytesAt(bytes, 0, "\xEF\xBB\xBF") ? 3 : 0;
    const std::string encoding = declaredEncoding(bytes, start);
    if (!encoding.empty() && !asciiCompatible(encoding)) {
        return encodingProblem(encoding);
    }
    int namespaces = 0;
    std::size_t i = start;
    while (i < bytes.size()) {
        const std::size_t open = bytes.find('<', i);
        if (open == std::string::npos) {
            break;
        }
        if (bytesAt(bytes, open, "<!--")) {
            i = pastText(bytes, open + 4, "-->");
        } else if (bytesAt(bytes, open, "<![CDATA[")) {
            i = pastText(bytes, open + 9, "]]>");
        } else if (bytesAt(bytes, open, "<?")) {
            i = pastText(bytes, open + 2, "?>");
        } else if (bytesAt(bytes, open, "<!DOCTYPE")) {
            // Past the name and the external identifier, to the subset's '[' or the end.
            std::size_t j = open + 9;
            char quote = 0;
            for (; j < bytes.size(); ++j) {
                const char c = bytes[j];
                if (quote != 0) {
                    quote = c == quote ? 0 : quote;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '[' || c == '>') {
                    break;
                }
            }
            if (j >= bytes.size()) {
                break;
            }
            if (bytes[j] == '>') {
                i = j + 1;
                continue;
            }
            const Subset subset = scanSubset(bytes, j + 1);
            if (subset.entities) {
                problem.fault = FeedFault::Entities;
                return problem;
            }
            // A subset the look cannot follow stops the parser inside it; the rest is looked at all
            // the same, as markup.
            i = subset.end != std::string::npos ? subset.end : j + 1;
        } else if (bytesAt(bytes, open, "<!") || bytesAt(bytes, open, "</")) {
            i = pastMarkup(bytes, open + 2);
        } else {
            const StartTag tag = scanStartTag(bytes, open + 1);
            namespaces += tag.namespaces;
            if (tag.attributes > kMaxAttributesPerElement || namespaces > kMaxNamespaceDeclarations) {
                problem.fault = FeedFault::Crowded;
                return problem;
            }
            i = tag.end;
        }
    }
    return problem;
}

const xmlChar* asXml(const char* text) {
    return reinterpret_cast<const xmlChar*>(text);
}

const char* asText(const XmlStringPtr& text) {
    return reinterpret_cast<const char*>(text.get());
}

// An attribute's value as the reader reads it (any namespace, as xmlGetProp finds it).
XmlStringPtr attributeOf(xmlNode* node, const char* name) {
    return XmlStringPtr(xmlGetProp(node, asXml(name)));
}

// An attribute as a path's test sees it: written on the element, without a namespace.
const xmlAttr* plainAttribute(const xmlNode* node, const char* name) {
    for (const xmlAttr* attribute = node->properties; attribute != nullptr; attribute = attribute->next) {
        if (attribute->ns == nullptr && xmlStrEqual(attribute->name, asXml(name))) {
            return attribute;
        }
    }
    return nullptr;
}

// The two first characters of the text written in the value itself, entities left out.
std::string writtenStart(const xmlAttr* attribute) {
    std::string start;
    for (const xmlNode* part = attribute->children; part != nullptr && start.size() < 2; part = part->next) {
        if ((part->type == XML_TEXT_NODE || part->type == XML_CDATA_SECTION_NODE) && part->content != nullptr) {
            start += std::string(reinterpret_cast<const char*>(part->content)).substr(0, 2 - start.size());
        }
    }
    return start;
}

// Compared as a path query compares it: the value with its entities expanded must be the same,
// and a query first sorts values by the text written in them, so a value that begins with an
// entity matches nothing. Real feeds have no entities; a crafted one is read as a query reads it.
bool plainAttributeIs(xmlNode* node, const char* name, const char* value) {
    const xmlAttr* attribute = plainAttribute(node, name);
    if (attribute == nullptr) {
        return false;
    }
    if (attribute->children != nullptr && attribute->children->next == nullptr &&
        attribute->children->type == XML_TEXT_NODE) {
        return xmlStrEqual(attribute->children->content, asXml(value));
    }
    if (writtenStart(attribute) != std::string(value).substr(0, 2)) {
        return false;
    }
    const XmlStringPtr text(xmlNodeGetContent(reinterpret_cast<const xmlNode*>(attribute)));
    return text && xmlStrEqual(text.get(), asXml(value));
}

// In a feed of the original format, the item of the jerrycans is told by its number: " 58 " and
// "58.0" are it too.
bool plainAttributeIsNumber(xmlNode* node, const char* name, double value) {
    const xmlAttr* attribute = plainAttribute(node, name);
    if (attribute == nullptr) {
        return false;
    }
    const XmlStringPtr text(xmlNodeGetContent(reinterpret_cast<const xmlNode*>(attribute)));
    return text && xmlXPathCastStringToNumber(text.get()) == value;
}

// The feed's figures are 32-bit; arithmetic on them wraps as 32-bit arithmetic would, without the
// undefined behaviour of a signed overflow.
int32_t wrap32(uint32_t value) {
    return static_cast<int32_t>(value);
}

int32_t integerOf(const XmlStringPtr& text) {
    return feedInteger(asText(text));
}

uint32_t countOf(xmlNode* item) {
    return static_cast<uint32_t>(integerOf(attributeOf(item, "count")));
}

const char* const kBasicResourceIcons[] = {"metal_bad", "metal", "metal_beam",
                                           "wood2",     "wood_bad", "wood_beam"};

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool endsWith(const std::string& text, const char* end) {
    const std::size_t length = std::strlen(end);
    return text.size() >= length && text.compare(text.size() - length, length, end) == 0;
}

// The bank's sums. Each is over items told apart by one attribute's value, so an item counts in a
// sum at most once, and one pass over the bank gives every sum.
struct BankSums {
    uint32_t water = 0, foodAndDrug = 0, armour = 0, weapons = 0, basicResources = 0, resources = 0,
             jerrycans = 0;
};

void addBankItem(BankSums& sums, xmlNode* item) {
    const uint32_t count = countOf(item);
    const XmlStringPtr image = attributeOf(item, "img");
    const std::string icon = image ? itemIcon(asText(image)) : std::string();
    if (icon == "water") {
        sums.water += count;
    }
    // MyHordes numbers its items its own way: its 58 is another item, told by its icon.
    if (icon == "jerrycan" || (!image && plainAttributeIsNumber(item, "id", 58))) {
        sums.jerrycans += count;
    }
    if (plainAttributeIs(item, "cat", "Food") || plainAttributeIs(item, "cat", "Drug")) {
        sums.foodAndDrug += count;
    }
    if (plainAttributeIs(item, "cat", "Armor")) {
        sums.armour += count;
    }
    if (plainAttributeIs(item, "cat", "Weapon")) {
        sums.weapons += count;
    }
    if (plainAttributeIs(item, "cat", "Rsc")) {
        sums.resources += count;
    }
    for (const char* basic : kBasicResourceIcons) {
        if (icon == basic) {
            sums.basicResources += count;
            break;
        }
    }
}

struct DefenceFigures {
    uint32_t base = 0, buildings = 0, upgrades = 0, items = 0, homes = 0, guardians = 0;
    double itemsMul = 0;  // MyHordes writes "1.5" where the original game wrote whole numbers
    XmlStringPtr total;
};

DefenceFigures readDefence(xmlNode* defence) {
    DefenceFigures figures;
    auto figure = [defence](const char* name) {
        return static_cast<uint32_t>(integerOf(attributeOf(defence, name)));
    };
    figures.base = figure("base");
    figures.buildings = figure("buildings");
    figures.upgrades = figure("upgrades");
    figures.items = figure("items");
    figures.itemsMul = feedDecimal(asText(attributeOf(defence, "itemsMul")));
    figures.homes = figure("citizen_homes");
    figures.guardians = figure("citizen_guardians");
    figures.total = attributeOf(defence, "total");
    return figures;
}

// One of the watchtower's estimates as the feed writes it, for the day it names.
struct DayEstimate {
    int32_t day = 0;
    AttackEstimate estimate;
};
// A feed has one for tonight and one for tomorrow at most; more are never looked at.
constexpr std::size_t kEstimatesKept = 4;

DayEstimate readEstimate(xmlNode* element) {
    DayEstimate read;
    read.day = integerOf(attributeOf(element, "day"));
    read.estimate.min = integerOf(attributeOf(element, "min"));
    read.estimate.max = integerOf(attributeOf(element, "max"));
    const XmlStringPtr maxed = attributeOf(element, "maxed");
    read.estimate.maxed = maxed && xmlStrEqual(maxed.get(), reinterpret_cast<const xmlChar*>("1"));
    return read;
}

// Everything the reader takes from a feed, gathered in one pass over the document in its order.
// "The first" is the first element of that path in the document, as a path query would find it.
struct Gathered {
    bool rootIsHordes = false;
    std::string rootName;
    bool errorSeen = false;
    XmlStringPtr errorCode;  // of the first error element
    bool gameSeen = false;
    XmlStringPtr days, datetime;
    bool citySeen = false;
    XmlStringPtr town, water;
    bool gateSeen = false;
    XmlStringPtr gate;  // of the first city that has a door
    bool defenceSeen = false;
    DefenceFigures defence;
    bool ownerSeen = false;
    XmlStringPtr ownerOut;
    // Without an owner (a MyHordes feed fetched without an application key), the citizen the player
    // named in their folder.
    std::string playerName;
    bool namedSeen = false;
    XmlStringPtr namedOut;
    BankSums bank;
    std::vector<DayEstimate> estimates;  // the first few, in document order
    int citizenCount = 0;
    std::vector<Citizen> citizens;
};

// The element names the reader looks for; any other element, or one in a namespace, is Other.
enum class Name {
    Other, Hordes, Error, Headers, Game, Owner, Citizen, Data, City, Defense, Bank, Item, Citizens, Estimations, E
};

Name nameOf(const xmlNode* element) {
    static const std::pair<const char*, Name> kNames[] = {
        {"hordes", Name::Hordes}, {"error", Name::Error},       {"headers", Name::Headers},
        {"game", Name::Game},     {"owner", Name::Owner},       {"citizen", Name::Citizen},
        {"data", Name::Data},     {"city", Name::City},         {"defense", Name::Defense},
        {"bank", Name::Bank},     {"item", Name::Item},         {"citizens", Name::Citizens},
        {"estimations", Name::Estimations}, {"e", Name::E},
    };
    if (element->ns != nullptr) {
        return Name::Other;
    }
    for (const auto& [text, name] : kNames) {
        if (xmlStrEqual(element->name, asXml(text))) {
            return name;
        }
    }
    return Name::Other;
}

// The names from the root down to the current element, as deep as the reader looks.
constexpr int kDepthRead = 4;
using Path = std::array<Name, kDepthRead>;

bool pathIs(const Path& path, int depth, std::initializer_list<Name> names) {
    return static_cast<int>(names.size()) == depth + 1 &&
           std::equal(names.begin(), names.end(), path.begin());
}

void takeElement(Gathered& facts, const Path& path, int depth, xmlNode* element) {
    using N = Name;
    switch (depth) {
    case 1:
        if (!facts.errorSeen && pathIs(path, depth, {N::Hordes, N::Error})) {
            facts.errorSeen = true;
            facts.errorCode = attributeOf(element, "code");
        }
        break;
    case 2:
        if (pathIs(path, depth, {N::Hordes, N::Data, N::City})) {
            if (!facts.citySeen) {
                facts.citySeen = true;
                facts.town = attributeOf(element, "city");
                facts.water = attributeOf(element, "water");
            }
            if (!facts.gateSeen && plainAttribute(element, "door") != nullptr) {
                facts.gateSeen = true;
                facts.gate = attributeOf(element, "door");
            }
        } else if (!facts.gameSeen && pathIs(path, depth, {N::Hordes, N::Headers, N::Game})) {
            facts.gameSeen = true;
            facts.days = attributeOf(element, "days");
            facts.datetime = attributeOf(element, "datetime");
        }
        break;
    case 3:
        if (pathIs(path, depth, {N::Hordes, N::Data, N::Bank, N::Item})) {
            addBankItem(facts.bank, element);
        } else if (pathIs(path, depth, {N::Hordes, N::Data, N::Citizens, N::Citizen})) {
            if (facts.citizens.size() < kMaxCitizenNames) {
                Citizen citizen;
                if (const XmlStringPtr name = attributeOf(element, "name")) {
                    citizen.name = firstCharacters(asText(name), kMaxCitizenNameCharacters);
                }
                const XmlStringPtr out = attributeOf(element, "out");
                citizen.outside = out && xmlStrEqual(out.get(), asXml("1"));
                facts.citizens.push_back(std::move(citizen));
            }
            if (!facts.namedSeen && !facts.playerName.empty()) {
                const XmlStringPtr name = attributeOf(element, "name");
                if (name && facts.playerName == asText(name)) {
                    facts.namedSeen = true;
                    facts.namedOut = attributeOf(element, "out");
                }
            }
            if (facts.citizenCount < INT_MAX) {
                ++facts.citizenCount;
            }
        } else if (!facts.defenceSeen && pathIs(path, depth, {N::Hordes, N::Data, N::City, N::Defense})) {
            facts.defenceSeen = true;
            facts.defence = readDefence(element);
        } else if (pathIs(path, depth, {N::Hordes, N::Data, N::Estimations, N::E})) {
            if (facts.estimates.size() < kEstimatesKept) {
                facts.estimates.push_back(readEstimate(element));
            }
        } else if (!facts.ownerSeen && pathIs(path, depth, {N::Hordes, N::Headers, N::Owner, N::Citizen})) {
            facts.ownerSeen = true;
            facts.ownerOut = attributeOf(element, "out");
        }
        break;
    default:
        break;
    }
}

// A read of a document: its bytes, libxml2's reader over them, and what it gathered. The reader
// reads the bytes in place and tells its errors to firstError, so a read stays where it was made
// until it is over.
struct FeedRead {
    std::string bytes;
    FeedProblem problem;  // why the file or the document is no feed
    ReaderPtr reader;
    FirstError firstError;
    Gathered facts;
    Path path{};
    bool rootSeen = false;
    bool over = false;
};
using FeedReadPtr = std::unique_ptr<FeedRead>;

FeedReadPtr startReading(std::string bytes, const char* name) {
    FeedReadPtr read(new FeedRead);
    read->bytes = std::move(bytes);
    if (read->bytes.size() > static_cast<std::size_t>(kFeedSizeLimit)) {
        read->problem.fault = FeedFault::TooLarge;
        read->over = true;
        return read;
    }
    read->problem = screenFeedBytes(read->bytes);
    if (read->problem.fault != FeedFault::None) {
        read->over = true;
        return read;
    }
    read->reader.reset(xmlReaderForMemory(read->bytes.data(), static_cast<int>(read->bytes.size()),
                                          name, nullptr, kParseOptions));
    if (!read->reader) {
        read->problem.fault = FeedFault::OutOfMemory;
        read->over = true;
        return read;
    }
    xmlTextReaderSetStructuredErrorHandler(read->reader.get(), keepFirstError, &read->firstError);
    return read;
}

// One pass of libxml2's reader over the whole document: no tree of the feed is ever built. The
// read runs on the download worker, never on the loop's thread.
void readAll(FeedRead& read, const std::atomic<bool>* cancel) {
    if (read.over) {
        return;
    }
    Gathered& facts = read.facts;
    xmlTextReader* reader = read.reader.get();
    int status = 1;
    for (;;) {
        if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
            break;
        }
        status = xmlTextReaderRead(reader);
        if (status != 1) {
            break;
        }
        if (xmlTextReaderNodeType(reader) != XML_READER_TYPE_ELEMENT) {
            continue;
        }
        xmlNode* element = xmlTextReaderCurrentNode(reader);
        const int depth = xmlTextReaderDepth(reader);
        if (element == nullptr || depth < 0) {
            continue;
        }
        if (!read.rootSeen) {
            read.rootSeen = true;
            facts.rootName = firstCharacters(reinterpret_cast<const char*>(element->name), 40);
            facts.rootIsHordes = element->ns == nullptr && xmlStrEqual(element->name, asXml("hordes"));
        }
        if (depth >= kDepthRead || !facts.rootIsHordes) {
            continue;
        }
        read.path[static_cast<std::size_t>(depth)] = nameOf(element);
        takeElement(facts, read.path, depth, element);
    }
    read.over = true;
    if (status == 1) {
        read.problem.fault = FeedFault::Abandoned;
    } else if (status != 0 || !read.rootSeen) {
        read.problem = read.firstError.code == XML_ERR_DOCUMENT_END ? wholeInputProblem(read.bytes)
                                                                    : parseProblem(read.firstError);
    } else if (!facts.rootIsHordes) {
        // Servers answer with well-formed pages of their own (a database error inside <fill>): read
        // as a feed, such a page would be an empty town.
        read.problem.fault = FeedFault::NotHordes;
        read.problem.detail = facts.rootName;
    }
    // What is gathered stays; the bytes and the reader are done with.
    read.reader.reset();
    std::string().swap(read.bytes);
}

std::optional<std::string> optionalText(const XmlStringPtr& text, std::size_t maxCharacters) {
    if (!text) {
        return std::nullopt;
    }
    return firstCharacters(asText(text), maxCharacters);
}

std::string errorCodeOf(const XmlStringPtr& code) {
    return firstCharacters(asText(code), kMaxErrorCodeCharacters);
}

// What a read took from the heap goes back to the system: a feed read once must not leave the
// clock megabytes larger for the rest of the evening.
void giveMemoryBack() {
    malloc_trim(0);
}

// Flags in the feed are "1" or "0", compared byte for byte.
bool isOne(const XmlStringPtr& text) {
    return text && xmlStrEqual(text.get(), asXml("1"));
}

OwnerPlace ownerPlaceOf(const XmlStringPtr& out) {
    if (!out) {
        return OwnerPlace::Unknown;
    }
    if (isOne(out)) {
        return OwnerPlace::Outside;
    }
    return xmlStrEqual(out.get(), asXml("0")) ? OwnerPlace::InTown : OwnerPlace::Unknown;
}

// The items' defence times the town's multiplier, rounded down. A whole multiplier, as the original
// game wrote it, wraps in 32 bits as the other figures do; a decimal product past any realistic
// figure stops at the 32-bit bounds.
int32_t itemDefence(uint32_t items, double itemsMul) {
    if (itemsMul == std::floor(itemsMul) && itemsMul >= INT32_MIN && itemsMul <= INT32_MAX) {
        return wrap32(items * static_cast<uint32_t>(static_cast<int32_t>(itemsMul)));
    }
    const double product = std::floor(static_cast<double>(wrap32(items)) * itemsMul);
    if (std::isnan(product)) {
        return 0;
    }
    constexpr double kWrapped = 9007199254740992.0;  // 2^53: every whole number below is exact
    if (product >= kWrapped || product <= -kWrapped) {
        return product > 0 ? INT32_MAX : INT32_MIN;
    }
    return wrap32(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(product))));
}

// Tonight's estimate is the one for the town's day, tomorrow's the one for the day after; an
// estimate for any other day is an old one and says nothing of tonight.
void readEstimates(TownFacts& town, const Gathered& facts) {
    town.estimatesRead = true;
    if (!facts.days) {
        return;
    }
    const int32_t today = integerOf(facts.days);
    for (const DayEstimate& read : facts.estimates) {
        if (read.day == today && !town.tonight) {
            town.tonight = read.estimate;
        } else if (today < INT32_MAX && read.day == today + 1 && !town.tomorrow) {
            town.tomorrow = read.estimate;
        }
    }
}

void readTownData(TownFacts& town, Gathered& facts, FeedFormat format) {
    town.status = TownStatus::Ready;
    town.town = optionalText(facts.town, kMaxTownNameCharacters);
    town.day = optionalText(facts.days, kMaxDayCharacters);
    town.dateTime = optionalText(facts.datetime, kMaxDateTimeCharacters);
    town.gameTime = gameTimeOf(asText(facts.datetime));
    town.gateOpen = isOne(facts.gate);
    // The owner element, when the feed has one, is the player: a name is looked for only without it.
    town.ownerPlace = facts.ownerSeen   ? ownerPlaceOf(facts.ownerOut)
                      : facts.namedSeen ? ownerPlaceOf(facts.namedOut)
                                        : OwnerPlace::Unknown;

    const BankSums& bank = facts.bank;
    town.water = wrap32(uint32_t(integerOf(facts.water)) + bank.water);
    town.jerrycans = wrap32(bank.jerrycans);

    const DefenceFigures& defence = facts.defence;
    town.defenceTotal = optionalText(defence.total, kMaxDefenceTotalCharacters);
    town.buildingsDefence = wrap32(defence.base + defence.buildings + defence.upgrades);
    town.itemsDefence = itemDefence(defence.items, defence.itemsMul);
    town.personalDefence = wrap32(defence.homes + defence.guardians);
    town.defencePoints = integerOf(defence.total);
    if (serverKind(format).carriesEstimates) {
        readEstimates(town, facts);
    }

    town.foodItems = wrap32(bank.foodAndDrug - bank.water);
    town.defenceItems = wrap32(bank.armour);
    town.weapons = wrap32(bank.weapons);
    town.basicResources = wrap32(bank.basicResources);
    town.rareResources = wrap32(bank.resources - bank.basicResources);

    town.citizenCount = facts.citizenCount;
    town.citizens = std::move(facts.citizens);
}

}  // namespace

double feedDecimal(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    const double value = std::strtod(text, nullptr);
    return std::isfinite(value) ? value : 0;
}

std::string itemIcon(const std::string& image) {
    std::string icon = image.substr(image.rfind('/') + 1);
    if (endsWith(icon, ".gif")) {
        icon.resize(icon.size() - 4);
    }
    // The content hash of a built asset: ".85230dbb".
    constexpr std::size_t kHash = 8;
    if (icon.size() > kHash && icon[icon.size() - kHash - 1] == '.' &&
        std::all_of(icon.end() - kHash, icon.end(), isHexDigit)) {
        icon.resize(icon.size() - kHash - 1);
    }
    if (icon.compare(0, 5, "item_") == 0) {
        icon.erase(0, 5);
    }
    return icon;
}

int32_t feedInteger(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    const long long value = std::strtoll(text, nullptr, 10);
    if (value > INT32_MAX) {
        return INT32_MAX;
    }
    if (value < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}

std::optional<time_t> gameTimeOf(const char* text) {
    if (text == nullptr) {
        return std::nullopt;
    }
    std::tm parts{};
    int consumed = 0;
    if (std::sscanf(text, "%4d-%2d-%2d %2d:%2d:%2d%n", &parts.tm_year, &parts.tm_mon, &parts.tm_mday,
                    &parts.tm_hour, &parts.tm_min, &parts.tm_sec, &consumed) != 6 ||
        text[consumed] != '\0' || parts.tm_mon < 1 || parts.tm_mon > 12 || parts.tm_mday < 1 ||
        parts.tm_mday > 31 || parts.tm_hour > 23 || parts.tm_min > 59 || parts.tm_sec > 60) {
        return std::nullopt;
    }
    parts.tm_year -= 1900;
    parts.tm_mon -= 1;
    parts.tm_isdst = -1;  // the game's clock follows Paris's summer time
    const time_t instant = std::mktime(&parts);
    if (instant == static_cast<time_t>(-1)) {
        return std::nullopt;
    }
    return instant;
}

TownRead readTownBytes(std::string bytes, const std::string& playerName, const std::atomic<bool>* cancel,
                       FeedFormat format) {
    TownRead result;
    {
        const FeedReadPtr read = startReading(std::move(bytes), nullptr);
        read->facts.playerName = playerName;
        readAll(*read, cancel);
        if (read->problem.fault != FeedFault::None || !read->rootSeen) {
            result.problem = read->problem;
        } else if (read->facts.errorCode) {
            result.facts.status = TownStatus::FeedError;
            result.facts.errorCode = errorCodeOf(read->facts.errorCode);
        } else {
            readTownData(result.facts, read->facts, format);
        }
    }
    giveMemoryBack();
    return result;
}

TownRead readTownFacts(const char* path, const std::string& playerName, const std::atomic<bool>* cancel,
                       FeedFormat format) {
    FileContents file = readWholeFile(path);
    if (!file.present || file.problem.fault != FeedFault::None) {
        TownRead result;
        result.problem = file.problem;  // none for a missing file: no problem, only no feed
        return result;
    }
    return readTownBytes(std::move(file.bytes), playerName, cancel, format);
}

FeedCheck checkFeedDocument(const std::string& bytes, const std::atomic<bool>* cancel) {
    FeedCheck check;
    {
        const FeedReadPtr read = startReading(bytes, nullptr);
        readAll(*read, cancel);
        if (read->problem.fault != FeedFault::None) {
            check.fault = read->problem.fault;
        } else if (read->facts.errorCode) {
            check.content = FeedContent::Error;
            check.errorCode = errorCodeOf(read->facts.errorCode);
        } else {
            check.content = FeedContent::Town;
        }
        check.gameTime = gameTimeOf(asText(read->facts.datetime));
    }
    giveMemoryBack();
    return check;
}

FeedCheck checkFeedFile(const char* path) {
    const FileContents file = readWholeFile(path);
    if (!file.present || file.problem.fault != FeedFault::None) {
        return FeedCheck{};
    }
    return checkFeedDocument(file.bytes);
}
