/*
 * Exports a ProfileRecord as indented JSON and imports it strictly, with a sentence to explain a
 * refusal. The Visit templates pair keys with fields and serve both directions, taking a lambda
 * that writes or reads. Import checks nesting and repeated keys during the parse, then the exact
 * key set, then the type and range of the values. It fills a copy, so a refused text leaves the
 * caller's record untouched.
 */
#include "vx7/profiles/profile_json.h"

#include <cstdint>
#include <exception>
#include <limits>
#include <new>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "vx7/base/utf.h"
#include "vx7/profiles/text.h"

namespace vx7 {
namespace {

using Json = nlohmann::ordered_json;

// The keys in the order the file holds the fields; the buttons' own keys below.
constexpr const char* kKeys[] = {
    "name",         "onboardProfile", "setting22",   "setting21",  "ledByte0",  "ledByte1",
    "ledByte2",     "ledBrightness",  "ledByte3",    "ledByte4",   "ledByte5",  "ledColour",
    "cpiLedColour", "setting86",      "setting50",   "cpiStepOff", "cpiX",      "cpiY",
    "setting71",    "setting72",      "fileSetting", "setting88",  "setting69", "liftOffCode",
    "smoothing",    "setting89",      "buttons"};
constexpr const char* kButtonKeys[] = {"button", "kind", "code", "key"};
// Depth of the values inside a button object: top object 0, buttons 1, a button 2, its numbers 3.
constexpr int kMaxDepth = 3;

// Record is const on export and mutable on import. A key added to one of these record visitors
// must also go into kKeys, or export writes a key that import then refuses as unknown. The
// visitors are split so that calling them in sequence, numbers and arrays in turn, gives the key
// order of the output.
template <class Record, class Visit>
void VisitNumbers(Record& r, Visit&& visit)
{
    visit("onboardProfile", r.onboardProfile);
    visit("setting22", r.setting22);
    visit("setting21", r.setting21);
    visit("ledByte0", r.ledByte0);
    visit("ledByte1", r.ledByte1);
    visit("ledByte2", r.ledByte2);
    visit("ledBrightness", r.ledBrightness);
    visit("ledByte3", r.ledByte3);
    visit("ledByte4", r.ledByte4);
    visit("ledByte5", r.ledByte5);
}

template <class Record, class Visit>
void VisitNumbersAfterArrays(Record& r, Visit&& visit)
{
    visit("setting86", r.setting86);
    visit("setting50", r.setting50);
}

template <class Record, class Visit>
void VisitTail(Record& r, Visit&& visit)
{
    visit("setting71", r.setting71);
    visit("setting72", r.setting72);
    visit("fileSetting", r.fileSetting);
    visit("setting88", r.setting88);
    visit("setting69", r.setting69);
    visit("liftOffCode", r.liftOffCode);
    visit("smoothing", r.smoothing);
    visit("setting89", r.setting89);
}

template <class Record, class Visit>
void VisitArrays(Record& r, Visit&& visit)
{
    visit("ledColour", r.ledColour);
    visit("cpiLedColour", r.cpiLedColour);
}

template <class Record, class Visit>
void VisitSteps(Record& r, Visit&& visit)
{
    visit("cpiStepOff", r.cpiStepOff);
    visit("cpiX", r.cpiX);
    visit("cpiY", r.cpiY);
}

template <class Binding, class Visit>
void VisitBinding(Binding& b, Visit&& visit)
{
    visit("button", b.button);
    visit("kind", b.kind);
    visit("code", b.code);
    visit("key", b.key);
}

// Thrown from the helpers, and out of the parser's callback, to end the import with one sentence.
// It does not derive from std::exception, so it needs its own handler.
struct ImportError {
    std::string sentence;
};

template <class T>
T NumberFrom(const Json& value, const std::string& label)
{
    // Refuses fractions and also 1.0, which the library parses as a floating-point value.
    if (!value.is_number_integer()) throw ImportError{"\"" + label + "\" must be a whole number"};
    bool fits = false;
    std::int64_t v = 0;
    // The parser holds non-negative integers as uint64, so they are compared as unsigned:
    // 18446744073709551615 converted to int64 first would turn into -1 and fit a signed field.
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        fits = u <= static_cast<std::uint64_t>(std::numeric_limits<T>::max());
        if (fits) v = static_cast<std::int64_t>(u);
    } else {
        v = value.get<std::int64_t>();
        fits = v >= static_cast<std::int64_t>(std::numeric_limits<T>::min()) &&
               v <= static_cast<std::int64_t>(std::numeric_limits<T>::max());
    }
    if (!fits) {
        // The unary plus promotes narrow types to int for to_string. A 300 for ledByte0 is
        // reported as not fitting 0 to 255.
        throw ImportError{"\"" + label + "\" does not fit its field (" +
                          std::to_string(+std::numeric_limits<T>::min()) + " to " +
                          std::to_string(+std::numeric_limits<T>::max()) + ")"};
    }
    return static_cast<T>(v);
}

template <class T>
T NumberAt(const Json& object, const std::string& key, const std::string& where)
{
    // at throws the library's own error for an absent key, so CheckKeys has to run on the object
    // first to give the clearer message.
    return NumberFrom<T>(object.at(key), where + key);
}

// Exactly these keys, no fewer and no more.
template <std::size_t N>
void CheckKeys(const Json& object, const char* const (&keys)[N], const std::string& where)
{
    std::set<std::string> expected(std::begin(keys), std::end(keys));
    for (const auto& item : object.items()) {
        // Unknown keys are looked for first, so a misspelt key is reported by the name the text
        // used rather than as missing.
        if (expected.count(item.key()) == 0) {
            throw ImportError{"unknown key \"" + DisplayText(where + item.key()) + "\""};
        }
    }
    for (const char* key : keys) {
        if (!object.contains(key)) throw ImportError{"missing key \"" + where + key + "\""};
    }
}

template <class T, std::size_t N>
void ArrayAt(const Json& object, const std::string& key, std::array<T, N>& into)
{
    const Json& value = object.at(key);
    // The length must match exactly: a shorter array would leave old elements in place, and a
    // longer one would lose some.
    if (!value.is_array() || value.size() != N) {
        throw ImportError{"\"" + key + "\" must be an array of " + std::to_string(N) + " numbers"};
    }
    for (std::size_t i = 0; i < N; ++i) {
        // Elements before a bad one are already stored when this throws; they do not reach the
        // caller's record because into lies in the import's copy.
        into[i] = NumberFrom<T>(value[i], key + "[" + std::to_string(i) + "]");
    }
}

}  // namespace

bool ProfileToJson(const ProfileRecord& record, NameText nameText, std::string& json,
                   std::string& error)
{
    try {
        std::string name;
        if (nameText == NameText::Lossy) {
            // Lossy mode has no failure path for the name. The other mode gives up on a name such
            // as one with an unpaired surrogate, rather than export an altered one.
            name = Utf16ToUtf8Lossy(record.name);
        } else if (!Utf16ToUtf8(record.name, name)) {
            error = "the profile name is not well-formed UTF-16, so JSON cannot hold it exactly";
            return false;
        }
        Json out = Json::object();
        // ordered_json keeps insertion order, so this line and the calls below fix the order of
        // the keys.
        out["name"] = name;
        auto number = [&](const char* key, auto value) { out[key] = value; };
        auto array = [&](const char* key, const auto& values) {
            Json list = Json::array();
            for (auto v : values) list.push_back(v);
            out[key] = list;
        };
        VisitNumbers(record, number);
        VisitArrays(record, array);
        VisitNumbersAfterArrays(record, number);
        VisitSteps(record, array);
        VisitTail(record, number);
        Json buttons = Json::array();
        for (const ButtonBinding& binding : record.buttons) {
            Json entry = Json::object();
            VisitBinding(binding, [&](const char* key, auto value) { entry[key] = value; });
            buttons.push_back(entry);
        }
        out["buttons"] = buttons;
        // Assigned last, so a failed export leaves the caller's json text as it was.
        json = out.dump(2);
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

bool ProfileFromJson(std::string_view text, ProfileRecord& record, std::string& error)
{
    try {
        // A profile nests three levels (object, buttons, button); refuse deeper text while it
        // is read, and refuse a key given twice rather than let the last one win.
        std::vector<std::set<std::string>> keysSeen;
        const Json::parser_callback_t check = [&](int depth, Json::parse_event_t event,
                                                  Json& parsed) {
            // Throwing stops the parse at once; returning false would just drop the value and go
            // on.
            if (depth > kMaxDepth) throw ImportError{"the JSON text nests deeper than a profile"};
            switch (event) {
                case Json::parse_event_t::object_start:
                    // One set for each open object, so "kind" may appear in every button but not
                    // twice in the same one.
                    keysSeen.emplace_back();
                    break;
                case Json::parse_event_t::object_end:
                    if (!keysSeen.empty()) keysSeen.pop_back();
                    break;
                case Json::parse_event_t::key:
                    if (!keysSeen.empty() &&
                        !keysSeen.back().insert(parsed.get<std::string>()).second)
                        throw ImportError{"the key \"" + DisplayText(parsed.get<std::string>()) +
                                          "\" is given twice"};
                    break;
                default:
                    break;
            }
            return true;
        };
        const Json in = Json::parse(text.begin(), text.end(), check);
        if (!in.is_object()) throw ImportError{"the JSON text must be one object"};
        CheckKeys(in, kKeys, "");
        // Members without a key, such as filePath, keep their values from record.
        ProfileRecord taken = record;

        const Json& name = in.at("name");
        if (!name.is_string()) throw ImportError{"\"name\" must be a string"};
        if (!Utf8ToUtf16(name.get<std::string>(), taken.name)) {
            throw ImportError{"\"name\" is not well-formed UTF-8"};
        }
        auto number = [&](const char* key, auto& field) {
            // The field's own type picks T, so the range check follows the record if a field's
            // type changes.
            field = NumberAt<std::remove_reference_t<decltype(field)>>(in, key, "");
        };
        auto array = [&](const char* key, auto& field) { ArrayAt(in, key, field); };
        VisitNumbers(taken, number);
        VisitArrays(taken, array);
        VisitNumbersAfterArrays(taken, number);
        VisitSteps(taken, array);
        VisitTail(taken, number);

        const Json& buttons = in.at("buttons");
        // Checked before the loop, since operator[] on a const array does not check its bounds.
        if (!buttons.is_array() || buttons.size() != kButtonCount) {
            throw ImportError{"\"buttons\" must be an array of " + std::to_string(kButtonCount) +
                              " objects"};
        }
        for (std::size_t i = 0; i < kButtonCount; ++i) {
            // Prefix for the labels, so an error names the exact place, such as buttons[2].kind.
            const std::string where = "buttons[" + std::to_string(i) + "].";
            const Json& entry = buttons[i];
            if (!entry.is_object()) {
                throw ImportError{"\"buttons[" + std::to_string(i) + "]\" must be an object"};
            }
            CheckKeys(entry, kButtonKeys, where);
            VisitBinding(taken.buttons[i], [&](const char* key, auto& field) {
                field = NumberAt<std::remove_reference_t<decltype(field)>>(entry, key, where);
            });
        }
        record = std::move(taken);
        return true;
    } catch (const ImportError& e) {
        error = e.sentence;
    } catch (const Json::parse_error& e) {
        // This handler must stand before the one for std::exception, from which parse_error also
        // derives, or the byte position would be lost.
        error = "not valid JSON (at byte " + std::to_string(e.byte) + ")";
    } catch (const std::bad_alloc&) {
        error = "the JSON text is too large to read";
    } catch (const std::exception&) {
        error = "not a profile in JSON";
    }
    return false;
}

}  // namespace vx7
