/*
 * Finds characters in locus and clone names that XML 1.0 cannot hold and reports them by name.
 * xml_faults walks a name one UTF-8 sequence at a time: decode rejects malformed bytes, and
 * xml_allows rejects well-formed code points outside the XML set. It counts the faults but keeps
 * the details of the first one only, which fault_text puts into words for check_xml_names.
 */
#include "checks/name_xml_check.h"

#include <cstdio>
#include <string>

#include "data/clone_name.h"

namespace morvanti {
namespace {

// The code point of the well-formed UTF-8 sequence at `at` and its length,
// length 0 when the bytes there are none.
std::size_t decode(std::string_view text, std::size_t at, unsigned& code) {
    // char may be signed, so bytes from 0x80 up would compare as negative without this cast.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    std::size_t length = 0;
    // These bounds apply to the second byte only. Narrowing them for some lead bytes rules out
    // overlong forms, surrogates and code points above U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is malformed; testing this first keeps the loop
    // inside the text.
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char b = byte(at + i);
        if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xBF)) return 0;
        // Each further byte adds six bits: C3 A9 starts with 3, and 3 << 6 | 0x29 gives 0xE9.
        code = code << 6 | (b & 0x3Fu);
    }
    return length;
}

bool xml_allows(unsigned code) {
    if (code < 0x20) return code == 0x09 || code == 0x0A || code == 0x0D;
    // Surrogates and values above U+10FFFF need no test, because decode never returns them with a
    // length.
    return code != 0xFFFE && code != 0xFFFF;
}

std::string hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

std::string fault_text(const XmlFault& fault) {
    const std::string what = fault.first_is_byte ? "byte 0x" + hex(fault.first_code, 2) + ", which is not UTF-8,"
                                                 : "U+" + hex(fault.first_code, 4);
    // first_byte counts from 0, the message from 1.
    return std::to_string(fault.count) + (fault.count == 1 ? " character" : " characters") +
           " that XML 1.0 does not allow (the first: " + what + " at byte " + std::to_string(fault.first_byte + 1) +
           ")";
}

constexpr const char* SHOWN =
    "; the report page and the pedigree drawing show U+FFFD in place of each, the tables write it as read";

}  // namespace

XmlFault xml_faults(std::string_view text) {
    XmlFault fault;
    std::size_t at = 0;
    while (at < text.size()) {
        unsigned code = 0;
        const std::size_t length = decode(text, at, code);
        const bool allowed = length > 0 && xml_allows(code);
        if (!allowed) {
            if (fault.count++ == 0) {
                fault.first_byte = at;
                fault.first_is_byte = length == 0;
                // When decode fails, code is no character, so the raw byte is kept instead.
                fault.first_code = length == 0 ? static_cast<unsigned char>(text[at]) : code;
            }
        }
        // A malformed byte moves the scan on by one, so that it can pick up at the next valid
        // character. The cut-off sequence E2 82 at the end of a name therefore counts as two
        // faults.
        at += length > 0 ? length : 1;
    }
    return fault;
}

void check_xml_names(const GenotypeData& data, std::vector<InputCheck>& checks) {
    for (int k = 0; k < data.locus_count; ++k) {
        std::string_view name = data.loci[static_cast<std::size_t>(k)].name;
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.remove_suffix(1);
        const XmlFault fault = xml_faults(name);
        if (fault.count == 0) continue;
        InputCheck check;
        check.check = "name_not_xml";
        check.line = 1;
        check.locus = k;
        check.detail = "the locus name holds " + fault_text(fault) + SHOWN;
        check.advice = "write the name in plain UTF-8 text without control characters";
        checks.push_back(std::move(check));
    }
    for (int i = 0; i < data.clone_count; ++i) {
        const XmlFault fault = xml_faults(name_as_read(data.clones[static_cast<std::size_t>(i)]));
        if (fault.count == 0) continue;
        InputCheck check;
        check.check = "name_not_xml";
        check.line = i + 2;
        check.clone = i;
        check.detail = "the clone name holds " + fault_text(fault) + SHOWN;
        check.advice = "write the name in plain UTF-8 text without control characters";
        checks.push_back(std::move(check));
    }
}

}  // namespace morvanti
