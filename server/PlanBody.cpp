/*
 * Reads a submitted plan into a PlanBody by one of two routes. ReadPlanBodyDirectly walks the text
 * once with Reader and builds no document tree; at anything it does not expect it gives up without
 * saying why. ReadPlanBodyAsTree then starts again from the whole body and either accepts it or
 * throws the Refused with the fitting message. Both share CheckedName and the limits of PlanBody,
 * and a rule changed in one route has to be changed in the other.
 */
#include "server/PlanBody.h"

#include "server/JsonInput.h"
#include "server/Reply.h"
#include "server/Validation.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace furnish::server {
namespace {

using namespace std::string_view_literals;
// The position of a name here is its bit in ConfigText's `seen` mask, so a change in their number
// also changes the loop bound and the full mask 0x3F there.
constexpr std::string_view kCopyMembers[] = {"Pos_x"sv,    "Pos_y"sv,    "Pos_z"sv,
                                             "Rotate_x"sv, "Rotate_y"sv, "Rotate_z"sv};

// The whole text has to be one finite number: "1.5" and "-2e3" pass, while "", " 1.5", "+1" and
// "1.5m" fail. from_chars also reads "inf" and "nan", which is why isfinite is needed.
bool IsNumberText(std::string_view text) {
    double value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc{} && ptr == text.data() + text.size() && std::isfinite(value);
}

std::string CheckedName(std::string name) {
    if (name.empty()) name = "未命名方案";
    // A name whose length cannot be told counts as one character over the limit and is refused
    // like one that is too long.
    if (Utf8Length(name).value_or(PlanBody::kMaxNameLength + 1) > PlanBody::kMaxNameLength)
        throw Refused(Refusal::Invalid, "方案名称不能超过64个字符");
    return name;
}

// ---- Through the document tree ----

// Checks the copies of one model and returns their number.
std::size_t CheckCopies(const Json& copies) {
    if (!copies.is_array()) throw Refused(Refusal::Invalid, "方案数据格式错误：Config应为数组");
    for (const Json& copy : copies) {
        if (!copy.is_object()) throw Refused(Refusal::Invalid, "方案数据格式错误：Config元素应为对象");
        for (std::string_view name : kCopyMembers) {
            const char* member = name.data();  // the literals end in a NUL
            auto found = copy.find(member);
            // A member counts when it is a finite number or a string holding one, so 1.5 and "1.5"
            // are both accepted.
            bool ok =
                found != copy.end() && ((found->is_number() && std::isfinite(found->get<double>())) ||
                                        (found->is_string() && IsNumberText(found->get<std::string>())));
            if (!ok) throw Refused(Refusal::Invalid, std::string("方案数据格式错误：") + member + "应为数字");
        }
    }
    return copies.size();
}

// A missing listModel, null and the empty string all mean a plan without furniture. Everything
// else has to be an array of objects, each with a ModelId.
std::vector<SubmittedModel> ReadModels(const Json& body) {
    std::vector<SubmittedModel> models;
    auto list = body.find("listModel");
    if (list == body.end() || list->is_null() || (list->is_string() && list->get<std::string>().empty()))
        return models;
    if (!list->is_array()) throw Refused(Refusal::Invalid, "方案数据格式错误：listModel应为数组");
    if (list->size() > PlanBody::kMaxModels) throw Refused(Refusal::Invalid, "方案中的家具种类过多");
    // Runs on across all models: the limit is for the copies of the whole plan, not for those of
    // one model.
    std::size_t copies = 0;
    for (const Json& element : *list) {
        if (!element.is_object()) throw Refused(Refusal::Invalid, "方案数据格式错误：listModel元素应为对象");
        // TextMember also takes numbers, so a ModelId of 12 becomes "12". The direct route reads
        // only strings here and leaves such bodies to this one.
        SubmittedModel model{TextMember(element, "ModelId"), std::nullopt};
        if (model.modelId.empty()) throw Refused(Refusal::Invalid, "方案数据格式错误：缺少ModelId");
        auto config = element.find("Config");
        if (config != element.end() && config->is_string()) {
            // Kept exactly as it came; it is only parsed here to check it.
            const std::string& text = config->get_ref<const std::string&>();
            Json parsed = Json::parse(text, nullptr, false);
            if (parsed.is_discarded())
                throw Refused(Refusal::Invalid, "方案数据格式错误：Config不是有效的JSON");
            copies += CheckCopies(parsed);
            model.config = text;
        } else if (config != element.end() && config->is_array()) {
            copies += CheckCopies(*config);
            // An array given in place is turned into text, so `config` has one form whichever way
            // it came. With Config missing or null it stays nullopt.
            model.config = config->dump();
        } else if (config != element.end() && !config->is_null()) {
            throw Refused(Refusal::Invalid, "方案数据格式错误：Config应为数组");
        }
        if (copies > PlanBody::kMaxCopies) throw Refused(Refusal::Invalid, "方案中的家具数量过多");
        models.push_back(std::move(model));
    }
    return models;
}

// ---- Directly ----

// A strict JSON reader over one text that gives up (returns false) on anything unexpected.
class Reader {
public:
    // Keeps only pointers into the text, which has to stay alive and unchanged while the reader is
    // used.
    explicit Reader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    void Space() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r'))
            ++p_;
    }
    bool AtEnd() {
        Space();
        return p_ == end_;
    }
    // The next character after blanks, not taken.
    char Peek() {
        Space();
        // At the end this gives NUL, which starts no JSON token, so callers can compare the result
        // without testing for the end.
        return p_ < end_ ? *p_ : '\0';
    }
    bool Take(char c) {
        if (Peek() != c) return false;
        ++p_;
        return true;
    }

    // A string; its value (escapes undone) into out when out is set.
    bool String(std::string* out) {
        if (!Take('"')) return false;
        // Cleared here and then filled piece by piece, so after a false return `out` may hold the
        // beginning of the string.
        if (out) out->clear();
        for (;;) {
            if (p_ == end_) return false;
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                return true;
            }
            if (c < 0x20) return false;
            if (c == '\\') {
                if (!Escape(out)) return false;
                continue;
            }
            // Each pass takes either a whole ASCII run or one longer character and appends it in
            // one piece. PlainRun moves by at least one byte here, since the quote, the backslash
            // and control characters were dealt with above; the loop therefore ends.
            const char* start = p_;
            if (c < 0x80) {
                PlainRun();
            } else if (!Utf8Character()) {
                return false;
            }
            if (out) out->append(start, p_);
        }
    }

    // A number; its text into out.
    bool Number(std::string_view* out) {
        Space();
        const char* start = p_;
        if (p_ < end_ && *p_ == '-') ++p_;
        // JSON allows no digits after a leading zero: of "012" only "0" is taken, and the caller
        // then fails on the "1" where it wants a comma or a bracket.
        if (p_ < end_ && *p_ == '0') {
            ++p_;
        } else if (!Digits()) {
            return false;
        }
        if (p_ < end_ && *p_ == '.') {
            ++p_;
            if (!Digits()) return false;
        }
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (!Digits()) return false;
        }
        if (out) *out = std::string_view(start, static_cast<std::size_t>(p_ - start));
        return true;
    }

    // Any value, checked and passed over.
    bool Skip(int depth = 0) {
        // Bounds the recursion, so a deeply nested body cannot exhaust the stack here; the direct
        // route gives up instead.
        if (depth > kMaxDepth) return false;
        switch (Peek()) {
            case '"':
                return String(nullptr);
            case '{': {
                ++p_;
                if (Take('}')) return true;
                do {
                    if (!String(nullptr) || !Take(':') || !Skip(depth + 1)) return false;
                } while (Take(','));
                return Take('}');
            }
            case '[': {
                ++p_;
                // The empty array is settled first, so that after a comma another value has to
                // follow: in "[1,]" Skip meets the bracket, tries it as a number and fails.
                if (Take(']')) return true;
                do {
                    if (!Skip(depth + 1)) return false;
                } while (Take(','));
                return Take(']');
            }
            case 't':
                return Word("true");
            case 'f':
                return Word("false");
            case 'n':
                return Word("null");
            default:
                // Number refuses whatever does not start with a digit or a minus, so stray
                // characters and the end of the text fail here as well.
                return Number(nullptr);
        }
    }
    bool Word(std::string_view word) {
        Space();
        // The length is compared first, so that the view does not reach past the end.
        if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word)
            return false;
        p_ += word.size();
        return true;
    }

private:
    static constexpr int kMaxDepth = 32;

    // Passes over a run of plain ASCII inside a string: up to a quote, a backslash, a control
    // character or a byte of a longer UTF-8 character. Sixteen bytes at a time where it can.
    void PlainRun() {
#if defined(__SSE2__)
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i backslash = _mm_set1_epi8('\\');
        const __m128i space = _mm_set1_epi8(0x20);
        while (end_ - p_ >= 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p_));
            // As signed bytes, control characters and those of 0x80 and above are both below 0x20.
            const __m128i stop =
                _mm_or_si128(_mm_cmplt_epi8(bytes, space),
                             _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)));
            // The mask has one bit per byte, the first byte lowest, so its count of trailing zeros
            // is the distance to the first stop: with mask 0x0008 the reader moves three bytes and
            // stands on the fourth.
            if (const int mask = _mm_movemask_epi8(stop)) {
                p_ += __builtin_ctz(static_cast<unsigned>(mask));
                return;
            }
            p_ += 16;
        }
#endif
        // Takes the last bytes, fewer than sixteen, or the whole run where SSE2 is not available.
        while (p_ < end_ && static_cast<unsigned char>(*p_) >= 0x20 &&
               static_cast<unsigned char>(*p_) < 0x80 && *p_ != '"' && *p_ != '\\')
            ++p_;
    }

    bool Digits() {
        const char* start = p_;
        while (p_ < end_ && *p_ >= '0' && *p_ <= '9')
            ++p_;
        return p_ > start;
    }
    // Reads exactly four hex digits of either case: "00e9" gives 233. On false the reader may
    // already have moved, which is harmless because the whole reading is given up.
    bool Hex4(std::uint32_t& value) {
        if (end_ - p_ < 4) return false;
        value = 0;
        for (int i = 0; i < 4; ++i, ++p_) {
            const char c = *p_;
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0) return false;
            value = value * 16 + static_cast<std::uint32_t>(digit);
        }
        return true;
    }
    bool Escape(std::string* out) {
        ++p_;  // the backslash
        if (p_ == end_) return false;
        const char c = *p_++;
        char plain = 0;
        switch (c) {
            case '"':
                plain = '"';
                break;
            case '\\':
                plain = '\\';
                break;
            case '/':
                plain = '/';
                break;
            case 'b':
                plain = '\b';
                break;
            case 'f':
                plain = '\f';
                break;
            case 'n':
                plain = '\n';
                break;
            case 'r':
                plain = '\r';
                break;
            case 't':
                plain = '\t';
                break;
            case 'u': {
                std::uint32_t code = 0;
                if (!Hex4(code)) return false;
                if (code >= 0xDC00 && code <= 0xDFFF) return false;  // a second half alone
                if (code >= 0xD800 && code <= 0xDBFF) {
                    std::uint32_t low = 0;
                    if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
                    p_ += 2;
                    if (!Hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                if (out) AppendUtf8(*out, code);
                return true;
            }
            default:
                return false;
        }
        if (out) out->push_back(plain);
        return true;
    }
    // Puts the code's bits into one to four bytes, six to each byte after the first: 0xE9 becomes
    // 0xC3 0xA9. Escape has already joined or refused surrogate halves, so none arrives here.
    static void AppendUtf8(std::string& out, std::uint32_t code) {
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    // One character of well-formed UTF-8.
    bool Utf8Character() {
        const std::size_t length =
            Utf8CharacterLength(std::string_view(p_, static_cast<std::size_t>(end_ - p_)), 0);
        p_ += length;
        return length > 0;
    }

    const char* p_;
    const char* end_;
};

// A member's value read as text the way TextMember reads it, for strings and null only.
bool TextValue(Reader& in, std::string& out) {
    // Only null can start with an n. A number is not taken, so a body with a numeric Id or
    // ProgramName goes to the tree route.
    if (in.Peek() == 'n') {
        out.clear();
        return in.Word("null");
    }
    return in.String(&out);
}

// A "Config" text: an array of objects, each with the six members as numbers or numeric texts.
// Adds the copies to `copies`.
bool ConfigText(std::string_view text, std::size_t& copies) {
    // Config is JSON inside a JSON string, so a second reader runs over the text with its escapes
    // already undone.
    Reader in(text);
    std::string key;
    std::string value;
    if (!in.Take('[')) return false;
    if (!in.Take(']')) {
        do {
            if (!in.Take('{')) return false;
            // One bit per required member of this copy: Pos_y alone gives 0x02, all six give 0x3F.
            // The mask shows both a repeated member and a missing one.
            unsigned seen = 0;
            if (!in.Take('}')) {
                do {
                    if (!in.String(&key) || !in.Take(':')) return false;
                    int member = -1;
                    for (int i = 0; i < 6 && member < 0; ++i)
                        if (key == kCopyMembers[i]) member = i;
                    if (member < 0) {
                        if (!in.Skip(1)) return false;
                        // In a do-while, continue goes to the condition, so the comma after the
                        // skipped member is still taken.
                        continue;
                    }
                    // Gives up on a repeated member and leaves it to the tree route which of the
                    // values counts.
                    if (seen & (1u << member)) return false;
                    seen |= 1u << member;
                    if (in.Peek() == '"') {
                        if (!in.String(&value) || !IsNumberText(value)) return false;
                    } else {
                        std::string_view number;
                        if (!in.Number(&number) || !IsNumberText(number)) return false;
                    }
                } while (in.Take(','));
                if (!in.Take('}')) return false;
            }
            if (seen != 0x3F) return false;
            // The count may already have grown when a later copy fails; the caller then drops it
            // with the rest of the direct reading.
            ++copies;
        } while (in.Take(','));
        if (!in.Take(']')) return false;
    }
    return in.AtEnd();
}

// Reads one element of listModel in any member order. A repeated ModelId or Config, or a ModelId
// that is missing or empty, makes it give up.
bool Model(Reader& in, SubmittedModel& model, std::size_t& copies) {
    if (!in.Take('{')) return false;
    std::string key;
    bool id = false;
    bool config = false;
    if (!in.Take('}')) {
        do {
            if (!in.String(&key) || !in.Take(':')) return false;
            if (key == "ModelId") {
                if (id || !in.String(&model.modelId)) return false;
                id = true;
            } else if (key == "Config") {
                if (config) return false;
                config = true;
                if (in.Peek() == 'n') {
                    if (!in.Word("null")) return false;
                } else {
                    std::string text;
                    // Only the text form is read here. An array given in place fails at its
                    // bracket, and the tree route turns it into text.
                    if (!in.String(&text) || !ConfigText(text, copies)) return false;
                    model.config = std::move(text);
                }
            } else if (!in.Skip(2)) {
                return false;
            }
        } while (in.Take(','));
        if (!in.Take('}')) return false;
    }
    return !model.modelId.empty();
}

bool Models(Reader& in, std::vector<SubmittedModel>& models) {
    // null and the empty string succeed with no models, as in ReadModels.
    if (in.Peek() == 'n') return in.Word("null");
    if (in.Peek() == '"') {
        std::string text;
        return in.String(&text) && text.empty();
    }
    if (!in.Take('[')) return false;
    if (in.Take(']')) return true;
    std::size_t copies = 0;
    do {
        SubmittedModel model;
        if (!Model(in, model, copies)) return false;
        models.push_back(std::move(model));
        // Checked after each model, so an oversized list is dropped early. The refusal with its
        // message then comes from the tree route.
        if (models.size() > PlanBody::kMaxModels || copies > PlanBody::kMaxCopies) return false;
    } while (in.Take(','));
    return in.Take(']');
}

}  // namespace

std::optional<PlanBody> ReadPlanBodyDirectly(std::string_view body) {
    Reader in(body);
    PlanBody plan;
    std::string key;
    bool name = false;
    bool id = false;
    bool list = false;
    if (!in.Take('{')) return std::nullopt;
    if (!in.Take('}')) {
        do {
            if (!in.String(&key) || !in.Take(':')) return std::nullopt;
            bool ok = true;
            if (key == "ProgramName") {
                // The flag is tested before the value is read, so a second ProgramName ends the
                // direct reading and does not overwrite the first. Id and listModel follow the
                // same rule.
                ok = !name && TextValue(in, plan.name);
                name = true;
            } else if (key == "Id") {
                ok = !id && TextValue(in, plan.idText);
                id = true;
            } else if (key == "listModel") {
                ok = !list && Models(in, plan.models);
                list = true;
            } else {
                ok = in.Skip(1);
            }
            if (!ok) return std::nullopt;
        } while (in.Take(','));
        if (!in.Take('}')) return std::nullopt;
    }
    // Anything but blanks after the closing brace makes the body invalid.
    if (!in.AtEnd()) return std::nullopt;
    // This can throw, unlike the failures above: an overlong name is refused at once, without a
    // second reading that would end in the same check. It runs last, so a malformed body goes to
    // the tree route first.
    plan.name = CheckedName(std::move(plan.name));
    return plan;
}

// Checks the name, then the Id, then the models, so with several faults the caller is told of the
// first in that order.
PlanBody ReadPlanBodyAsTree(const std::string& body) {
    Json parsed = ParseObjectBody(body);
    PlanBody plan;
    plan.name = CheckedName(TextMember(parsed, "ProgramName"));
    plan.idText = TextMember(parsed, "Id");
    plan.models = ReadModels(parsed);
    return plan;
}

PlanBody ReadPlanBody(const std::string& body) {
    // Only bodies that the direct route gives up on are read a second time; a Refused thrown by it
    // passes straight through to the caller.
    if (std::optional<PlanBody> plan = ReadPlanBodyDirectly(body)) return std::move(*plan);
    return ReadPlanBodyAsTree(body);
}

}  // namespace furnish::server
